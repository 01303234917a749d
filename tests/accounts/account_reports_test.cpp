// The account reports on a real company database, run from the account list as a user
// would: the rows each report's datasets hold while it is prepared (the preview itself is
// replaced by a hook), the messages, and the datasets left closed afterwards.

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <ostream>

#include "CompanyScreenTest.h"
#include "EventLoop.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "Snapshot.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "accounts/TFrm_Cari_Liste.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/TFrm_Rapor_Filtre.h"
#include "reports/TFrm_Rapor_Filtre_Detay.h"

using namespace ortelan;
using accounts::TFrm_Cari_Liste;
using reports::TFrm_Rapor_Filtre;
using reports::TFrm_Rapor_Filtre_Detay;
using test::onModal;

// gtest looks up PrintTo for a value's type, so failed comparisons show quoted text and " |
// "-joined lists instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace {

QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("null");
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // A QString reports that it can convert to double whatever it holds, so strings are excluded.
    // Numbers print as QString::number gives them: 1000.0 prints as "1000".
    if (v.canConvert<double>() && v.typeId() != QMetaType::QString)
        return QString::number(v.toDouble());
    return v.toString();
}

QString row(const db::Dataset& d, int r, const QStringList& columns) {
    QStringList cells;
    // The column index is looked up by name for each cell, so `columns` may list columns in any
    // order.
    for (const QString& c : columns) cells << cell(d.value(r, d.columnIndex(c)));
    return cells.join(u' ');
}

// Every row of a dataset, sorted where the statement leaves the order to the database.
QStringList rows(const db::Dataset& d, const QStringList& columns, bool sorted = false) {
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) out << row(d, r, columns);
    // QStringList::sort compares UTF-16 code units, so "ÇEK" sorts after "SENET".
    if (sorted) out.sort();
    return out;
}

// Each master account with the detail rows that follow it: "CODE: detail; detail".
QStringList masterDetail(db::Dataset& master, const db::Dataset& detail,
                         const QStringList& columns) {
    QStringList out;
    for (int r = 0; r < master.rowCount(); ++r) {
        // The detail dataset is read after each move of the master, so it holds that account's
        // rows. An account without rows prints as "K4: ", with a trailing blank.
        master.setCurrentRow(r);
        QStringList details = rows(detail, columns, true);
        out << master.value(QStringLiteral("CARI_KODU")).toString() + QStringLiteral(": ") +
                   details.join(QStringLiteral("; "));
    }
    return out;
}

}  // namespace

// Reports run through a real engine whose preview is replaced by a hook. Tests inspect the
// datasets from inside that hook, because every report closes them before returning.
class AccountReportsTest : public test::CompanyScreenTest {
  protected:
    reports::Frm_DataModule_Rapor engine;
    int previews = 0;
    // Set per test and called from the preview hook while the report's datasets are still open.
    std::function<void(const reports::PreparedReport&)> onPreview;

    void SetUp() override {
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        QDir(program.path()).mkpath(QStringLiteral("Rapor"));
        // The shipped *.fr3 templates are copied into the program's Rapor folder, where the
        // reports look for them.
        for (const QString& file :
             QDir(QStringLiteral(ORTELAN_TEMPLATE_DIR)).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") + file,
                        program.filePath(QStringLiteral("Rapor/") + file));
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        // Group 20 holds K1, K2 and K4, and group 21 holds K3 and K5. K1 has 1500 debit and 500
        // credit, so it is a debtor. K2's only movement has side "-". K3 has 800 debit. K4 has no
        // movements. K5 has 40 credit, so it is a creditor.
        const char* const sql[] = {
            "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')",
            "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (21, -1, 'NAKLİYE')",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (1, 'K1', 'AKSU "
            "HAFRİYAT', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, 'K2', 'BETON "
            "YAPI', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, 'K3', 'CEYLAN "
            "NAKLİYAT', 21)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (4, 'K4', 'DURU "
            "İNŞAAT', 20)",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (5, 'K5', 'ERGÜN "
            "MAKİNA', 21)",
            // Account 1 has one movement before February, three inside February and March.
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (1, 1, '15.01.2024', 'FATURA', 'B', 1000)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, "
            "VADE_TARIHI, OZEL_KOD_1) "
            "VALUES (2, 1, '05.02.2024', 'ÇEK', 'A', 300, '05.04.2024', 'AB1')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, "
            "VADE_TARIHI, OZEL_KOD_3) "
            "VALUES (3, 1, '20.02.2024', 'SENET', 'A', 200, '20.05.2024', 'X9')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (4, 1, '10.03.2024', 'FATURA', 'B', 500)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, "
            "OZEL_KOD_2) "
            "VALUES (5, 2, '12.02.2024', 'NAKİT', '-', 50, 'xy')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR, "
            "OZEL_KOD_2) "
            "VALUES (6, 3, '25.02.2024', 'ÇEK', 'B', 700, 'AB')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (7, 3, '10.04.2024', 'FATURA', 'B', 100)",
            // Account 5 moved only long before.
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, EVRAK_TIPI, BORC_ALACAK, TUTAR) "
            "VALUES (8, 5, '01.06.2023', 'HAVALE', 'A', 40)",
        };
        for (const char* s : sql) test::exec(tr, QString::fromUtf8(s));
        // Committed before dm connects, so the screen's connection sees every row.
        tr.commit();
        dm.connectTo(path, "masterkey");
        // Every prepared report counts as one preview, and then the test's own callback runs.
        engine.setPreviewHook([this](const reports::PreparedReport& report) {
            ++previews;
            if (onPreview) onPreview(report);
        });
    }

    std::unique_ptr<TFrm_Cari_Liste> openList(qint64 group, qint64 account) {
        auto list = std::make_unique<TFrm_Cari_Liste>(
            dm, context,
            reports::ReportAccess{&engine, nullptr, program.filePath(QStringLiteral("Rapor"))});
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
        // Selects the tree item whose UserRole holds the group id. If several match, the last one
        // wins.
        for (QTreeWidgetItemIterator it(list->tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() == group)
                list->tree()->setCurrentItem(*it);
        // Moves the list's current row to the given account, which the single-account reports
        // take.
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
    // Expectations follow the balances from SetUp. Debtors across all accounts are K1 and K3. The
    // only creditor is K5, in group 21, so the group 20 creditor list is empty. Zarf and Kargo
    // print only the current account.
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
        QVariant name;
        // Reset per case, so each item must prepare exactly one report.
        previews = 0;
        onPreview = [&](const reports::PreparedReport&) {
            // Read inside the hook because Tbl_Rapor_Ust is closed again once the report returns.
            seen = rows(dm.Tbl_Rapor_Ust, {"CARI_KODU"});
            name = engine.variable(QStringLiteral("Rapor_Adi"));
        };
        ASSERT_TRUE(list->reportCommand(QString::fromUtf8(c.item))->isEnabled());
        list->reportCommand(QString::fromUtf8(c.item))->trigger();
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(seen, c.accounts);
        EXPECT_EQ(name.toString(), QString::fromUtf8(c.item))
            << "the balance list titles its form by it";
        // Rapor_Adi exists only while the report is being prepared.
        EXPECT_FALSE(engine.variable(QStringLiteral("Rapor_Adi")).isValid());
        EXPECT_TRUE(reportDatasetsClosed());
    }
    // Checked after the last case, Kargo. The engine's detail source still points at
    // Tbl_Rapor_Alt, although that dataset is closed by then.
    EXPECT_EQ(engine.Fr_Rapor_Alt.source(), &dm.Tbl_Rapor_Alt)
        << "the envelope attaches the detail unopened";
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(list->reportCommand(QStringLiteral("Rapor Tasarla"))->isEnabled());
}

TEST_F(AccountReportsTest, StatementPrintsTheMovementsOrWarnsWithoutThem) {
    auto list = openList(20, 1);
    QStringList texts;
    QStringList detail;
    onPreview = [&](const reports::PreparedReport& report) {
        detail = masterDetail(dm.Tbl_Rapor_Ust, dm.Tbl_Rapor_Alt, kIds);
        for (const auto& page : report.pages)
            for (const auto& item : page.items()) texts << item.text;
    };
    list->reportCommand(QStringLiteral("Cari Ekstre"))->trigger();
    // The plain statement shows every movement of K1, including the one from January.
    EXPECT_EQ(detail, QStringList{"K1: 1; 2; 3; 4"});
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("AKSU HAFRİYAT")))
        << "the shipped template was prepared";
    EXPECT_TRUE(reportDatasetsClosed());

    previews = 0;
    // Account 4 has no movements, so the statement warns instead of previewing and still leaves
    // the datasets closed.
    ASSERT_TRUE(dm.Tbl_Cari_Liste.locate(QStringLiteral("ID"), 4));  // no movements
    list->reportCommand(QStringLiteral("Cari Ekstre"))->trigger();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.last().text, "Cari Hareket Bulunamadı.");
    EXPECT_EQ(messages.shown.last().caption, "Uyarı");
    EXPECT_EQ(messages.shown.last().icon, ui::MessageIcon::Warning);
    EXPECT_TRUE(reportDatasetsClosed());
}

namespace {

// What the report datasets held while a report was prepared.
struct Held {
    QStringList rapor;         // Tbl_Rapor, when the report opened it
    QStringList masterDetail;  // Tbl_Rapor_Ust with its Tbl_Rapor_Alt rows
};

}  // namespace

class AccountFiltersTest : public AccountReportsTest {
  protected:
    Held held;
    QVariant startVariable;
    QString printed;  // every text of the prepared pages

    // Chooses `item` in the account list (group 20, account 1 current) and reports from
    // the filter window that opens with `fill`.
    template <class Filter>
    void runFilter(TFrm_Cari_Liste& list, const QString& item,
                   const std::function<void(Filter&)>& fill, const QStringList& raporColumns,
                   const QStringList& detailColumns) {
        // Cleared per run, so a dataset the report did not open leaves its field empty.
        held = {};
        previews = 0;
        onPreview = [&](const reports::PreparedReport& report) {
            printed.clear();
            for (const auto& page : report.pages)
                for (const auto& item : page.items()) printed += item.text + u'\n';
            startVariable = engine.variable(QStringLiteral("BASLANGIC_TARIHI"));
            // Tbl_Rapor is read only if the report opened it. Reports that use only the master and
            // detail expect an empty list here.
            if (dm.Tbl_Rapor.isOpen()) held.rapor = rows(dm.Tbl_Rapor, raporColumns, true);
            if (dm.Tbl_Rapor_Ust.isOpen())
                held.masterDetail = masterDetail(dm.Tbl_Rapor_Ust, dm.Tbl_Rapor_Alt, detailColumns);
        };
        bool closedByReport = false;
        // The handler runs while trigger() is blocked in the dialog's modal loop. If `fill`
        // already reported by keyboard, the dialog is hidden and the button is not clicked again.
        onModal<Filter>([&](Filter& filter) {
            fill(filter);
            if (filter.isVisible()) filter.reportButton()->click();
            // Reporting must both hide the window and accept it. A window that stays open or is
            // rejected fails the check below.
            closedByReport = !filter.isVisible() && filter.result() == QDialog::Accepted;
        });
        list.reportCommand(item)->trigger();
        EXPECT_TRUE(closedByReport) << "\"&Raporla\" closes the window";
        EXPECT_EQ(previews, 1);
        EXPECT_TRUE(reportDatasetsClosed());
        EXPECT_FALSE(engine.variable(QStringLiteral("Baslangic_Tarihi")).isValid())
            << "closed windows give no dates";
    }
};

namespace {

// The dates are entered as text, as a user would type them.
void febToMarch(TFrm_Rapor_Filtre& f) {
    f.fields()->setValue(QStringLiteral("TARIH1"), QStringLiteral("01.02.2024"));
    f.fields()->setValue(QStringLiteral("TARIH2"), QStringLiteral("31.03.2024"));
}

const QStringList kByType{"EVRAK_TIPI", "BORC_TUTAR", "ALACAK_TUTAR"};
const QStringList kByMonth{"AY", "BORC_TUTAR", "ALACAK_TUTAR"};

}  // namespace

TEST_F(AccountFiltersTest, PeriodFilterKindsHoldTheirRows) {
    struct Case {
        const char* item;
        QStringList raporColumns, detailColumns;
        Held expected;
    };
    // The window runs from 01.02.2024 to 31.03.2024. K1 carries 1000 debit from January, and
    // movements 2, 3 and 4 fall inside. Mutabakat sums K1's period: 500 debit against 300 plus 200
    // credit. NAKİT (K2, side "-") counts on neither side. Only the all-accounts variants add K3's
    // February ÇEK of 700. Movement 7 in April and K5's 2023 movement are outside the window.
    const Case cases[] = {
        {"Cari Ekstre (Devirli)", kTotals, kIds, {{"1000 0"}, {"K1: 2; 3; 4"}}},
        {"Cari Ekstre (Aylık)", kTotals, kIds, {{"1000 0"}, {"K1: 2; 3; 4"}}},
        {"Mutabakat (Devirli)", kTotals, kTotals, {{"1000 0"}, {"K1: 500 500"}}},
        {"Cari Hareket Dökümü (Tümü)",
         {},
         kIds,
         {{}, {"K1: 2; 3; 4", "K2: 5", "K3: 6", "K4: ", "K5: "}}},
        {"Cari Hareket Dökümü (Grup)", {}, kIds, {{}, {"K1: 2; 3; 4", "K2: 5", "K4: "}}},
        {"Cari Hareket İcmal (Grup)",
         kByType,
         kByType,
         {{"FATURA 500 0", "NAKİT 0 0", "SENET 0 200", "ÇEK 0 300"},
          {"K1: FATURA 500 0; SENET 0 200; ÇEK 0 300", "K2: NAKİT 0 0", "K4: "}}},
        {"Cari Hareket İcmal (Tümü)",
         kByType,
         kByType,
         {{"FATURA 500 0", "NAKİT 0 0", "SENET 0 200", "ÇEK 700 300"},
          {"K1: FATURA 500 0; SENET 0 200; ÇEK 0 300", "K2: NAKİT 0 0", "K3: ÇEK 700 0",
           "K4: ", "K5: "}}},
        {"Cari Hareket Aylık İcmal (Grup)",
         kByMonth,
         kByMonth,
         {{"2 0 500", "3 500 0"}, {"K1: 2 0 500; 3 500 0", "K2: 2 0 0", "K4: "}}},
        {"Cari Hareket Aylık İcmal (Tümü)",
         kByMonth,
         kByMonth,
         {{"2 700 500", "3 500 0"},
          {"K1: 2 0 500; 3 500 0", "K2: 2 0 0", "K3: 2 700 0", "K4: ", "K5: "}}},
        // Only accounts that moved in the range; account 5 moved before it.
        {"Genel Bakiye Listesi (Tümü)",
         {"CARI_KODU", "BORC_TUTAR", "ALACAK_TUTAR"},
         {},
         {{"K1 500 500", "K2 0 0", "K3 700 0"}, {}}},
    };
    auto list = openList(20, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        runFilter<TFrm_Rapor_Filtre>(*list, QString::fromUtf8(c.item), febToMarch, c.raporColumns,
                                     c.detailColumns);
        EXPECT_EQ(held.rapor, c.expected.rapor);
        EXPECT_EQ(held.masterDetail, c.expected.masterDetail);
        // Every period report gets the start date as a QDate, whatever its kind.
        EXPECT_EQ(startVariable, QVariant(QDate(2024, 2, 1)))
            << "the template reads the start date";
        // Only the carried-forward statement checks the printed page text as well.
        if (QString::fromUtf8(c.item) == u"Cari Ekstre (Devirli)") {
            EXPECT_TRUE(printed.contains(QStringLiteral("01.02.2024 – 31.03.2024")))
                << qPrintable(printed);
            EXPECT_TRUE(printed.contains(QStringLiteral("1.000,00")))
                << "the balance carried forward";
        }
    }
}

TEST_F(AccountFiltersTest, PeriodFilterWithoutDatesShowsTheAccountWithNothingCarried) {
    auto list = openList(20, 1);
    runFilter<TFrm_Rapor_Filtre>(
        *list, QStringLiteral("Cari Ekstre (Devirli)"),
        [](TFrm_Rapor_Filtre& f) {
            test::snapshot(&f, "rapor_filtre");
            // The start date has the focus; Enter, then Down, reach "&Raporla"
            // and Enter there reports.
            QWidget* start = f.fields()->editor(QStringLiteral("TARIH1"));
            EXPECT_EQ(f.focusWidget(), start);
            QTest::keyClick(start, Qt::Key_Return);
            EXPECT_EQ(f.focusWidget(), f.fields()->editor(QStringLiteral("TARIH2")));
            QTest::keyClick(f.focusWidget(), Qt::Key_Down);
            EXPECT_EQ(f.focusWidget(), f.reportButton());
            QTest::keyClick(f.reportButton(), Qt::Key_Return);
            EXPECT_FALSE(f.isVisible()) << "Enter on \"&Raporla\" reported";
        },
        kTotals, kIds);
    // With no dates, nothing is carried and no totals accrue, and K1 is listed without detail
    // rows.
    EXPECT_EQ(held.rapor, QStringList{"0 0"});
    EXPECT_EQ(held.masterDetail, QStringList{"K1: "});
    EXPECT_FALSE(startVariable.isValid());
}

TEST_F(AccountFiltersTest, DetailedFilterNarrowsTheMovementsOfEveryAccount) {
    struct Case {
        const char* name;
        std::function<void(TFrm_Rapor_Filtre_Detay&)> fill;
        QStringList expected;  // the accounts by title, each with its movements by date
    };
    // Builds a fill step that types one value into one field.
    const auto set = [](const char* field, const char* value) {
        return [=](TFrm_Rapor_Filtre_Detay& f) {
            f.fields()->setValue(QString::fromUtf8(field), QString::fromUtf8(value));
        };
    };
    // With nothing filled, all eight movements show, K5's 2023 one included. "x" is a prefix of
    // K2's "xy" but not of K3's "AB". "AB" and "X" match K1's "AB1" and "X9". "A'%" matches
    // nothing, so neither character acts on the query. Due dates up to April keep only movement 2,
    // due 05.04. A movement with no due date is left out.
    const Case cases[] = {
        {"nothing filled",
         [](TFrm_Rapor_Filtre_Detay& f) { test::snapshot(&f, "rapor_filtre_detay"); },
         {"K1: 1; 2; 3; 4", "K2: 5", "K3: 6; 7", "K4: ", "K5: 8"}},
        {"Çek and Senet",
         [](TFrm_Rapor_Filtre_Detay& f) {
             f.fields()->setValue(QStringLiteral("Çek"), 1);
             f.fields()->setValue(QStringLiteral("Senet"), 1);
         },
         {"K1: 2; 3", "K2: ", "K3: 6", "K4: ", "K5: "}},
        {"code 2 alone, a case-sensitive prefix",
         set("OZEL_KOD_2", "x"),
         {"K1: ", "K2: 5", "K3: ", "K4: ", "K5: "}},
        {"codes 1 and 3 join with or",
         [](TFrm_Rapor_Filtre_Detay& f) {
             f.fields()->setValue(QStringLiteral("OZEL_KOD_1"), QStringLiteral("AB"));
             f.fields()->setValue(QStringLiteral("OZEL_KOD_3"), QStringLiteral("X"));
         },
         {"K1: 2; 3", "K2: ", "K3: ", "K4: ", "K5: "}},
        {"a quote and a wildcard are only text",
         set("OZEL_KOD_1", "A'%"),
         {"K1: ", "K2: ", "K3: ", "K4: ", "K5: "}},
        {"Bakiye -",
         [](TFrm_Rapor_Filtre_Detay& f) { f.chooseSide(QStringLiteral("-")); },
         {"K1: ", "K2: 5", "K3: ", "K4: ", "K5: "}},
        {"Bakiye TÜMÜ",
         [](TFrm_Rapor_Filtre_Detay& f) { f.chooseSide(QStringLiteral("TÜMÜ")); },
         {"K1: 1; 2; 3; 4", "K2: 5", "K3: 6; 7", "K4: ", "K5: 8"}},
        {"movement dates from March on",
         set("TARIH1", "01.03.2024"),
         {"K1: 4", "K2: ", "K3: 7", "K4: ", "K5: "}},
        {"movement dates up to January",
         set("TARIH2", "31.01.2024"),
         {"K1: 1", "K2: ", "K3: ", "K4: ", "K5: 8"}},
        {"due dates up to April",
         set("VADE2", "30.04.2024"),
         {"K1: 2", "K2: ", "K3: ", "K4: ", "K5: "}},
    };
    auto list = openList(20, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runFilter<TFrm_Rapor_Filtre_Detay>(
            *list, QStringLiteral("Genel Cari Hareket Dökümü (Tümü)"), c.fill, {}, kIds);
        EXPECT_EQ(held.masterDetail, c.expected);
    }
    // None of the fills, including the quote, brings up a message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(AccountFiltersTest, DetailedFilterOfAGroupTakesTheTreesGroup) {
    // The tree's group 21 is selected, with K3 current. K5 is listed although its only movement,
    // from 2023, falls before the start date.
    auto list = openList(21, 3);
    runFilter<TFrm_Rapor_Filtre_Detay>(
        *list, QStringLiteral("Genel Cari Hareket Dökümü (Grup)"),
        [](TFrm_Rapor_Filtre_Detay& f) {
            f.fields()->setValue(QStringLiteral("TARIH1"), QStringLiteral("01.02.2024"));
        },
        {}, kIds);
    EXPECT_EQ(held.masterDetail, (QStringList{"K3: 6; 7", "K5: "}));
    EXPECT_EQ(startVariable, QVariant(QDate(2024, 2, 1)));
}

TEST_F(AccountFiltersTest, ADateThatDoesNotExistKeepsTheWindowOpen) {
    auto list = openList(20, 1);
    previews = 0;
    bool stillOpen = false;
    onModal<TFrm_Rapor_Filtre>([&](TFrm_Rapor_Filtre& f) {
        // 31 February does not exist, so reporting is refused, the window stays open and no
        // dataset is opened.
        f.fields()->setValue(QStringLiteral("TARIH1"), QStringLiteral("31.02.2024"));
        f.reportButton()->click();
        stillOpen = f.isVisible();
    });
    list->reportCommand(QStringLiteral("Cari Ekstre (Devirli)"))->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(messages.lastText(), "Geçersiz tarih girişi, değeri kontrol ediniz !");
    EXPECT_TRUE(reportDatasetsClosed());
}
