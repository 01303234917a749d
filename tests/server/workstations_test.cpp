/*
 * Runs two Frm_DataModule instances against one DEMO company database through the server, each
 * holding an attachment of its own. The fixture prepares the database folder once per process and
 * every test reuses it, so each test leaves the data as the next one expects: the ledger test
 * commits a movement, the conflict test rolls back what it posted. One test checks that a commit
 * on one module reaches the other's open datasets through server events, and another that a second
 * post on a locked account fails at once and keeps its unsaved row.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "EventLoop.h"
#include "Sql.h"
#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "data/Settings.h"
#include "db/DbError.h"

using namespace ortelan;

// Two workstations are two attachments through the server to one company file.
class Workstations : public ::testing::Test {
  protected:
    QString folder = QStringLiteral("localhost:") + qEnvironmentVariable("ORTELAN_SERVER_FOLDER");
    QString password = qEnvironmentVariable("ORTELAN_SERVER_PASSWORD");

    void SetUp() override {
        if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
            GTEST_SKIP() << "run through with_server.sh";
        // The static flag limits the preparation to the first test of the process; a throwing
        // preparation leaves it false, so the next test tries again.
        static bool prepared = false;
        if (!prepared) data::setup::prepareDatabaseFolder(folder, password, "1234");
        prepared = true;
    }

    QString demo() const { return data::settings::companyPath(folder, "DEMO"); }
};

TEST_F(Workstations, SetupBuildsEveryFileThroughTheServer) {
    for (const QString& path :
         {data::settings::registryPath(folder), data::settings::templatePath(folder), demo()}) {
        db::Database database;
        database.setPath(path);
        database.setCredentials("SYSDBA", password);
        EXPECT_NO_THROW(database.connect()) << qPrintable(path);
    }
}

TEST_F(Workstations, ACommittedMovementReachesTheOtherWorkstationsLedger) {
    data::Frm_DataModule first, second;
    first.connectTo(demo(), password);
    second.connectTo(demo(), password);
    // Both modules must be listening for server events before the change is made, or the notice
    // could be missed.
    ASSERT_TRUE(test::waitUntil([&] { return first.isListening() && second.isListening(); }));
    first.Tbl_Cari_Hareket_Cari.open();
    ASSERT_TRUE(first.Tbl_Cari_Hareket_Cari.locate("CARI_KODU", "120.002"));
    first.Tbl_Cari_Hareket.open();
    // Ties each event kind to the dataset of first that shows it; the test then expects those
    // datasets to show the other workstation's commit.
    data::EventInterest ledger(first, {{data::kAccountsChanged, {&first.Tbl_Cari_Hareket_Cari}},
                                       {data::kMovementsChanged, {&first.Tbl_Cari_Hareket}}});
    const int before = first.Tbl_Cari_Hareket.rowCount();
    const double debit = first.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble();

    second.Tbl_Cari_Hareket_Cari.open();
    second.Tbl_Cari_Hareket_Cari.locate("CARI_KODU", "120.002");
    second.Tbl_Cari_Hareket.open();
    second.Tbl_Cari_Hareket.append();
    second.Tbl_Cari_Hareket.setValue("BORC_ALACAK", "B");
    second.Tbl_Cari_Hareket.setValue("TUTAR", 750);
    second.Tbl_Cari_Hareket.post();
    // Gives queued events time to arrive, to show that a posted but uncommitted row stays
    // invisible to first.
    test::settle(300);
    EXPECT_EQ(first.Tbl_Cari_Hareket.rowCount(), before) << "not before the commit";
    // Commits while keeping second's transaction open; only from here on may first see the row.
    second.IBTransaction.commitRetaining();

    ASSERT_TRUE(test::waitUntil([&] { return first.Tbl_Cari_Hareket.rowCount() == before + 1; }));
    first.Tbl_Cari_Hareket_Cari.locate("CARI_KODU", "120.002");
    // The account total seen by first grows by the 750 debit posted on second.
    EXPECT_DOUBLE_EQ(first.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), debit + 750);
}

TEST_F(Workstations, TwoPostsOnOneAccountMeetANowaitConflictAndKeepTheRow) {
    data::Frm_DataModule first, second;
    first.connectTo(demo(), password);
    second.connectTo(demo(), password);
    for (auto* dm : {&first, &second}) {
        dm->Tbl_Cari_Hareket_Cari.open();
        dm->Tbl_Cari_Hareket_Cari.locate("CARI_KODU", "120.001");
        dm->Tbl_Cari_Hareket.open();
        dm->Tbl_Cari_Hareket.append();
        dm->Tbl_Cari_Hareket.setValue("BORC_ALACAK", "A");
        dm->Tbl_Cari_Hareket.setValue("TUTAR", 100);
    }
    first.Tbl_Cari_Hareket.post();  // holds the account row until committed
    try {
        second.Tbl_Cari_Hareket.post();
        // Reaching this line means the post waited for the lock or ignored it instead of failing.
        FAIL() << "the second workstation must not wait";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isUpdateConflict()) << qPrintable(e.message());
    }
    // The failed post leaves the row in Insert with its typed amount, so nothing the user entered
    // is lost.
    EXPECT_EQ(second.Tbl_Cari_Hareket.state(), db::DatasetState::Insert);
    EXPECT_DOUBLE_EQ(second.Tbl_Cari_Hareket.value("TUTAR").toDouble(), 100);
    // Rolling back first releases the account row, so second's retry goes through.
    first.IBTransaction.rollbackRetaining();
    second.Tbl_Cari_Hareket.post();
    EXPECT_EQ(second.Tbl_Cari_Hareket.state(), db::DatasetState::Browse);
    // The retried post is rolled back too, so the shared DEMO data stays as it was.
    second.IBTransaction.rollbackRetaining();
}
