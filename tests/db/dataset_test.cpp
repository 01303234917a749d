/*
 * Exercises db::Dataset on a fresh company database: opening a select, then editing, inserting and
 * deleting rows through a modify description with a key and a generator. A detail dataset is
 * linked to a master so that its parameter follows the master's current row. The fixture links
 * movements to accounts by ID and has the master re-read after detail posts. Other tests cover
 * filters, sorting, row and full re-reads merged into a DatasetModel without resets, deferred
 * refresh requests, per-cell edit rules, and errors that name bad values, statements and
 * parameters.
 */
#include "db/Dataset.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "EventLoop.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "db/DatasetModel.h"
#include "db/DbError.h"

using namespace ortelan;
using db::Dataset;
using db::DatasetState;

namespace {
const QStringList kAccountColumns{"ID",           "CARI_KODU",     "UNVANI",
                                  "TOPLAM_BORC",  "TOPLAM_ALACAK", "BAKIYE_DURUM",
                                  "CARI_GRUP_ID", "NOTLAR"};
const QStringList kMovementColumns{"ID",           "CARI_KART_ID", "TARIH", "ACIKLAMA",
                                   "EVRAK_TIPI",   "BORC_ALACAK",  "TUTAR", "BORC_TUTAR",
                                   "ALACAK_TUTAR", "NOTLAR"};
}  // namespace

class DatasetTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr{database.get()};
    Dataset accounts{"Tbl_Cari", &tr};
    Dataset movements{"Tbl_Hareket", &tr};

    void SetUp() override {
        // Extra accounts built from TANIMLAR, with codes beginning with C. The "id < 10" select
        // leaves them out and their titles do not begin with ş, so most tests see just accounts 1
        // to 3.
        test::exec(tr,
                   "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) "
                   "SELECT 10 + ID, 'C' || ID, 'HESAP ' || ID, 1 FROM TANIMLAR");
        for (int id : {1, 2, 3})
            test::exec(
                tr,
                QString(
                    "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (%1, 'K%1', 'ŞİRKET %1')")
                    .arg(id));
        // Four debit movements of 10: i % 2 + 1 puts 100 and 102 on account 1 and 101 and 103 on
        // account 2. Accounts 1 and 2 each start at 20 debit, and account 3 has no movements.
        for (int i = 0; i < 4; ++i)
            test::exec(tr,
                       QString("INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) "
                               "VALUES (%1, %2, 'B', 10)")
                           .arg(100 + i)
                           .arg(i % 2 + 1));
        accounts.setSelectSql("select * from CARI_KART where id < 10 order by id");
        accounts.setModify({"CARI_KART", kAccountColumns, {}, "ID", "GEN_CARI_KART_ID"});
        movements.setSelectSql("select * from CARI_HAREKET where cari_kart_id=:id order by id");
        movements.setModify({"CARI_HAREKET", kMovementColumns, {}, "ID", "GEN_CARI_HAREKET_ID"});
        // The :id parameter of movements follows the current ID in accounts, and with
        // refreshesMaster a post in movements re-reads the account row, so the account's totals
        // show without a full re-read.
        movements.setMaster(&accounts, "ID", /*refreshesMaster=*/true);
    }
};

TEST_F(DatasetTest, NewRowGetsItsGeneratorKeyAndDerivedValuesAfterPost) {
    accounts.open();
    movements.open();
    ASSERT_EQ(movements.rowCount(), 2);
    int defaultsRan = 0;
    movements.setInsertDefaults([&](Dataset& d) {
        ++defaultsRan;
        // Column names match regardless of case, as the lower-case name here shows.
        d.setValue("cari_kart_id", accounts.value("ID"));
    });
    movements.append();
    EXPECT_EQ(movements.state(), DatasetState::Insert);
    EXPECT_EQ(defaultsRan, 1);
    EXPECT_GT(movements.value("ID").toInt(), 0) << "key fetched before anything is typed";
    movements.setValue("BORC_ALACAK", "A");
    movements.setValue("TUTAR", 25.5);
    movements.setValue("ACIKLAMA", "Çek tahsilatı ĞÜŞİÖÇ ğüşıöç");
    movements.post();
    EXPECT_EQ(movements.state(), DatasetState::Browse);
    // With BORC_ALACAK "A", the posted row comes back with ALACAK_TUTAR filled from TUTAR.
    EXPECT_DOUBLE_EQ(movements.value("ALACAK_TUTAR").toDouble(), 25.5);
    EXPECT_EQ(movements.value("aciklama").toString(), "Çek tahsilatı ĞÜŞİÖÇ ğüşıöç");
    // "refreshes master": the account's totals followed without anyone asking.
    EXPECT_DOUBLE_EQ(accounts.value("TOPLAM_ALACAK").toDouble(), 25.5);
    EXPECT_EQ(accounts.value("BAKIYE_DURUM").toString(), "A");  // 20 debit, 25.5 credit
}

TEST_F(DatasetTest, DetailFollowsTheMasterAndWaitsWhenAsked) {
    accounts.open();
    movements.open();
    EXPECT_EQ(movements.param("ID").toInt(), 1);
    accounts.next();
    EXPECT_EQ(movements.param("ID").toInt(), 2);
    EXPECT_EQ(movements.rowCount(), 2);
    accounts.next();
    EXPECT_EQ(movements.rowCount(), 0);

    // Re-linking with waitsForMaster makes the detail re-read only once the master stops moving.
    // Three quick moves give no re-read at first, then exactly one, for account 1.
    movements.setMaster(&accounts, "ID", false, /*waitsForMaster=*/true);
    QSignalSpy rereads(&movements, &Dataset::rowsInserted);
    accounts.first();
    accounts.next();
    accounts.first();
    EXPECT_EQ(rereads.count(), 0) << "not while the master is moving";
    EXPECT_TRUE(test::waitUntil([&] { return rereads.count() == 1; }));
    // Waiting a further 300 ms shows that no second re-read follows.
    test::settle(300);
    EXPECT_EQ(rereads.count(), 1);
    EXPECT_EQ(movements.param("ID").toInt(), 1);
    EXPECT_EQ(movements.rowCount(), 2);
}

TEST_F(DatasetTest, FailedPostKeepsWhatTheUserTyped) {
    accounts.open();
    movements.open();
    movements.append();
    movements.setValue("CARI_KART_ID", 1);
    // The database refuses this value for EVRAK_TIPI. The post throws, and the row stays in Insert
    // with the typed text, so it can be corrected and posted.
    movements.setValue("EVRAK_TIPI", "BU METİN YİRMİ KARAKTERDEN UZUN");
    EXPECT_THROW(movements.post(), db::DbError);
    EXPECT_EQ(movements.state(), DatasetState::Insert);
    EXPECT_EQ(movements.value("EVRAK_TIPI").toString(), "BU METİN YİRMİ KARAKTERDEN UZUN");
    movements.setValue("EVRAK_TIPI", "NAKİT");
    movements.post();
    // Account 1's two movements plus the new one.
    EXPECT_EQ(movements.rowCount(), 3);

    // A value that does not fit the column's type is refused by name; the row keeps its value.
    try {
        movements.setValue("TUTAR", "on iki");
        ADD_FAILURE() << "text in a number column";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("TUTAR")) << qPrintable(e.message());
    }
    // The new row has no TUTAR, and the refused text did not replace that null.
    EXPECT_EQ(movements.value("TUTAR"), QVariant());
    movements.setValue("TARIH", "");  // an emptied date cell is no value
    EXPECT_TRUE(movements.value("TARIH").isNull());
    movements.cancel();

    // Editing and cancelling restores the read values.
    movements.setValue("TUTAR", 99);
    movements.cancel();
    EXPECT_EQ(movements.value("TUTAR"), QVariant());
}

TEST_F(DatasetTest, UpdateAndDeleteUseTheOldKey) {
    accounts.open();
    movements.open();
    // Row 100 goes from 10 to 40, and through the master re-read account 1's debit becomes 40 + 10
    // = 50.
    movements.setValue("TUTAR", 40);
    movements.post();
    EXPECT_DOUBLE_EQ(movements.value("BORC_TUTAR").toDouble(), 40);
    EXPECT_DOUBLE_EQ(accounts.value("TOPLAM_BORC").toDouble(), 50);
    // Each remove deletes the current row, so two calls take both of account 1's movements; the
    // totals fall to 0 and BAKIYE_DURUM becomes "K".
    movements.remove();
    movements.remove();
    EXPECT_TRUE(movements.isEmpty());
    EXPECT_DOUBLE_EQ(accounts.value("TOPLAM_BORC").toDouble(), 0);
    EXPECT_EQ(accounts.value("BAKIYE_DURUM").toString(), "K");
    // The direct count confirms that the deletes reached the table, not just the dataset.
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(*) FROM CARI_HAREKET WHERE CARI_KART_ID = 1").toInt(),
              0);
}

TEST_F(DatasetTest, DuplicateResultNamesAreNumberedAndLookupIgnoresCase) {
    Dataset joined("Tbl_Join", &tr);
    joined.setSelectSql(
        "select h.aciklama, k.unvani as aciklama, h.id, k.id from cari_hareket h "
        "join cari_kart k on k.id = h.cari_kart_id order by h.id");
    joined.open();
    // A repeated result name gets a number appended: the second ACIKLAMA becomes ACIKLAMA1 and the
    // second ID becomes ID1.
    EXPECT_EQ(joined.fields().names(), (QStringList{"ACIKLAMA", "ACIKLAMA1", "ID", "ID1"}));
    EXPECT_EQ(joined.value("aciklama1").toString(), "ŞİRKET 1");
    EXPECT_EQ(joined.value("Id1").toInt(), 1);
    // An unknown column name throws instead of returning an empty value.
    EXPECT_THROW(joined.value("YOK"), db::DbError);
    EXPECT_THROW(joined.edit(), db::DbError) << "a dataset without a table is read-only";
}

TEST_F(DatasetTest, FilterAndSortAreWhatWalkersSee) {
    accounts.setSelectSql("select * from CARI_KART order by id");
    accounts.open();
    // A lower-case "ş" with BeginsWith must match the titles starting "ŞİRKET", and the C accounts
    // must drop out.
    accounts.setFilter(
        {db::RowFilter::Join::All, {{"UNVANI", db::FilterOp::BeginsWith, "ş", {}}}, {}});
    QStringList walked;
    // first() and next() return false once no visible row is left, which ends the walk.
    for (bool ok = accounts.first(); ok; ok = accounts.next())
        walked << accounts.value("CARI_KODU").toString();
    EXPECT_EQ(walked, (QStringList{"K1", "K2", "K3"}));
    // Sorting by ID descending puts K3 at row 0 and K2 at row 1, still within the filter.
    accounts.setSort({{"ID", Qt::DescendingOrder}});
    EXPECT_EQ(accounts.value(0, accounts.fields().indexOf("CARI_KODU")).toString(), "K3");
    EXPECT_TRUE(accounts.locate("CARI_KODU", "K2"));
    EXPECT_EQ(accounts.currentRow(), 1);
    EXPECT_FALSE(accounts.locate("CARI_KODU", "C1")) << "filtered out";
}

TEST_F(DatasetTest, RowRereadKeepsPositionAndDropsVanishedRows) {
    accounts.open();
    accounts.next();
    test::exec(tr, "UPDATE CARI_KART SET UNVANI = 'DEĞİŞTİ' WHERE ID = 2");
    int hookRuns = 0;
    accounts.setAfterRowRefresh([&](Dataset&) { ++hookRuns; });
    // refreshRow re-reads only the current row, account 2, within tr, so the uncommitted update
    // shows, and it runs the after-row-refresh hook once.
    accounts.refreshRow();
    EXPECT_EQ(accounts.value("UNVANI").toString(), "DEĞİŞTİ");
    EXPECT_EQ(hookRuns, 1);

    // The account's movements are deleted before the account itself; the row re-read then finds
    // nothing and drops the row, leaving 2.
    test::exec(tr, "DELETE FROM CARI_HAREKET WHERE CARI_KART_ID = 2");
    test::exec(tr, "DELETE FROM CARI_KART WHERE ID = 2");
    accounts.refreshRow();
    EXPECT_EQ(accounts.rowCount(), 2);

    accounts.last();
    accounts.refresh();
    EXPECT_EQ(accounts.value("ID").toInt(), 3) << "full re-read keeps the current row by key";
}

TEST_F(DatasetTest, ModelFollowsInsertsEditsAndDeletes) {
    accounts.open();
    movements.open();
    db::DatasetModel model(&movements);
    // Every column is offered as editable here; the dataset still refuses columns outside the
    // modify list, as YIL shows below.
    model.setEditableColumns([](int) { return true; });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 2);
    const int tutar = movements.fields().indexOf("TUTAR");
    const int borc = movements.fields().indexOf("BORC_TUTAR");
    // Setting the cell posts it at once, so row 1's BORC_TUTAR is read back already derived.
    EXPECT_TRUE(model.setData(model.index(1, tutar), 12.5, Qt::EditRole));
    EXPECT_DOUBLE_EQ(model.data(model.index(1, borc), Qt::DisplayRole).toDouble(), 12.5)
        << "auto-post shows the derived value at once";
    EXPECT_FALSE(
        model.flags(model.index(0, movements.fields().indexOf("YIL"))).testFlag(Qt::ItemIsEditable))
        << "columns outside the modify list are read-only";
    // An appended row shows in the model until cancel takes it away.
    movements.append();
    EXPECT_EQ(model.rowCount(), 3);
    movements.cancel();
    EXPECT_EQ(model.rowCount(), 2);
    // Moving the master re-reads the detail: account 2 has two movements and account 3 has none.
    accounts.next();
    EXPECT_EQ(model.rowCount(), 2);
    accounts.next();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetTest, BadSelectRaisesAndLeavesTheDatasetClosed) {
    Dataset broken("Tbl_Broken", &tr);
    broken.setSelectSql("select * from YOK_BOYLE_TABLO");
    EXPECT_THROW(broken.open(), db::DbError);
    EXPECT_FALSE(broken.isOpen());
}

TEST_F(DatasetTest, PostThatDropsTheEditedRowStillLandsOnTheRightRow) {
    accounts.open();  // accounts 1, 2, 3 (id < 10)
    accounts.next();
    accounts.setValue("ID", 50);  // no longer matches "id < 10": posting drops it
    // Moving posts the changed ID, and the re-read drops that row. The dataset must end on account
    // 3, which is now row 1 of 2.
    accounts.last();
    EXPECT_EQ(accounts.rowCount(), 2);
    EXPECT_EQ(accounts.currentRow(), 1);
    EXPECT_EQ(accounts.value("ID").toInt(), 3);
}

TEST_F(DatasetTest, MasterStaysWhileItsDetailCannotSave) {
    accounts.open();
    movements.open();
    movements.setValue("EVRAK_TIPI", "BU METİN YİRMİ KARAKTERDEN UZUN");
    // Moving the master first posts the pending detail edit. When that post throws, the master
    // stays on account 1 and the detail keeps its edit.
    EXPECT_THROW(accounts.next(), db::DbError);
    EXPECT_EQ(accounts.value("ID").toInt(), 1) << "the master did not move";
    EXPECT_EQ(movements.param("ID").toInt(), 1);
    EXPECT_EQ(movements.state(), DatasetState::Edit);
    movements.cancel();
    accounts.next();
    EXPECT_EQ(movements.param("ID").toInt(), 2);
}

TEST_F(DatasetTest, FullRereadKeepsTheMasterRowWithoutPassingTheFirst) {
    accounts.open();
    accounts.last();
    movements.open();
    QSignalSpy detailRereads(&movements, &Dataset::rowsRemoved);
    QSignalSpy moves(&accounts, &Dataset::currentChanged);
    // A full re-read that passed through the first row on its way back would emit currentChanged
    // and re-read the detail, so both spies must stay at zero.
    accounts.refresh();
    EXPECT_EQ(accounts.value("ID").toInt(), 3);
    EXPECT_EQ(moves.count(), 0) << "the current row did not move";
    EXPECT_EQ(detailRereads.count(), 0) << "the detail's master row did not change";
}

TEST_F(DatasetTest, AnotherCommitMergesIntoTheModelWithoutAReset) {
    // Ordered by code, the new "A0" account lands at row 0 and shifts every row below it, and the
    // persistent index must follow that shift.
    accounts.setSelectSql("select * from CARI_KART order by cari_kodu");
    accounts.open();
    db::DatasetModel model(&accounts);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(accounts.locate("CARI_KODU", "K2"));
    const QPersistentModelIndex k2 = model.index(accounts.currentRow(), 1);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const int before = accounts.rowCount();

    test::exec(tr, "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (4, 'A0', 'EN BAŞA')");
    test::exec(tr, "DELETE FROM CARI_KART WHERE ID = 3");
    test::exec(tr, "UPDATE CARI_KART SET UNVANI = 'YENİ AD' WHERE ID = 2");
    // One insert, one delete and one change must arrive as row signals; the row count is unchanged
    // because one row came and one went.
    accounts.refresh();

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(accounts.rowCount(), before);
    EXPECT_EQ(accounts.value("CARI_KODU").toString(), "K2") << "current row kept by key";
    ASSERT_TRUE(k2.isValid());
    EXPECT_EQ(k2.row(), accounts.currentRow()) << "persistent index moved with its row";
    EXPECT_EQ(k2.data().toString(), "K2");
    EXPECT_EQ(accounts.value("UNVANI").toString(), "YENİ AD");

    // Nothing changed: a re-read signals nothing at all.
    changed.clear();
    inserted.clear();
    accounts.refresh();
    EXPECT_EQ(changed.count() + inserted.count(), 0);
}

TEST_F(DatasetTest, TabbingThroughCellsSendsNothingAndRulesMakeCellsReadOnly) {
    // Only these four columns are written on update, so the totals are read-only in the model.
    accounts.setModify(
        {"CARI_KART", {"ID", "CARI_KODU", "UNVANI", "NOTLAR"}, {}, "ID", "GEN_CARI_KART_ID"});
    accounts.open();
    QSignalSpy states(&accounts, &Dataset::stateChanged);
    // Writing back the same value, or empty text over a null, is no change: the dataset stays in
    // Browse and sends no state change.
    accounts.setValue("UNVANI", accounts.value("UNVANI"));
    accounts.setValue("NOTLAR", "");  // empty text over no value
    EXPECT_EQ(accounts.state(), DatasetState::Browse);
    EXPECT_EQ(states.count(), 0);

    db::DatasetModel model(&accounts);
    model.setEditableColumns([](int) { return true; });
    const auto editable = [&](int row, const char* column) {
        return model.flags(model.index(row, accounts.fields().indexOf(column)))
            .testFlag(Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editable(0, "UNVANI"));
    EXPECT_FALSE(editable(0, "TOPLAM_BORC")) << "totals the update leaves out cannot be typed into";
    EXPECT_FALSE(editable(0, "ID")) << "the key";
    // The rule gets each row's CARI_KODU and locks the whole row when it is K2, so setData on row
    // 1 is refused and the old title stays.
    accounts.setRowEditable("CARI_KODU",
                            [](const QVariant& code) { return code.toString() != "K2"; });
    EXPECT_TRUE(editable(0, "UNVANI"));
    EXPECT_FALSE(editable(1, "UNVANI")) << "a locked row";
    EXPECT_FALSE(
        model.setData(model.index(1, accounts.fields().indexOf("UNVANI")), "X", Qt::EditRole));
    EXPECT_EQ(accounts.value(1, accounts.fields().indexOf("UNVANI")).toString(), "ŞİRKET 2");
}

TEST_F(DatasetTest, RereadWaitsForTheEditNearbyAndRunsAfterIt) {
    accounts.open();
    movements.open();
    QSignalSpy accountRereads(&accounts, &Dataset::reread);
    movements.append();  // a pending row in the detail
    movements.setValue("CARI_KART_ID", 1);
    movements.setValue("TUTAR", 7);
    // Both requests come while the detail holds an unposted row; the re-reads wait for that row
    // rather than discarding it.
    accounts.requestRefresh();
    movements.requestRefresh();
    test::settle(150);
    EXPECT_EQ(accountRereads.count(), 0) << "deferred, not dropped";
    EXPECT_EQ(movements.state(), DatasetState::Insert) << "the detail's pending row is untouched";
    EXPECT_DOUBLE_EQ(movements.value("TUTAR").toDouble(), 7);

    movements.setValue("BORC_ALACAK", "B");
    // Posting ends the wait: the pending re-reads then run once, and the detail shows its three
    // rows.
    movements.post();
    EXPECT_TRUE(test::waitUntil([&] { return accountRereads.count() == 1; }));
    EXPECT_FALSE(accounts.isRefreshPending());
    EXPECT_FALSE(movements.isRefreshPending());
    EXPECT_EQ(movements.rowCount(), 3);
}

TEST_F(DatasetTest, PostThatChangesTheLinkValueRereadsTheDetail) {
    // Reversed link, as in quick entry: the movement is the master, its account the detail.
    Dataset quick("Tbl_Hizli", &tr);
    // The movements select has no parameter, and the account dataset's :cari_kart_id follows the
    // current movement's CARI_KART_ID.
    quick.setSelectSql("select * from CARI_HAREKET order by id");
    quick.setModify({"CARI_HAREKET", kMovementColumns, {}, "ID", "GEN_CARI_HAREKET_ID"});
    Dataset account("Tbl_Hesap", &tr);
    account.setSelectSql("select * from CARI_KART where id = :cari_kart_id");
    account.setMaster(&quick, "CARI_KART_ID");
    quick.open();
    account.open();
    ASSERT_EQ(account.value("CARI_KODU").toString(), "K1");
    // Movement 100 belongs to account 1. Changing its link field alone does not move the detail;
    // only the post does.
    quick.setValue("CARI_KART_ID", 2);
    EXPECT_EQ(account.value("CARI_KODU").toString(), "K1") << "not before the post";
    quick.post();
    EXPECT_EQ(account.param("CARI_KART_ID").toInt(), 2);
    EXPECT_EQ(account.value("CARI_KODU").toString(), "K2");
}

TEST_F(DatasetTest, StatementAndParameterMistakesAreNamed) {
    Dataset byCode("Tbl_Kod", &tr);
    byCode.setSelectSql("select * from CARI_KART where cari_kodu = :kod");
    try {
        // The message must name the unset parameter in upper case, though the statement writes it
        // :kod.
        byCode.open();
        ADD_FAILURE() << "opened with an unset parameter";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("KOD")) << qPrintable(e.message());
    }
    EXPECT_FALSE(byCode.isOpen());
    // Parameter names also match regardless of case.
    byCode.setParam("kod", "K3");
    byCode.open();
    EXPECT_EQ(byCode.value("ID").toInt(), 3);

    // A '?' beside named parameters leaves a count the names cannot fill.
    Dataset mixed("Tbl_Karisik", &tr);
    mixed.setSelectSql("select * from CARI_KART where cari_kodu = :kod or unvani = ?");
    mixed.setParam("kod", "K3");
    EXPECT_THROW(mixed.open(), db::DbError);
}

TEST_F(DatasetTest, DestroyedMasterLeavesTheDetailStandingAlone) {
    auto master = std::make_unique<Dataset>("Tbl_Gecici", &tr);
    master->setSelectSql("select * from CARI_KART where id < 10 order by id");
    movements.setMaster(master.get(), "ID");
    master->open();
    movements.open();
    ASSERT_EQ(movements.rowCount(), 2);
    // Destroying the master clears the detail's link to it.
    master.reset();
    EXPECT_EQ(movements.master(), nullptr);
    movements.refresh();
    EXPECT_EQ(movements.rowCount(), 2) << "keeps the last link value";
    movements.setValue("TUTAR", 3);
    movements.post();  // refreshing a master that is gone must not touch freed memory
}
