/*
 * Tests Frm_DataModule against a fresh company database that the fixture seeds with one account
 * and one debit movement of 100, through its own committed connection, before the module connects
 * and starts listening for database events. The tests cover several behaviours: the catalogue's
 * statements prepare on the schema, and new movement and job rows take values from their master
 * rows and from the database. Committed changes elsewhere re-read only the datasets an
 * EventInterest names, and bursts of events collapse into one re-read. A re-read waits for a
 * pending edit to be posted, and switching company closes every dataset.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QSignalSpy>

#include "EventLoop.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "data/Frm_DataModule.h"

using namespace ortelan;
using data::Frm_DataModule;

// Members are initialised in declaration order, so dbs must stay above path, which calls
// dbs.newCompany(), and both must come before dm connects in SetUp.
class DataModuleTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    Frm_DataModule dm;

    void SetUp() override {
        {
            // The seed rows go through a separate connection and are committed before dm connects,
            // so dm's first reads see them; setup and tr end with the block.
            auto setup = test::TestDatabases::connect(path);
            db::Transaction tr(setup.get());
            // Takes CARI_GRUP_ID from whatever rows CARI_GRUP holds; with the fixed ID 1, this
            // relies on the template having a single group, which a derived-values case checks.
            test::exec(tr,
                       "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) "
                       "SELECT 1, '120.001', 'YILDIZ İNŞAAT', PR_ID FROM CARI_GRUP");
            // One debit of 100 for account 1; later tests expect TOPLAM_BORC to be 150 after
            // another 50 is added, and 140 after 40.
            test::exec(tr,
                       "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES "
                       "(1001, 1, 'B', 100)");
            tr.commit();
        }
        // Event-driven tests would miss events sent before the module listens, so SetUp waits for
        // isListening() rather than assuming connectTo() registers at once.
        dm.connectTo(path, "masterkey");
        ASSERT_TRUE(test::waitUntil([&] { return dm.isListening(); }));
    }
};

// Every dataset's select is opened and its insert, update, delete and refresh statements are
// prepared; a DbError from preparing is reported with the dataset's name, and the loop goes on to
// the next dataset.
TEST_F(DataModuleTest, EveryCatalogueStatementPreparesOnTheSchema) {
    for (db::Dataset* d : dm.datasets()) {
        if (d->selectSql().isEmpty()) continue;  // report datasets get their text later
        EXPECT_NO_THROW(d->open()) << qPrintable(d->name());
        try {
            d->prepareStatements();  // insert, update, delete and refresh
        } catch (const db::DbError& e) {
            ADD_FAILURE() << qPrintable(d->name()) << ": " << qPrintable(e.message());
        }
    }
    // The field list is expected to end with ACIKLAMA1 followed by three more fields; with 20
    // fields it must sit at index 16.
    EXPECT_EQ(dm.Tbl_Is_Karti.fields().indexOf("ACIKLAMA1"), dm.Tbl_Is_Karti.fields().size() - 4)
        << "the work type's name arrives as ACIKLAMA1";
}

// Tbl_Cari_Hareket_Cari acts as the master, so after locate() the appended movement takes
// CARI_KART_ID 1, today's date and the origin "CH". Posting a credit of 30 must re-read the
// master, which then shows TOPLAM_ALACAK 30 against the seed's debit-only history.
TEST_F(DataModuleTest, LedgerMovementGetsTheAccountTodayAndOrigin) {
    dm.Tbl_Cari_Hareket_Cari.open();
    ASSERT_TRUE(dm.Tbl_Cari_Hareket_Cari.locate("ID", 1));
    dm.Tbl_Cari_Hareket.open();
    dm.Tbl_Cari_Hareket.append();
    EXPECT_EQ(dm.Tbl_Cari_Hareket.value("CARI_KART_ID").toInt(), 1);
    EXPECT_EQ(dm.Tbl_Cari_Hareket.value("TARIH").toDate(), QDate::currentDate());
    EXPECT_EQ(dm.Tbl_Cari_Hareket.value("ISLEM_YERI").toString(), "CH");
    dm.Tbl_Cari_Hareket.setValue("BORC_ALACAK", "A");
    dm.Tbl_Cari_Hareket.setValue("TUTAR", 30);
    dm.Tbl_Cari_Hareket.post();
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_ALACAK").toDouble(), 30)
        << "posting re-reads the ledger's account";

    // The quick-entry dataset fills the date and origin the same way but leaves the account NULL.
    dm.Tbl_Hizli_Cari_Hareket.open();
    dm.Tbl_Hizli_Cari_Hareket.append();
    EXPECT_EQ(dm.Tbl_Hizli_Cari_Hareket.value("CARI_KART_ID"), QVariant())
        << "quick entry picks the account later";
    EXPECT_EQ(dm.Tbl_Hizli_Cari_Hareket.value("TARIH").toDate(), QDate::currentDate());
    EXPECT_EQ(dm.Tbl_Hizli_Cari_Hareket.value("ISLEM_YERI").toString(), "CH");
}

// The result is hours and minutes packed as H.MM, not decimal hours: 150 minutes are 2 h 30 min,
// giving 2.30 rather than 2.5; 59 gives 0.59; 1 gives 0.01.
TEST(JobDuration, MinutesBecomeHoursAndMinutes) {
    const std::pair<int, double> cases[] = {{150, 2.30}, {90, 1.30},   {135, 2.15},
                                            {59, 0.59},  {600, 10.00}, {1, 0.01}};
    for (auto [minutes, hmm] : cases)
        EXPECT_DOUBLE_EQ(data::minutesAsHoursMinutes(minutes), hmm) << minutes;
}

// Job 1 runs from 08:00 to 10:30, so the database derives IS_SURE 150. refreshRow() then writes
// 2.30 into MIKTAR and leaves the row in Edit until post() stores it. Job 2 has no times, so its
// typed 7 stays and the row remains in Browse.
TEST_F(DataModuleTest, JobRowReadBackWritesTheDurationIntoQuantity) {
    {
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        test::exec(
            tr,
            "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, IS_BASLANGIC, IS_BITIS, MIKTAR) VALUES "
            "(1, 1, '10.03.2026', '2026-03-10 08:00', '2026-03-10 10:30', 7)");
        test::exec(tr,
                   "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, MIKTAR) VALUES (2, 1, "
                   "'11.03.2026', 7)");
        tr.commit();
    }
    dm.Tbl_Is_Karti_Cari.open();
    // Positioning the master on account 1 is what gives the detail its two jobs; both belong to
    // that account.
    dm.Tbl_Is_Karti_Cari.locate("ID", 1);
    dm.Tbl_Is_Karti.open();
    ASSERT_EQ(dm.Tbl_Is_Karti.rowCount(), 2);

    dm.Tbl_Is_Karti.refreshRow();
    EXPECT_EQ(dm.Tbl_Is_Karti.value("IS_SURE").toInt(), 150);
    EXPECT_DOUBLE_EQ(dm.Tbl_Is_Karti.value("MIKTAR").toDouble(), 2.30);
    EXPECT_EQ(dm.Tbl_Is_Karti.state(), db::DatasetState::Edit) << "written with the next post";
    dm.Tbl_Is_Karti.post();
    EXPECT_DOUBLE_EQ(dm.Tbl_Is_Karti.value("MIKTAR").toDouble(), 2.30);

    dm.Tbl_Is_Karti.next();
    dm.Tbl_Is_Karti.refreshRow();
    EXPECT_DOUBLE_EQ(dm.Tbl_Is_Karti.value("MIKTAR").toDouble(), 7)
        << "no duration: the typed quantity stays";
    EXPECT_EQ(dm.Tbl_Is_Karti.state(), db::DatasetState::Browse);
}

// EventInterest registers which open datasets belong to the screen on show, per event name. A
// committed insert from another connection must re-read those two and no other open dataset. The
// short settle after the wait gives any stray re-read time to show up in the spies.
TEST_F(DataModuleTest, CommittedChangesElsewhereRereadOnlyTheOpenScreensData) {
    for (db::Dataset* d : {&dm.Tbl_Cari_Hareket_Cari, &dm.Tbl_Cari_Hareket, &dm.Tbl_Cari_Kart,
                           &dm.Tbl_Cari_Grup_Liste, &dm.Tbl_Cari_Liste, &dm.Tbl_Hizli_Cari_Hareket})
        d->open();
    // Only the ledger is on screen.
    data::EventInterest ledger(dm, {{data::kAccountsChanged, {&dm.Tbl_Cari_Hareket_Cari}},
                                    {data::kMovementsChanged, {&dm.Tbl_Cari_Hareket}}});
    QSignalSpy ledgerAccount(&dm.Tbl_Cari_Hareket_Cari, &db::Dataset::reread);
    QSignalSpy ledgerMovements(&dm.Tbl_Cari_Hareket, &db::Dataset::reread);
    QSignalSpy card(&dm.Tbl_Cari_Kart, &db::Dataset::reread);
    QSignalSpy list(&dm.Tbl_Cari_Liste, &db::Dataset::reread);
    QSignalSpy quick(&dm.Tbl_Hizli_Cari_Hareket, &db::Dataset::reread);

    auto other = test::TestDatabases::connect(path);  // a second workstation
    db::Transaction tr(other.get());
    test::exec(tr,
               "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (1002, 1, "
               "'B', 50)");
    tr.commit();

    ASSERT_TRUE(
        test::waitUntil([&] { return ledgerAccount.count() > 0 && ledgerMovements.count() > 0; }));
    test::settle(200);
    EXPECT_EQ(card.count(), 0);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(quick.count(), 0);
    dm.Tbl_Cari_Hareket_Cari.locate("ID", 1);
    // The re-read master shows the seed's 100 plus the other workstation's 50.
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), 150);
}

// No EventInterest exists here, yet a group change must still reopen the group tree and the
// account list, both closed at the start. Tbl_Cari_Grup, also closed, must stay closed.
TEST_F(DataModuleTest, GroupEventReopensTheGroupTreeAndAccountListEvenWithNoScreen) {
    QSignalSpy groups(&dm.Tbl_Cari_Grup_Liste, &db::Dataset::reread);
    auto other = test::TestDatabases::connect(path);
    db::Transaction tr(other.get());
    test::exec(tr, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (77, -1, 'YENİ')");
    tr.commit();
    ASSERT_TRUE(test::waitUntil([&] { return dm.Tbl_Cari_Liste.isOpen(); }));
    EXPECT_TRUE(dm.Tbl_Cari_Grup_Liste.isOpen());
    EXPECT_FALSE(dm.Tbl_Cari_Grup.isOpen()) << "a closed dataset is not re-read";
    // The seeded account is in the template's only group, so the reopened list holds just that one
    // row.
    EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 1) << "accounts of the first group";
}

// The event arrives while a row is being typed; the re-read must not discard it, so after 150 ms
// the list is still in Edit with the typed title. Only after post() does exactly one deferred
// re-read run, and the posted title survives it.
TEST_F(DataModuleTest, GroupEventWaitsForTheAccountBeingTyped) {
    dm.Tbl_Cari_Grup_Liste.open();
    dm.Tbl_Cari_Liste.open();
    dm.Tbl_Cari_Liste.setValue("UNVANI", "YAZILIYOR");
    dm.handleDatabaseEvent("C_GRUP_DEGISTI");
    test::settle(150);
    EXPECT_TRUE(dm.Tbl_Cari_Liste.isOpen());
    EXPECT_EQ(dm.Tbl_Cari_Liste.state(), db::DatasetState::Edit);
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("UNVANI").toString(), "YAZILIYOR");
    QSignalSpy list(&dm.Tbl_Cari_Liste, &db::Dataset::reread);
    dm.Tbl_Cari_Liste.post();
    EXPECT_TRUE(test::waitUntil([&] { return list.count() == 1; }))
        << "the deferred re-read runs after the post";
    EXPECT_EQ(dm.Tbl_Cari_Liste.value("UNVANI").toString(), "YAZILIYOR");
}

// Case differences and a trailing space must not match the event name. Three exact events in a row
// must coalesce, so after a further settle the spy still counts one re-read.
TEST_F(DataModuleTest, EventNamesAreComparedExactly) {
    dm.Tbl_Cari_Kart.open();
    data::EventInterest cardOpen(dm, {{data::kAccountsChanged, {&dm.Tbl_Cari_Kart}}});
    QSignalSpy card(&dm.Tbl_Cari_Kart, &db::Dataset::reread);
    for (const char* name : {"carikartdegisti", "CariKartDegisti", "CARIKARTDEGISTI "})
        dm.handleDatabaseEvent(name);
    test::settle(200);
    EXPECT_EQ(card.count(), 0);
    for (int i = 0; i < 3; ++i) dm.handleDatabaseEvent("CARIKARTDEGISTI");
    EXPECT_TRUE(test::waitUntil([&] { return card.count() == 1; }));
    test::settle(200);
    EXPECT_EQ(card.count(), 1) << "a burst of events is one re-read";
}

// Tbl_Hafiza is an in-memory buffer, so this test needs no database and never connects. Values
// written longer than a column are cut: "BX" in the one-character BORC_ALACAK reads back as "B".
// Sorting uses Turkish order, giving Çek, Nakit, Şantiye.
TEST(ReportBuffer, HoldsCopiesAndSortsWhenAsked) {
    Frm_DataModule dm;
    auto& h = dm.Tbl_Hafiza;
    for (const char* text : {"Şantiye", "Çek", "Nakit"}) {
        const int row = h.append();
        h.setValue(row, "ACIKLAMA", text);
        h.setValue(row, "BORC_ALACAK", "BX");  // one character wide
    }
    EXPECT_EQ(h.value(0, "BORC_ALACAK").toString(), "B");
    h.setSortColumn("ACIKLAMA");
    EXPECT_EQ(h.value(0, "ACIKLAMA").toString(), "Çek");
    EXPECT_EQ(h.value(2, "ACIKLAMA").toString(), "Şantiye")
        << "Turkish order: Ç after C, Ş after S";
    h.clear();
    EXPECT_EQ(h.rowCount(), 0);
}

// The master is narrowed to account 1 and has an unsaved change to YETKILI when a movement of 40
// is posted. The re-read that the post starts must keep that edit and show the new total of 100 +
// 40 = 140, and the database row must hold 140 as well.
TEST_F(DataModuleTest, SavingAnAccountKeepsTheTotalsTheMovementsMade) {
    dm.Tbl_Cari_Hareket_Cari.setSelectSql("select * from CARI_KART where ID = 1");
    dm.Tbl_Cari_Hareket_Cari.open();
    dm.Tbl_Cari_Hareket.open();
    dm.Tbl_Cari_Hareket_Cari.setValue("YETKILI", "Ayşe Yıldız");  // the header is being edited
    dm.Tbl_Cari_Hareket.append();
    dm.Tbl_Cari_Hareket.setValue("BORC_ALACAK", "B");
    dm.Tbl_Cari_Hareket.setValue("TUTAR", 40);
    dm.Tbl_Cari_Hareket.post();  // re-reads the account, which saves its pending edit first
    EXPECT_EQ(dm.Tbl_Cari_Hareket_Cari.value("YETKILI").toString(), "Ayşe Yıldız");
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), 140);
    EXPECT_DOUBLE_EQ(
        test::scalar(dm.IBTransaction, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 1").toDouble(),
        140);
}

// After connectTo() another company, every dataset is closed, so nothing from the first company
// stays visible. Reopening the lists on the fresh OTHER company finds no accounts.
TEST_F(DataModuleTest, AnotherCompanyStartsWithNothingOfThePreviousOnShow) {
    dm.Tbl_Cari_Grup_Liste.open();
    dm.Tbl_Cari_Liste.open();
    ASSERT_EQ(dm.Tbl_Cari_Liste.rowCount(), 1);
    dm.connectTo(dbs.newCompany("OTHER"), "masterkey");
    for (db::Dataset* d : dm.datasets()) EXPECT_FALSE(d->isOpen()) << qPrintable(d->name());
    dm.Tbl_Cari_Grup_Liste.open();
    dm.Tbl_Cari_Liste.open();
    EXPECT_EQ(dm.Tbl_Cari_Liste.rowCount(), 0);
}
