// A re-read after other workstations' commits brings exactly what a fresh read would, in
// the same order, while views see only the rows that changed, came or went.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"

using namespace ortelan;
using db::Dataset;

namespace {
// Ordered by date and then ID, so rows sharing a date still have one fixed order to compare
// against a fresh read.
const QString kLedger = "select * from CARI_HAREKET where cari_kart_id = :id order by tarih, id";
}

class ChangedRowsTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    // Both connections open the same company file: writes go through other and are committed,
    // while movements reads through tr on database.
    QString path = dbs.newCompany();
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(path);
    std::unique_ptr<db::Database> otherDatabase =
        test::TestDatabases::connect(path);  // another workstation
    db::Transaction tr{database.get()};
    db::Transaction other{otherDatabase.get()};
    Dataset movements{"Tbl_Hareket", &tr};

    void SetUp() override {
        for (int id : {1, 2})
            test::exec(
                other,
                QString("INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (%1, 'K%1', 'HESAP')")
                    .arg(id));
        // Forty movements: every fourth one (4, 8, …, 40) belongs to account 2 and the rest to
        // account 1, with dates spread over nine days by i % 9, so many rows share a date.
        for (int i = 1; i <= 40; ++i)
            test::exec(
                other,
                QString(
                    "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA, TUTAR) VALUES "
                    "(%1, %2, DATE '2026-01-01' + %3, 'H%1', %1)")
                    .arg(i)
                    .arg(i % 4 == 0 ? 2 : 1)
                    .arg(i % 9));
        // Moves the generator past the hand-written IDs 1 to 40, so keys the dataset fetches
        // cannot collide with them.
        test::exec(other, "SET GENERATOR GEN_CARI_HAREKET_ID TO 100");
        other.commit();
        movements.setSelectSql(kLedger);
        movements.setParam("ID", 1);
        movements.setModify({"CARI_HAREKET",
                             {"ID", "CARI_KART_ID", "TARIH", "ACIKLAMA", "TUTAR"},
                             {},
                             "ID",
                             "GEN_CARI_HAREKET_ID"});
    }

    // The rows as a fresh read of the same select gives them, in its order.
    QStringList freshRead() {
        // A transaction of its own, separate from tr, gives the reference read.
        db::Transaction reader(database.get());
        Dataset fresh("Tbl_Taze", &reader);
        fresh.setSelectSql(kLedger);
        fresh.setParam("ID", 1);
        fresh.open();
        return rowsOf(fresh);
    }
    static QStringList rowsOf(const Dataset& d) {
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < d.columnCount(); ++c) values << d.value(r, c).toString();
            // One string per row, with the column values joined by '|', so two reads compare as
            // plain string lists.
            out << values.join(u'|');
        }
        return out;
    }
};

TEST_F(ChangedRowsTest, RandomCommitsElsewhereEndInWhatAFreshReadGives) {
    movements.open();
    db::DatasetModel model(&movements);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A fixed seed makes the 30 rounds of changes the same on every run.
    QRandomGenerator random(18);
    int nextId = 1000;
    for (int round = 0; round < 30; ++round) {
        // One to three changes per round, because bounded's upper bound is exclusive; ids run from
        // 1 to 40, and an id already deleted or moved simply matches no row.
        for (int change = int(random.bounded(1, 4)); change > 0; --change) {
            const int id = int(random.bounded(1, 41));
            switch (random.bounded(5)) {
                case 0:
                    test::exec(
                        other,
                        QString("UPDATE CARI_HAREKET SET ACIKLAMA = 'değişti %1' WHERE ID = %2")
                            .arg(round)
                            .arg(id));
                    break;
                case 1:  // moves it within the select's order
                    // round % 5 - 2 shifts the date by -2 to +2 days; in round 9, for example, 9 %
                    // 5 - 2 moves it forward 2 days.
                    test::exec(other,
                               QString("UPDATE CARI_HAREKET SET TARIH = TARIH + %1 WHERE ID = %2")
                                   .arg(round % 5 - 2)
                                   .arg(id));
                    break;
                case 2:
                    // New rows take IDs from 1000 up, clear of the fixture's 1 to 40, and always
                    // fall within account 1's select.
                    test::exec(
                        other,
                        QString(
                            "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, ACIKLAMA) VALUES "
                            "(%1, 1, DATE '2026-01-03', 'yeni')")
                            .arg(nextId++));
                    break;
                case 3:
                    test::exec(other, QString("DELETE FROM CARI_HAREKET WHERE ID = %1").arg(id));
                    break;
                case 4:  // leaves the select, or comes into it
                    // 3 - CARI_KART_ID swaps accounts 1 and 2, so the row leaves account 1's
                    // select or enters it.
                    test::exec(
                        other,
                        QString(
                            "UPDATE CARI_HAREKET SET CARI_KART_ID = 3 - CARI_KART_ID WHERE ID = %1")
                            .arg(id));
                    break;
            }
        }
        other.commit();
        movements.refresh();
        // ASSERT stops the loop at the first round that differs and names that round.
        ASSERT_EQ(rowsOf(movements), freshRead()) << "round " << round;
    }
    // Every round must merge through row signals, which the model tester checks; not one model
    // reset is allowed.
    EXPECT_EQ(resets.count(), 0);
}

// A workstation that began before the rows were read and commits after: its change is
// newer than the read although its transaction number is older.
TEST_F(ChangedRowsTest, ATransactionBegunBeforeTheReadAndCommittedAfterIsSeen) {
    // The update stays uncommitted in other while movements opens, so the read still shows the old
    // text.
    test::exec(other, "UPDATE CARI_HAREKET SET ACIKLAMA = 'uzun süren' WHERE ID = 1");
    movements.open();
    ASSERT_TRUE(movements.locate("ID", 1));
    EXPECT_EQ(movements.value("ACIKLAMA").toString(), "H1");
    other.commit();
    movements.refresh();
    EXPECT_EQ(rowsOf(movements), freshRead());
}

// Work undone on this side takes its rows back to versions older than the read.
TEST_F(ChangedRowsTest, RowsOfUndoneWorkComeBack) {
    movements.open();
    const QStringList before = rowsOf(movements);
    // Posts an edit to the first row and then a new row for account 1, both in tr and both
    // uncommitted.
    movements.setValue("ACIKLAMA", "geri alınacak");
    movements.post();
    movements.append();
    movements.setValue("CARI_KART_ID", 1);
    movements.post();
    movements.setCurrentRow(3);
    const QVariant id = movements.value("ID"), amount = movements.value("TUTAR");
    {
        // The edit of row 3 is posted inside the savepoint; leaving the block without releasing it
        // is expected to undo that post, as the check after the refresh asserts.
        db::Savepoint undone(tr);
        movements.setValue("TUTAR", 999);
        movements.post();
    }
    movements.refresh();
    ASSERT_TRUE(movements.locate("ID", id));
    EXPECT_EQ(movements.value("TUTAR"), amount) << "the savepoint's change is gone";
    // Rolling back tr also undoes the earlier edit and insert, so a refresh must give back exactly
    // the rows read at the start.
    tr.rollback();
    movements.refresh();
    EXPECT_EQ(rowsOf(movements), before);
}
