// The job report on a real company database: its statement, its screen, its printout.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "EventLoop.h"
#include "GridTyping.h"
#include "JobsFixture.h"
#include "ReportTesting.h"
#include "Snapshot.h"
#include "data/CompanySchema.h"
#include "jobs/JobReports.h"
#include "jobs/TFrm_Is_Karti_Rapor.h"
#include "reports/Frm_DataModule_Rapor.h"

using namespace ortelan;
using jobs::JobReportFilter;
using jobs::TFrm_Is_Karti_Rapor;
using Field = TFrm_Is_Karti_Rapor::Field;
using Command = TFrm_Is_Karti_Rapor::Command;

namespace {

// The ids are collected in row order, so the comparison also checks the statement's ordering, by
// account and then by date.
std::vector<int> idsOf(const db::Dataset& rows) {
    std::vector<int> ids;
    for (int r = 0; r < rows.rowCount(); ++r)
        ids.push_back(rows.value(r, rows.columnIndex("ID")).toInt());
    return ids;
}

}  // namespace

class JobReportTest : public test::JobsTest {};

// Each filter as typed, run against the jobs: typed text only ever travels as a parameter,
// a date alone bounds its own side, a reversed range finds nothing.
TEST_F(JobReportTest, FiltersFindWhatWasTypedAndNothingTypedReachesTheStatement) {
    // The designated initializers leave every other filter field empty, and an empty field does
    // not filter.
    const struct {
        const char* name;
        JobReportFilter filter;
        std::vector<int> ids;
    } cases[] = {
        {"nothing: all, by account then date", {}, {1, 2, 3, 4}},
        {"a worksite with an apostrophe", {.worksite = "O'NEIL SİTESİ"}, {2}},
        {"an injection in the account", {.account = "AKSU HAFRİYAT' OR '1'='1"}, {}},
        {"a statement in a special code", {.code1 = "x'; DELETE FROM IS_KARTI; --"}, {}},
        {"first date only", {.first = QDate(2025, 2, 1)}, {2, 3}},
        {"last date only", {.last = QDate(2025, 1, 31)}, {1, 4}},
        {"both dates, both days included",
         {.first = QDate(2025, 1, 10), .last = QDate(2025, 1, 20)},
         {1, 4}},
        {"last before first", {.first = QDate(2025, 2, 1), .last = QDate(2025, 1, 1)}, {}},
        {"account and plate together", {.account = "ALTIN YAPI", .plate = "41 HK 352"}, {4}},
        {"one account's worksite with another account",
         {.account = "ALTIN YAPI", .worksite = "ÇANKAYA ŞANTİYESİ"},
         {}},
        {"work type and material", {.work = "EKSKAVATÖR ÇALIŞMASI", .material = "MICIR"}, {1}},
        {"supplier", {.supplier = "KARATAŞ OCAĞI"}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const jobs::JobReportQuery q = jobs::jobReportQuery(c.filter);
        // Only the three free-text fields are checked; if the typed text does not appear in the
        // SQL, it must travel as a parameter.
        for (const QString& typed : {c.filter.account, c.filter.worksite, c.filter.code1})
            if (!typed.isEmpty()) {
                EXPECT_FALSE(q.sql.contains(typed)) << qPrintable(q.sql);
            }
        // runJobReport fills dm.Tbl_Is_Karti_Rapor, which holds the rows the ids are read from.
        jobs::runJobReport(dm, c.filter);
        EXPECT_EQ(idsOf(dm.Tbl_Is_Karti_Rapor), c.ids);
    }
    // Even the case holding a DELETE left all four jobs in place.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM IS_KARTI").toInt(), 4);
}

// The joins are outer: a job whose machine went is listed with an empty plate.
TEST_F(JobReportTest, AJobWhoseMachineWasDeletedIsStillListed) {
    {
        // The machine is deleted and committed through the second connection before the report
        // runs.
        db::Transaction tr(other.get());
        test::exec(tr, "DELETE FROM IS_MAKINALARI WHERE ID = 2");
        tr.commit();
    }
    jobs::runJobReport(dm, {});
    ASSERT_TRUE(dm.Tbl_Is_Karti_Rapor.locate("ID", 2));
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.value("PLAKA").toString(), "");
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.value("ACIKLAMA1").toString(), "KAMYON NAKLİYE")
        << "the work type's name";
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.value("ACIKLAMA").toString(), "Dolgu") << "the job's own";
}

// "Yazdır" and "İş Kartı" follow the rows: none before a run, none after an empty run or a
// preset that hides every row, back with the next rows.
TEST_F(JobReportTest, ButtonsFollowWhetherARowIsThere) {
    TFrm_Is_Karti_Rapor report(dm, context);
    report.show();
    // JobCards is disabled before any run, because there is no row yet to open.
    auto enabled = [&] { return report.button(Command::JobCards)->isEnabled(); };
    EXPECT_FALSE(enabled());
    // The screen was built without a report module, so Print stays disabled whatever the rows.
    EXPECT_FALSE(report.button(Command::Print)->isEnabled()) << "no report module";
    EXPECT_TRUE(report.choices(Field::Worksite).contains("İZMİT DOLGU"))
        << "every account's worksites";
    EXPECT_TRUE(report.choices(Field::Account).contains("BOŞ İNŞAAT"));
    // The machines table is opened only to fill the choices and is closed again afterwards.
    EXPECT_FALSE(dm.Tbl_Is_Makinalari.isOpen()) << "closed again once listed";

    report.field(Field::FirstDate)->setText("01.02.2025");
    // A last date before the first date finds nothing, and JobCards must follow the empty result.
    report.field(Field::LastDate)->setText("01.01.2025");
    report.command(Command::Run)->trigger();
    EXPECT_TRUE(dm.Tbl_Is_Karti_Rapor.isEmpty());
    EXPECT_FALSE(enabled());

    // With the last date cleared, only the first date bounds the range: jobs 2 and 3 from the
    // start of February.
    report.field(Field::LastDate)->clear();
    report.command(Command::Run)->trigger();
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.rowCount(), 2);
    EXPECT_TRUE(enabled());
    // The footers are recomputed explicitly before the TARIH footer's record count is read.
    report.grid()->recomputeFooters();
    EXPECT_EQ(report.grid()->footerText(report.grid()->columnOfField("TARIH")), "Kayıt: 2");
    for (QAction* a : report.filterMenu()->actions())
        if (a->text() == "Tarih : Yarın") a->trigger();
    EXPECT_FALSE(enabled()) << "a preset hid every row";

    // The 31st of February is not a date; Run shows the message instead of querying.
    report.field(Field::FirstDate)->setText("31.02.2025");
    report.command(Command::Run)->trigger();
    EXPECT_EQ(messages.lastText(), "Geçersiz tarih girişi, tarihi kontrol ediniz !");
    test::snapshot(&report, "is_karti_rapor");
    report.reject();
    // reject closes the report's dataset.
    EXPECT_FALSE(dm.Tbl_Is_Karti_Rapor.isOpen());
}

// "İş Kartı" opens the selected row's account; what is saved there shows here at once.
TEST_F(JobReportTest, JobCardsOfTheSelectedRowAndBack) {
    TFrm_Is_Karti_Rapor report(dm, context);
    report.show();
    report.command(Command::Run)->trigger();
    // Job 4 belongs to ALTIN YAPI, the account whose job cards must open.
    ASSERT_TRUE(dm.Tbl_Is_Karti_Rapor.locate("ID", 4));
    test::onModal<jobs::TFrm_Is_Karti>(
        [&](jobs::TFrm_Is_Karti& screen) {
            EXPECT_EQ(screen.windowTitle(), "İş Kartı - ALTIN YAPI");
            test::typeIntoCell(*screen.grid(), "ACIKLAMA", "Rapordan düzeltildi");
            screen.command(jobs::TFrm_Is_Karti::Save)->trigger();
        },
        test::closeWithF3);
    // When JobCards returns, the report's row already shows the new text and the 'P' lock, without
    // the report being run again by hand.
    report.command(Command::JobCards)->trigger();
    ASSERT_TRUE(dm.Tbl_Is_Karti_Rapor.locate("ID", 4));
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.value("ACIKLAMA").toString(), "Rapordan düzeltildi");
    EXPECT_EQ(dm.Tbl_Is_Karti_Rapor.value("EDIT_RECORD").toString(), "P");
    EXPECT_TRUE(report.button(Command::JobCards)->isEnabled());
    report.reject();
}

// The printout gets the rows found, as shown.
TEST_F(JobReportTest, PrintingHandsTheFoundRowsToTheTemplate) {
    reports::Frm_DataModule_Rapor module;
    int printedRows = -1;
    module.setPreviewHook([&](const reports::PreparedReport&) {
        printedRows = module.Fr_Rapor_Alt.source()->rowCount();
    });
    // Passing the module and the template directory is what enables Print here.
    TFrm_Is_Karti_Rapor report(dm, context,
                               {&module, nullptr, QStringLiteral(ORTELAN_TEMPLATE_DIR)});
    report.show();
    report.field(Field::Account)->setText("AKSU HAFRİYAT");
    report.command(Command::Run)->trigger();
    ASSERT_TRUE(report.button(Command::Print)->isEnabled());
    report.command(Command::Print)->trigger();
    // The account filter keeps AKSU HAFRİYAT's three jobs, and all three reach the printout.
    EXPECT_EQ(printedRows, 3);
    report.reject();
}

// Hours printed and added up are minutes from IS_SURE: two jobs of 45 minutes are 1:30,
// not the 0.90 their H.MM quantities would add up to.
TEST_F(JobReportTest, PrintedHoursAddUpMinutesNotQuantities) {
    {
        db::Transaction tr(other.get());
        // Two jobs of account 3 from 08:00 to 08:45, with MIKTAR 0.45 in H.MM and a price of
        // 1,000; IS_SURE is not part of the insert.
        for (int id : {50, 51})
            test::exec(tr, QString("INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, IS_BASLANGIC, "
                                   "IS_BITIS, MIKTAR, BIRIM_FIYAT) "
                                   "VALUES (%1, 3, '2025-03-01', '2025-03-01 08:00', '2025-03-01 "
                                   "08:45', 0.45, 1000)")
                               .arg(id));
        tr.commit();
    }
    reports::Frm_DataModule_Rapor module;
    QStringList texts;
    module.setPreviewHook(
        [&](const reports::PreparedReport& prepared) { texts = test::reportTexts(prepared); });
    jobs::runJobReport(dm, {.account = "BOŞ İNŞAAT"});
    // printJobReport prints what runJobReport left in dm, here the two inserted jobs.
    jobs::printJobReport(nullptr, dm, {&module, nullptr, QStringLiteral(ORTELAN_TEMPLATE_DIR)});
    // 0:45 appears once per job, so the printed hours come from minutes and not from the stored
    // quantities.
    EXPECT_EQ(texts.count("0:45"), 2) << qPrintable(texts.join(" | "));
    EXPECT_EQ(texts.count("1:30"), 2) << "the account's total and the grand total";
    EXPECT_FALSE(texts.contains("0,90"));
    // Each job is 45 / 60 = 0.75 h × 1,000 = 750, so both together give 1,500.
    EXPECT_TRUE(texts.contains("1.500,00")) << "0.75 h × 1,000 twice";
}

// A company of the layout before (6, invoice numbers) gets the index the report's date range
// needs at login; a new one has it from the start.
TEST(JobReportSchema, AnOlderCompanyGetsTheDateIndexAtLogin) {
    test::TestDatabases dbs;
    const QString path = dbs.newCompany();
    auto indexCount = [&](db::Database& database) {
        // Counts the rows in RDB$INDICES with that name, which gives 1 when the index exists and 0
        // when it does not.
        db::Transaction tr(&database);
        return test::scalar(
                   tr,
                   "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_IS_KARTI_TARIH'")
            .toInt();
    };
    {
        auto database = test::TestDatabases::connect(path);
        EXPECT_EQ(indexCount(*database), 1);
        EXPECT_EQ(data::schema::companyVersion(*database), data::schema::kCompanyVersion);
        // With the index dropped and SEMA_SURUMU redefined to return 6, the company looks like a
        // layout 6 database; the block then ends the direct connection's lifetime.
        database->executeImmediate("DROP INDEX IX_IS_KARTI_TARIH");
        database->executeImmediate(
            "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 6; END");
    }
    data::Frm_DataModule dm;
    // Connecting through the data module must bring back the index and the current schema version.
    dm.connectTo(path, "masterkey");
    EXPECT_EQ(indexCount(dm.IBDatabase), 1);
    EXPECT_EQ(data::schema::companyVersion(dm.IBDatabase), data::schema::kCompanyVersion);
}
