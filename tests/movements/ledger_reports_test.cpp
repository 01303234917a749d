// The ledger's print items on a real company database, with the ledger's account and
// movement datasets opened as the ledger opens them. The preview is replaced by a hook
// that keeps what the report was prepared from: the buffer, the attachments, the texts.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <ostream>
#include <stdexcept>

#include "CompanyScreenTest.h"
#include "RecordingServices.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "data/DatabaseSetup.h"
#include "movements/LedgerReports.h"
#include "movements/TFrm_Cari_Hareket.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportExport.h"
#include "ui/DatePresets.h"

using namespace ortelan;
using movements::printLedger;

// gtest uses these to print QString and QStringList values in failure messages, with lists joined
// by " | ".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(" | ").toStdString() << ']';
}

namespace {

// What one preview was prepared from.
struct Printed {
    // The file name only, without the Rapor directory path.
    QString templateFile;
    QStringList buffer;  // ACIKLAMA of each buffer row, in its order
    // Whether the movements dataset was filtered at preview time, which is how the cheque report's
    // own filter is seen.
    bool filtered = false;
    QStringList texts;  // every text of every page, in the order drawn
};

// Reads ACIKLAMA from each row that rowCount reports, in row order.
QStringList descriptions(const db::RowSource& rows) {
    QStringList out;
    const int column = rows.columnIndex(QStringLiteral("ACIKLAMA"));
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.value(r, column).toString();
    return out;
}

}  // namespace

class LedgerReportsTest : public test::CompanyScreenTest {
  protected:
    reports::Frm_DataModule_Rapor engine;
    // Members initialise in declaration order: the registry connection, its transaction, the
    // company dataset, then access, which is pointed at the program's Rapor directory.
    std::unique_ptr<db::Database> registry = test::TestDatabases::connect(dbs.newRegistry());
    db::Transaction registryTr{registry.get()};
    db::Dataset companies{QStringLiteral("Tbl_Firmalar"), &registryTr};
    reports::ReportAccess access{&engine, &companies, program.filePath(QStringLiteral("Rapor"))};
    // One entry per preview the hook saw; tests check its size to tell whether anything was
    // printed.
    std::vector<Printed> printed;
    // Runs at the end of each preview; tests set it to throw or to export the prepared report.
    std::function<void()> duringPreview;

    void SetUp() override {
        // The templates are copied into the Rapor directory that access was given.
        QDir(program.path()).mkpath(QStringLiteral("Rapor"));
        for (const QString& file :
             QDir(QStringLiteral(ORTELAN_TEMPLATE_DIR)).entryList({QStringLiteral("*.fr3")}))
            QFile::copy(QStringLiteral(ORTELAN_TEMPLATE_DIR "/") + file,
                        program.filePath(QStringLiteral("Rapor/") + file));
        companies.setSelectSql(QStringLiteral("select * from FIRMA_TANIM"));
        companies.open();
        // Selects the DEMO company row, whose name the reports show through Fr_Firma.
        ASSERT_TRUE(companies.locate(QStringLiteral("FIRMA_KODU"), QStringLiteral("DEMO")));
        {
            // The company database is filled and committed on its own connection, which closes at
            // the end of the block, before dm connects to it.
            auto setup = test::TestDatabases::connect(path);
            db::Transaction tr(setup.get());
            fillCompany(*setup, tr);
            tr.commit();
        }
        dm.connectTo(path, "masterkey");
        // The hook stands in for the preview. It records what the report was built from at that
        // moment, then runs duringPreview, so anything duringPreview throws leaves printLedger
        // from inside the preview.
        engine.setPreviewHook([this](const reports::PreparedReport& report) {
            Printed p{QFileInfo(engine.templateFile()).fileName(),
                      descriptions(dm.Tbl_Hafiza),
                      dm.Tbl_Cari_Hareket.isFiltered(),
                      {}};
            for (const auto& page : report.pages)
                for (const auto& item : page.items())
                    if (!item.text.isEmpty()) p.texts << item.text;
            printed.push_back(p);
            if (duringPreview) duringPreview();
        });
    }

    // Account 1 gets five movements from January to March and account 2 gets none. Debits total
    // 1000 + 250 = 1250 and February's credits 400 + 100 = 500, the figures the tests look for.
    virtual void fillCompany(db::Database&, db::Transaction& tr) {
        const char* const sql[] = {
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, '120.001', 'AKSU HAFRİYAT')",
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (2, '120.002', 'ALTIN YAPI')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR) "
            "VALUES (1, 1, '2025-01-10', 'KAZI', 'FATURA', 'B', 1000)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR, VADE_TARIHI, BANKA) "
            "VALUES (2, 1, '2025-02-05', 'ÇEK ALINDI', 'ÇEK', 'A', 400, '2025-05-05', 'HALKBANK')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR) "
            "VALUES (3, 1, '2025-02-20', 'NAKİT ÖDEME', 'NAKİT', 'A', 100)",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR, VADE_TARIHI) "
            "VALUES (4, 1, '2025-03-10', 'SENET ALINDI', 'SENET', 'A', 300, '2025-06-10')",
            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, BORC_ALACAK, "
            "TUTAR) "
            "VALUES (5, 1, '2025-03-15', 'DÖKÜM', 'FATURA', 'B', 250)",
        };
        for (const char* s : sql) test::exec(tr, QString::fromUtf8(s));
    }

    // As the account list opens the ledger; the grid starts in the order of the ids.
    void openLedger(const QVariant& accountId) {
        // The account is re-queried for one id and the movements are opened after it with an id
        // sort; later tests rely on that sort for row positions.
        db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
        account.close();
        account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
        account.setParam(QStringLiteral("ID"), accountId);
        account.open();
        dm.Tbl_Cari_Hareket.open();
        dm.Tbl_Cari_Hareket.setSort({{QStringLiteral("ID"), Qt::AscendingOrder}});
    }

    void print(const char* item) { printLedger(nullptr, dm, access, QString::fromUtf8(item)); }

    // ThisMonth around 14 February 2025 keeps February, so account 1 shows only ÇEK ALINDI and
    // NAKİT ÖDEME.
    void onlyFebruary() {
        dm.Tbl_Cari_Hareket.setFilter(
            ui::presetFilter(QStringLiteral("TARIH"), ui::Period::ThisMonth, QDate(2025, 2, 14)));
    }
};

TEST_F(LedgerReportsTest, ItemsComeInMenuOrderWithTheirTemplates) {
    // Each item is shown as caption → template, and a leading "| " marks an item that has a
    // separator before it.
    QStringList items;
    for (const auto& r : movements::ledgerReports())
        items << (r.separatorBefore ? QStringLiteral("| ") : QString()) + r.caption +
                     QStringLiteral(" → ") + r.templateFile;
    EXPECT_EQ(items,
              (QStringList{
                  "Cari Ekstre → Cari_Ekstre.fr3", "Cari Ekstre Detaylı → Cari_Ekstre_Detayli.fr3",
                  "| Detaylı Çek / Senet Raporu → Cek_Senet.fr3", "| Mutabakat → Mutabakat.fr3"}));
}

TEST_F(LedgerReportsTest, StatementsPrintOnlyTheFilteredMovements) {
    openLedger(1);
    onlyFebruary();
    // Both statements are checked the same way; printed grows by one entry per item.
    for (const char* item : {"Cari Ekstre", "Cari Ekstre Detaylı"}) {
        SCOPED_TRACE(item);
        print(item);
        ASSERT_FALSE(printed.empty());
        const Printed& p = printed.back();
        EXPECT_EQ(p.buffer, (QStringList{"ÇEK ALINDI", "NAKİT ÖDEME"}));
        EXPECT_TRUE(p.texts.contains("AKSU HAFRİYAT")) << "the account from Fr_Rapor_Ust";
        EXPECT_TRUE(p.texts.contains("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."))
            << "the company from Fr_Firma";
        EXPECT_TRUE(p.texts.contains("ÇEK ALINDI"));
        EXPECT_FALSE(p.texts.contains("KAZI"));
        EXPECT_TRUE(p.texts.contains("500,00")) << "the credits of February";
    }
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].templateFile, "Cari_Ekstre.fr3");
    EXPECT_EQ(printed[1].templateFile, "Cari_Ekstre_Detayli.fr3");
    // After printing, the engine's header, body and company sources point at the account, the
    // buffer and the company list.
    EXPECT_EQ(engine.Fr_Rapor_Ust.source(), &dm.Tbl_Cari_Hareket_Cari);
    EXPECT_EQ(engine.Fr_Rapor_Alt.source(), &dm.Tbl_Hafiza);
    EXPECT_EQ(engine.Fr_Firma.source(), &companies);
    EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 2)
        << "the statement leaves the ledger's filter alone";
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(LedgerReportsTest, ChequeReportReplacesTheFilterAndLeavesNoneBehind) {
    openLedger(1);
    onlyFebruary();
    // Under the February filter and id sort, row 1 is the cash movement. The cheque filter drops
    // it, so restoring it as the current row shows the cursor was put back.
    dm.Tbl_Cari_Hareket.setCurrentRow(1);  // NAKİT ÖDEME, hidden by the cheque filter
    print("Detaylı Çek / Senet Raporu");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].templateFile, "Cek_Senet.fr3");
    // The buffer holds the cheque and the note from different months, so the report's own filter
    // took the place of the date filter while it printed.
    EXPECT_EQ(printed[0].buffer, (QStringList{"ÇEK ALINDI", "SENET ALINDI"}))
        << "March's note too: the date filter is gone";
    EXPECT_TRUE(printed[0].filtered);
    EXPECT_TRUE(printed[0].texts.contains("HALKBANK"));
    EXPECT_FALSE(dm.Tbl_Cari_Hareket.isFiltered());
    EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 5);
    EXPECT_EQ(dm.Tbl_Cari_Hareket.value(QStringLiteral("ACIKLAMA")).toString(), "NAKİT ÖDEME")
        << "the cursor is back";

    // A failing preview leaves no filter either.
    duringPreview = [] { throw std::runtime_error("yazıcı yok"); };
    // The hook throws inside the preview, yet the movements still come back unfiltered with all
    // five rows.
    EXPECT_THROW(print("Detaylı Çek / Senet Raporu"), std::runtime_error);
    EXPECT_FALSE(dm.Tbl_Cari_Hareket.isFiltered());
    EXPECT_EQ(dm.Tbl_Cari_Hareket.rowCount(), 5);
}

TEST_F(LedgerReportsTest, ReconciliationPrintsTheBufferAsLastFilled) {
    openLedger(1);
    print("Mutabakat");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].templateFile, "Mutabakat.fr3");
    // Mutabakat prints Tbl_Hafiza as it stands. Before any statement the buffer is empty, yet the
    // account's totals still appear.
    EXPECT_TRUE(printed[0].buffer.isEmpty()) << "never filled in this run";
    EXPECT_TRUE(printed[0].texts.contains("1.250,00")) << "the account's debit total";

    // A February statement fills the buffer. Clearing the filter afterwards does not refill it, so
    // the next reconciliation prints those two rows.
    onlyFebruary();
    print("Cari Ekstre");
    dm.Tbl_Cari_Hareket.clearFilter();
    print("Mutabakat");
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[2].buffer, (QStringList{"ÇEK ALINDI", "NAKİT ÖDEME"}));
}

TEST_F(LedgerReportsTest, NoMovementsWarnsAndPrintsNothing) {
    struct Case {
        const char* name;
        QVariant account;
        bool filterHidesAll;
    };
    // Account 2 has no movements; for account 1, a ThisYear filter around 2030 hides every one of
    // its 2025 rows.
    const Case cases[] = {{"account without movements", 2, false}, {"filter shows none", 1, true}};
    for (const Case& c : cases) {
        openLedger(c.account);
        if (c.filterHidesAll)
            dm.Tbl_Cari_Hareket.setFilter(
                ui::presetFilter(QStringLiteral("TARIH"), ui::Period::ThisYear, QDate(2030, 1, 1)));
        // Every menu item must warn exactly once, print nothing and leave the movement filter as
        // it was.
        for (const auto& report : movements::ledgerReports()) {
            SCOPED_TRACE(std::string(c.name) + ": " + report.caption.toStdString());
            messages.shown.clear();
            printLedger(nullptr, dm, access, report.caption);
            EXPECT_TRUE(printed.empty());
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].text, "Kayıt bulunamadı.");
            EXPECT_EQ(messages.shown[0].caption, "Uyarı");
            EXPECT_EQ(messages.shown[0].icon, ui::MessageIcon::Warning);
            EXPECT_EQ(dm.Tbl_Cari_Hareket.isFiltered(), c.filterHidesAll)
                << "the filter is left as it was";
        }
    }
}

TEST_F(LedgerReportsTest, StatementLinesFollowTheFirstSortColumn) {
    openLedger(1);
    // The grid is sorted by amount descending, with id second.
    dm.Tbl_Cari_Hareket.setSort({{QStringLiteral("TUTAR"), Qt::DescendingOrder},
                                 {QStringLiteral("ID"), Qt::AscendingOrder}});
    print("Cari Ekstre");
    ASSERT_EQ(printed.size(), 1u);
    QStringList lines;
    // Keeps only the texts that are movement descriptions, dropping headings and totals.
    for (const QString& t : printed[0].texts)
        if (descriptions(dm.Tbl_Cari_Hareket).contains(t)) lines << t;
    // The statement lines come out in ascending TUTAR, 100, 250, 300, 400, 1000, not in the grid's
    // descending order.
    EXPECT_EQ(lines, (QStringList{"NAKİT ÖDEME", "DÖKÜM", "SENET ALINDI", "ÇEK ALINDI", "KAZI"}))
        << "ascending amounts";
}

TEST_F(LedgerReportsTest, AnUnknownItemSaysSo) {
    openLedger(1);
    // A caption that matches no item prints nothing and shows a message naming it.
    print("Zarf");
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(messages.lastText(), "\"Zarf\" adında bir yazdırma seçeneği yok.");
}

// The shipped templates over the demo company's busiest account, as a customer gets them.
class DemoLedgerReportsTest : public LedgerReportsTest {
  protected:
    void fillCompany(db::Database& database, db::Transaction&) override {
        // The demo script replaces the five test rows; the transaction parameter goes unused.
        data::setup::runScript(database, QStringLiteral(":/sql/demo_company.sql"));
    }
};

TEST_F(DemoLedgerReportsTest, EveryItemLaysOutWithoutFaults) {
    // The account id is looked up from the demo data by its code.
    const QVariant account = test::scalar(
        dm.IBTransaction, QStringLiteral("select ID from CARI_KART where CARI_KODU = '120.001'"));
    openLedger(account);
    // When this variable names a directory, each prepared report is also written there as
    // ledger_<template without .fr3>.pdf.
    const QString renderTo = qEnvironmentVariable("ORTELAN_RENDER_DIR");  // to look at
    for (const auto& report : movements::ledgerReports()) {
        SCOPED_TRACE(report.caption.toStdString());
        printed.clear();
        // Captures renderTo and report by reference; it is reset for every report, so each export
        // gets that report's template name.
        duringPreview = [&] {
            if (!renderTo.isEmpty())
                reports::exportPdf(engine.prepared(), QDir(renderTo).filePath(
                                                          QStringLiteral("ledger_") +
                                                          report.templateFile.chopped(4) + ".pdf"));
        };
        printLedger(nullptr, dm, access, report.caption);
        ASSERT_EQ(printed.size(), 1u);
        // Joining the texts lets the checks below match inside any text of any page.
        const QString all = printed[0].texts.join(u'\n');
        // Any text containing "Hata:" fails the item, and the failure message lists every text.
        EXPECT_FALSE(all.contains(QStringLiteral("Hata:"))) << qPrintable(all);
        EXPECT_TRUE(printed[0].texts.contains("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."));
        EXPECT_TRUE(all.contains(QStringLiteral("YILDIZ İNŞAAT TAAHHÜT LTD. ŞTİ.")));
    }
}

// Through the screen: the popup's item prints the statement of the ledger's account; a
// ledger opened without the report module offers no printing.
TEST_F(LedgerReportsTest, LedgerScreenPrintsFromItsMenusOnlyWithTheReportModule) {
    openLedger(1);
    {
        // Built with access, the ledger's report command is enabled, and it prints the ledger's
        // account with all five movements in id order.
        movements::TFrm_Cari_Hareket ledger(dm, context, access);
        ledger.show();
        QAction* statement = ledger.reportCommand(QStringLiteral("Cari Ekstre"));
        ASSERT_TRUE(statement->isEnabled());
        statement->trigger();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].templateFile, "Cari_Ekstre.fr3");
        EXPECT_EQ(printed[0].buffer,
                  QStringList({"KAZI", "ÇEK ALINDI", "NAKİT ÖDEME", "SENET ALINDI", "DÖKÜM"}));
        // Each screen is closed through Cancel before it is destroyed.
        ledger.command(movements::MovementEntry::Cancel)->trigger();
    }
    // Reopened so the second screen starts from the same datasets.
    openLedger(1);
    // Built without access, the screen still has the report command, but it stays disabled.
    movements::TFrm_Cari_Hareket bare(dm, context);
    bare.show();
    EXPECT_FALSE(bare.reportCommand(QStringLiteral("Cari Ekstre"))->isEnabled());
    bare.command(movements::MovementEntry::Cancel)->trigger();
}
