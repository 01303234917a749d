// A report laid out a slice at a time while its preview shows: the same pages as at once,
// the rows it walks held still meanwhile, the preview showing what is finished, stopping
// on request and letting the pages go when it closes.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include "EventLoop.h"
#include "ModalSteps.h"
#include "RecordingServices.h"
#include "ReportTesting.h"
#include "Sql.h"
#include "reports/Frm_DataModule_Rapor.h"
#include "reports/ReportPreview.h"

using namespace ortelan;
using test::AccountsWithMovements;

namespace {

using namespace std::chrono_literals;

// Accounts with their movements on pages so short that each account takes a page or more.
class SlicedStatement : public AccountsWithMovements {
  protected:
    void SetUp() override {
        AccountsWithMovements::SetUp();
        for (int i = 0; i < 30; ++i)
            test::exec(
                tr,
                QStringLiteral(
                    "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, EVRAK_TIPI, "
                    "BORC_ALACAK, TUTAR, ISLEM_YERI, EDIT_RECORD) VALUES (%1, %2, '10.03.2024', "
                    "'SEFER %1', 'FATURA', 'B', %1, 'CH', 'P')")
                    .arg(100 + i)
                    .arg(i % 2 == 0 ? 1 : 3));
        movements.refresh();
        engine.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
        engine.setSource(QStringLiteral("Fr_Rapor_Alt"), &movements);
    }

    // Lays the run out in the smallest slices there are, checking that it moves forward.
    void runThrough(reports::ReportRun& run) {
        int pages = 0, slices = 0;
        double progress = 0;
        while (!run.layOut(0ms)) {
            ++slices;
            EXPECT_GE(run.finishedPages(), pages);
            EXPECT_GE(run.progress(), progress);
            pages = run.finishedPages(), progress = run.progress();
        }
        EXPECT_GT(slices, pages) << "it stopped between rows, not only between pages";
        EXPECT_EQ(run.progress(), 1.0);
        EXPECT_EQ(run.finishedPages(), int(run.report().pages.size()));
    }

    const reports::ReportTemplate report =
        test::templateOf(QStringLiteral(R"(
        <band kind="pageHeader" height="6"><text x="0" w="60" h="6">Sayfa [Page] / [Pages]</text></band>
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="6">
          <text x="0" w="100" h="6">[Fr_Rapor_Ust."UNVANI"]</text></band>
        <band kind="detailData" dataset="Fr_Rapor_Alt" height="5">
          <text x="0" w="60" h="5">[Fr_Rapor_Alt."ACIKLAMA"]</text>
          <text x="60" w="30" h="5" format="#,##0.00">[RUNNING_SUM(Fr_Rapor_Alt."BORC_TUTAR")]</text></band>
        <band kind="detailFooter" height="5"><text x="0" w="60" h="5" format="#,##0.00">[SUM(Fr_Rapor_Alt."BORC_TUTAR")]</text></band>)"),
                         QStringLiteral("<page width=\"120\" height=\"60\" margins=\"5\"/>"));
    reports::ReportEngine engine{report};
};

TEST_F(SlicedStatement, SlicesMakeTheSamePagesAndHoldTheRowsTheyWalk) {
    const QStringList whole = test::reportTexts(engine.prepare());
    ASSERT_GE(whole.size(), 40);
    accounts.setCurrentRow(2);  // where a screen stands

    std::unique_ptr<reports::ReportRun> run = engine.start();
    ASSERT_FALSE(run->layOut(0ms));
    // Another workstation's change arrives while the report walks the accounts: the re-read
    // waits, so no row moves under the report.
    test::exec(tr,
               "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (4, '120.000', "
               "'EN BAŞTAKİ', 1)");
    accounts.requestRefresh();
    test::settle(200);
    EXPECT_EQ(accounts.rowCount(), 3);
    runThrough(*run);
    EXPECT_EQ(test::reportTexts(run->report()), whole)
        << "the account added meanwhile is not in it";
    EXPECT_EQ(accounts.currentRow(), 2) << "back where the screen stood";

    run.reset();  // the report is let go: the waiting re-read runs now
    EXPECT_TRUE(test::waitUntil([&] { return accounts.rowCount() == 4; }));
}

TEST_F(SlicedStatement, ADroppedRunPutsTheRowsBack) {
    accounts.setCurrentRow(1);
    std::unique_ptr<reports::ReportRun> run = engine.start();
    while (accounts.currentRow() == 1) ASSERT_FALSE(run->layOut(0ms));
    run.reset();
    EXPECT_EQ(accounts.currentRow(), 1);
    EXPECT_EQ(movements.rowCount(), 0) << "the detail shows the middle account's rows again";
}

TEST_F(SlicedStatement, ThePreviewShowsFinishedPagesAndWaitsForTheRestToPrint) {
    const int pages = int(engine.prepare().pages.size());
    std::unique_ptr<reports::ReportRun> run = engine.start();
    while (run->finishedPages() < 2) ASSERT_FALSE(run->layOut(0ms));
    const int finished = run->finishedPages();

    reports::ReportPreview preview(std::move(run));
    EXPECT_TRUE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), finished);
    EXPECT_EQ(preview.message(), QStringLiteral("Sayfa 1 / %1 …").arg(finished));
    auto* print = preview.findChild<QAction*>(QStringLiteral("print"));
    auto* exportButton = preview.findChild<QToolButton*>(QStringLiteral("export"));
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_TRUE(preview.find(QStringLiteral("SEFER 100")));  // finished pages are there to search

    ASSERT_TRUE(test::waitUntil([&] { return !preview.isPreparing(); }));
    EXPECT_EQ(preview.pageCount(), pages);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(test::pageTexts(preview.report().pages[0]).value(0),
              QStringLiteral("Sayfa 1 / %1").arg(pages));
}

TEST_F(SlicedStatement, StoppingKeepsThePagesMadeSoFar) {
    std::unique_ptr<reports::ReportRun> run = engine.start();
    while (run->finishedPages() < 2) ASSERT_FALSE(run->layOut(0ms));
    const int finished = run->finishedPages();
    reports::ReportPreview preview(std::move(run));
    preview.findChild<QPushButton*>(QStringLiteral("stop"))->click();
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), finished);
    EXPECT_EQ(int(preview.report().pages.size()), finished);
    EXPECT_EQ(preview.message(),
              QStringLiteral("Rapor hazırlanması durduruldu: %1 sayfa hazır, rapor eksik.")
                  .arg(finished));
    EXPECT_FALSE(preview.findChild<QAction*>(QStringLiteral("print"))->isEnabled())
        << "an incomplete report is not printed";
    EXPECT_TRUE(preview.findChild<QAction*>(QStringLiteral("open"))->isEnabled());
    accounts.requestRefresh();
    EXPECT_TRUE(test::waitUntil([&] { return !accounts.isRefreshPending(); }))
        << "the rows are free again";
}

// A template is a file anyone can edit: an expression that runs away on a later row stops
// the layout and closes the preview, saying where it stands, for the command to tell.
TEST_F(SlicedStatement, AnExpressionRunningAwayLaterClosesThePreviewWithTheFault) {
    const auto looping = test::templateOf(QStringLiteral(R"(
        <band kind="masterData" name="cari" dataset="Fr_Rapor_Ust" height="6">
          <text x="0" w="100" h="6">[Fr_Rapor_Ust."ID" == 3 ? (function() { while (true) {} })() : Fr_Rapor_Ust."UNVANI"]</text></band>)"));
    reports::ReportEngine runaway(looping);
    runaway.setSource(QStringLiteral("Fr_Rapor_Ust"), &accounts);
    reports::ReportPreview preview(runaway.start());
    preview.show();
    ASSERT_TRUE(test::waitUntil([&] { return !preview.isVisible(); }, 5000));
    EXPECT_TRUE(preview.failure().startsWith(QStringLiteral(
        "Rapor durduruldu: \"test.fr3\" şablonunda 1. bandın (\"cari\") 1. nesnesindeki")))
        << preview.failure().toStdString();
    EXPECT_FALSE(preview.isPreparing());
}

// Through the report module, as every print command goes: the pages live as long as the
// window does.
TEST_F(SlicedStatement, TheModulesPreviewLaysOutAndLetsThePagesGoWhenClosed) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Ekstre.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<report><page width="120" height="60" margins="5"/>
        <band kind="masterData" dataset="Fr_Rapor_Ust" height="6"><text x="0" w="100" h="6">[Fr_Rapor_Ust."UNVANI"]</text></band>
        <band kind="detailData" dataset="Fr_Rapor_Alt" height="5"><text x="0" w="60" h="5">[Fr_Rapor_Alt."ACIKLAMA"]</text></band>
        </report>)");
    file.close();
    reports::Frm_DataModule_Rapor module;
    module.Fr_Rapor_Ust.attach(&accounts);
    module.Fr_Rapor_Alt.attach(&movements);
    ASSERT_TRUE(module.loadTemplate(file.fileName()));
    const QStringList whole = test::reportTexts(module.prepareReport());

    QStringList shown;
    test::onModal<reports::ReportPreview>([&](reports::ReportPreview& preview) {
        ASSERT_TRUE(test::waitUntil([&] { return !preview.isPreparing(); }));
        shown = test::reportTexts(preview.report());
    });
    module.showReport();
    EXPECT_EQ(shown, whole);
    EXPECT_TRUE(module.prepared().isEmpty());
}

}  // namespace
