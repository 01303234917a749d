// The account reports on a real company database, run from the account list as a user
// would: the rows each report's datasets hold while it is prepared (the preview itself is
// replaced by a hook), the messages, and the datasets left closed afterwards.

#include "CompanyScreenTest.h"
#include "EventLoop.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "reports/Frm_DataModule_Rapor.h"

#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

using namespace ortelan;
using accounts::TFrm_Cari_Liste;
using test::onModal;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" | ").toStdString() << ']'; }

namespace {

QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (v.canConvert<double>() && v.typeId() != QMetaType::QString) return QString::number(v.toDouble());
    return v.toString();
}

QString row(const db::Dataset& d, int r, const QStringList& columns) {
    QStringList cells;
    for (const QString& c : columns) cells << cell(d.value(r, d.columnIndex(c)));
    return cells.join(u' ');
}

// Every row of a dataset, sorted where the statement leaves the order to the database.
QStringList rows(const db::Dataset& d, const QStringList& columns, bool sorted = false) {
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) out << row(d, r, columns);
    if (sorted) out.sort();
    return out;
}

// Each master account with the detail rows that follow it: "CODE: detail; detail".
QStringList masterDetail(db::Dataset& master, const db::Dataset& detail, const QStringList& columns) {
    QStringList out;
    for (int r = 0; r < master.rowCount(); ++r) {
        master.setCurrentRow(r);
        QStringList details = rows(detail, columns, true);
        out << master.value(QStringLiteral("CARI_KODU")).toString() + QStringLiteral(": ") + details.join(QStringLiteral("; "));
    }
    return out;
}

}  // namespace

class AccountReportsTest : public test::CompanyScreenTest {
protected:
    reports::Frm_DataModule_Rapor engine;
    int previews = 0;
    std::function<void(const reports::PreparedReport&)> onPreview;

    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        QDir(program.path()).mkpath(QStringLiteral("Rapor"));
        for (const QString& file : QDir(QStringLiteral(ORTELAN_TEMPLATE_DIR)).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") + file, program.filePath(QStringLiteral("Rapor/") + file));
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        const char* const sql[] = {
            "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')",
            "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (21, -1, 'NAKLİYE')",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, 'K1', 'AKSU HAFRİYAT', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, 'K2', 'BETON YAPI', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, 'K3', 'CEYLAN NAKLİYAT', 21)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (4, 'K4', 'DURU İNŞAAT', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (5, 'K5', 'ERGÜN MAKİNA', 21)",
            // Account 1 has one movement before February, three inside February and March.
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (1, 1, '15.01.2024', 'FATURA', 'B', 1000)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, VADE_TARIHI, OZEL_KOD_1) "
            "VALUES (2, 1, '05.02.2024', 'ÇEK', 'A', 300, '05.04.2024', 'AB1')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, VADE_TARIHI, OZEL_KOD_3) "
            "VALUES (3, 1, '20.02.2024', 'SENET', 'A', 200, '20.05.2024', 'X9')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (4, 1, '10.03.2024', 'FATURA', 'B', 500)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, OZEL_KOD_2) "
            "VALUES (5, 2, '12.02.2024', 'NAKİT', '-', 50, 'xy')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, OZEL_KOD_2) "
            "VALUES (6, 3, '25.02.2024', 'ÇEK', 'B', 700, 'AB')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (7, 3, '10.04.2024', 'FATURA', 'B', 100)",
            // Account 5 moved only long before.
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (8, 5, '01.06.2023', 'HAVALE', 'A', 40)",
        };
        for (const char* s : sql) test::exec(tr, QString::fromUtf8(s));
        tr.commit();
        dm.connectTo(path, "masterkey");
        engine.setPreviewHook([this](const reports::PreparedReport& report) {
            ++previews;
            if (onPreview) onPreview(report);
        });
    }

    std::unique_ptr<TFrm_Cari_Liste> openList(qint64 group, qint64 account) {
        auto list = std::make_unique<TFrm_Cari_Liste>(
            dm, context, reports::ReportAccess{&engine, nullptr, program.filePath(QStringLiteral("Rapor"))});
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
        for (QTreeWidgetItemIterator it(list->tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == group) list->tree()->setCurrentItem(*it);
        EXPECT_TRUE(dm.Tbl_Cari_Liste.locate(QStringLiteral("ID"), account));
        return list;
    }

    bool reportDatasetsClosed() const {
        return !dm.Tbl_Rapor.isOpen() && !dm.Tbl_Rapor_Ust.isOpen() && !dm.Tbl_Rapor_Alt.isOpen();
    }
};

const QStringList kTotals{"BORCTOPLAM", "ALACAKTOPLAM"};
const QStringList kIds{"ID"};

TEST_F(AccountReportsTest, DirectItemsListTheirAccountsAndCloseWhatTheyOpened) {
    struct Case {
        const char* item;
        QStringList accounts;  // CARI_KODU of Tbl_Rapor_Ust in its order
    };
    const Case cases[] = {
        {"Cari Kart Listesi (Grup)", {"K1", "K2", "K4"}},  // the current account's group
        {"Cari Kart Listesi (Tümü)", {"K1", "K2", "K3", "K4", "K5"}},
        {"Bakiye Listesi (Grup)", {"K1", "K2", "K4"}},
        {"Bakiye Listesi Borçlular (Grup)", {"K1"}},
        {"Bakiye Listesi Alacaklılar (Grup)", {}},
        {"Bakiye Listesi Borçlular (Tümü)", {"K1", "K3"}},
        {"Bakiye Listesi Alacaklılar (Tümü)", {"K5"}},
        {"Cari Etiket (Grup)", {"K1", "K2", "K4"}},
        {"Cari Etiket (Tümü)", {"K1", "K2", "K3", "K4", "K5"}},
        {"Zarf", {"K1"}},
        {"Kargo", {"K1"}},
    };
    auto list = openList(20, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QStringList seen;
        previews = 0;
        onPreview = [&](const reports::PreparedReport&) { seen = rows(dm.Tbl_Rapor_Ust, {"CARI_KODU"}); };
        ASSERT_TRUE(list->action(QString::fromUtf8(c.item))->isEnabled());
        list->action(QString::fromUtf8(c.item))->trigger();
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(seen, c.accounts);
        EXPECT_TRUE(reportDatasetsClosed());
    }
    EXPECT_EQ(engine.Fr_Rapor_Alt.source(), &dm.Tbl_Rapor_Alt) << "the envelope attaches the detail unopened";
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(list->action(QStringLiteral("Rapor Tasarla"))->isEnabled());
}

TEST_F(AccountReportsTest, StatementPrintsTheMovementsOrWarnsWithoutThem) {
    auto list = openList(20, 1);
    QStringList texts;
    QStringList detail;
    onPreview = [&](const reports::PreparedReport& report) {
        detail = masterDetail(dm.Tbl_Rapor_Ust, dm.Tbl_Rapor_Alt, kIds);
        for (const auto& page : report.pages)
            for (const auto& item : page.items) texts << item.text;
    };
    list->action(QStringLiteral("Cari Ekstre"))->trigger();
    EXPECT_EQ(detail, QStringList{"K1: 1; 2; 3; 4"});
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("AKSU HAFRİYAT")))
        << "the shipped template was prepared";
    EXPECT_TRUE(reportDatasetsClosed());

    previews = 0;
    ASSERT_TRUE(dm.Tbl_Cari_Liste.locate(QStringLiteral("ID"), 4));  // no movements
    list->action(QStringLiteral("Cari Ekstre"))->trigger();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.last().text, "Cari Hareket Bulunamadı.");
    EXPECT_EQ(messages.shown.last().caption, "Uyarı");
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
    EXPECT_TRUE(reportDatasetsClosed());
}

