// Rows as datasets hold them: every column type packed and read back, a row too large for
// 16-bit ends, thousands of rows across blocks and re-reads, notes read only when asked.

#include <gtest/gtest.h>

#include <QDateTime>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/Dataset.h"
#include "db/DbError.h"

using namespace ortelan;
using db::Dataset;

namespace {

struct Column {
    const char* name;
    QVariant expected;  // invalid: NULL
};

}  // namespace

class RowStorageTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr{database.get()};
};

TEST_F(RowStorageTest, EveryTypeReadsBackAndOneValueIsReplacedWithoutTouchingTheOthers) {
    db::Query q(&tr);
    q.setSql(
        "select cast(null as integer) n_int, 42 i, cast(-7 as smallint) s, cast(9000000000 as "
        "bigint) b, "
        "cast(-12.5 as double precision) d, cast(1234.56 as numeric(15,2)) m, date '2026-02-28' "
        "dt, "
        "time '13:45:10' tm, timestamp '2026-02-28 13:45:10' ts, true bo, cast('AB ' as char(5)) "
        "ch, "
        "cast('' as varchar(10)) empty_text, cast(null as varchar(10)) null_text, "
        "cast('Işık İnşaat' as varchar(20)) tr, cast('çok satırlı\nnot' as blob sub_type text) "
        "memo, "
        "cast(null as blob sub_type text) null_memo, cast(null as date) null_date from "
        "rdb$database");
    q.execute();
    ASSERT_TRUE(q.next());
    const Column columns[] = {
        {"N_INT", {}},
        {"I", 42},
        {"S", -7},
        {"B", qint64(9000000000)},
        {"D", -12.5},
        {"M", 1234.56},
        {"DT", QDate(2026, 2, 28)},
        {"TM", QTime(13, 45, 10)},
        {"TS", QDateTime(QDate(2026, 2, 28), QTime(13, 45, 10))},
        {"BO", true},
        {"CH", "AB"},  // CHAR loses its padding
        {"EMPTY_TEXT", ""},
        {"NULL_TEXT", {}},
        {"TR", "Işık İnşaat"},
        {"MEMO", "çok satırlı\nnot"},
        {"NULL_MEMO", {}},
        {"NULL_DATE", {}},
    };
    const db::Fields& fields = q.fields();
    const db::PackedRow row = q.row();
    for (const Column& c : columns) {
        const int i = fields.require(c.name);
        EXPECT_EQ(row.isNull(i), !c.expected.isValid()) << c.name;
        if (c.expected.isValid()) {
            EXPECT_EQ(row.value(fields, i), c.expected) << c.name;
        }
    }
    EXPECT_FALSE(row.isNull(fields.require("EMPTY_TEXT"))) << "an empty text is not NULL";

    // Replacing a value, NULL or not, of every column in turn leaves the rest alone.
    for (const Column& target : columns) {
        const int t = fields.require(target.name);
        for (const QVariant& replacement :
             {QVariant(), row.isNull(t) ? QVariant() : row.value(fields, t)}) {
            const db::PackedRow changed = row.with(fields, t, replacement);
            for (const Column& c : columns) {
                const int i = fields.require(c.name);
                if (i == t) {
                    EXPECT_EQ(changed.value(fields, i), replacement) << c.name;
                } else {
                    EXPECT_EQ(changed.isNull(i), row.isNull(i))
                        << target.name << " changed " << c.name;
                    EXPECT_EQ(changed.raw(i), row.raw(i)) << target.name << " changed " << c.name;
                }
            }
        }
    }
    EXPECT_THROW(row.with(fields, fields.require("DT"), "31.02.2026"), db::DbError);
}

// More than 65,535 bytes of text in one row: the ends of its values no longer fit in 16 bits.
TEST_F(RowStorageTest, ARowWithMoreTextThanSixteenBitsAddressReadsBack) {
    db::Query q(&tr);
    q.setSql(
        "select cast('baş' as varchar(10)) a, cast(rpad('x', 32000, 'ş') as blob sub_type text) || "
        "rpad('y', 32000, 'ğ') || rpad('z', 6000, 'ü') big, cast('son' as varchar(10)) c, 5 n from "
        "rdb$database");
    q.execute();
    ASSERT_TRUE(q.next());
    const db::Fields& fields = q.fields();
    const db::PackedRow row = q.row();
    const QString big = row.value(fields, 1).toString();
    ASSERT_EQ(big.size(), 70000);
    EXPECT_EQ(big.mid(31998, 4), "şşyğ");
    EXPECT_TRUE(big.endsWith("üüü"));
    EXPECT_EQ(row.value(fields, 0).toString(), "baş");
    EXPECT_EQ(row.value(fields, 2).toString(), "son");
    EXPECT_EQ(row.value(fields, 3).toInt(), 5);

    const db::PackedRow small = row.with(fields, 1, "kısa");
    EXPECT_EQ(small.value(fields, 1).toString(), "kısa");
    EXPECT_EQ(small.value(fields, 2).toString(), "son");
    EXPECT_LT(small.bytes().size(), 100);
    const db::PackedRow wideAgain = small.with(fields, 0, big);
    EXPECT_EQ(wideAgain.value(fields, 0).toString(), big);
    EXPECT_EQ(wideAgain.value(fields, 2).toString(), "son");
}

// 40,000 rows of growing text fill small blocks and then 2 MB ones; re-reads pack them
// again into the blocks of the read before, and what changed between comes along.
TEST_F(RowStorageTest, ThousandsOfRowsSurviveBlocksAndReReads) {
    const QString thousand =
        "with recursive n as (select 0 i from rdb$database union all select i + 1 from n where i < "
        "199) ";
    Dataset rows("Tbl_Cok", &tr);
    rows.setSelectSql(thousand +
                      "select a.i * 200 + b.i k, lpad('', mod(a.i * 200 + b.i, 300), 'ğ') t, "
                      "iif(mod(b.i, 7) = 0, null, a.i) v from n a cross join n b order by 1");
    rows.setModify({{}, {}, {}, "K", {}});
    rows.open();
    ASSERT_EQ(rows.rowCount(), 40000);
    const int t = rows.columnIndex("T"), v = rows.columnIndex("V");
    auto check = [&](const char* when) {
        for (int r = 0; r < rows.rowCount(); r += 997) {
            EXPECT_EQ(rows.value(r, 0).toInt(), r) << when;
            EXPECT_EQ(rows.value(r, t).toString(), QString(r % 300, QChar(u'ğ')))
                << when << " row " << r;
            EXPECT_EQ(rows.value(r, v).isNull(), r % 200 % 7 == 0) << when << " row " << r;
        }
    };
    check("first read");
    rows.setCurrentRow(12345);
    rows.refresh();
    check("second read");
    rows.refresh();
    check("third read");
    EXPECT_EQ(rows.value("K").toInt(), 12345) << "the current row stays";
}

class MemoOnDemandTest : public RowStorageTest {
  protected:
    Dataset movements{"Tbl_Hareket", &tr};
    void SetUp() override {
        test::exec(tr, "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, 'K1', 'ŞİRKET')");
        for (int i = 1; i <= 3; ++i)
            test::exec(
                tr,
                QString(
                    "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, ACIKLAMA, TUTAR, NOTLAR) VALUES "
                    "(%1, 1, 'H%1', 10, %2)")
                    .arg(i)
                    .arg(i == 2 ? "NULL" : QString("'Not %1: teslim tutanağı'").arg(i)));
        movements.setSelectSql("select * from CARI_HAREKET order by id");
        movements.setModify(
            {"CARI_HAREKET", {"ID", "CARI_KART_ID", "ACIKLAMA", "TUTAR", "NOTLAR"}, {}, "ID", {}});
        movements.setMemosOnDemand(true);
        movements.open();
    }
    QString storedNote(int id) {
        return test::scalar(tr, QString("SELECT NOTLAR FROM CARI_HAREKET WHERE ID = %1").arg(id))
            .toString();
    }
};

TEST_F(MemoOnDemandTest, NotesShowWhenAskedAndPostsNeverWriteWhatWasNotRead) {
    const int notes = movements.columnIndex("NOTLAR");
    // A note changed after the rows were read shows as it is when first asked for.
    test::exec(tr, "UPDATE CARI_HAREKET SET NOTLAR = 'Not 3: yeni' WHERE ID = 3");
    EXPECT_EQ(movements.value(2, notes).toString(), "Not 3: yeni");
    EXPECT_TRUE(movements.value(1, notes).isNull());

    // Posting another column of a row whose note nobody read leaves the note alone.
    movements.setValue("TUTAR", 25);
    movements.post();
    EXPECT_EQ(storedNote(1), "Not 1: teslim tutanağı");
    EXPECT_EQ(movements.value("NOTLAR").toString(), "Not 1: teslim tutanağı");

    // A note first read while its row is being edited is no change of the user's either:
    // the post does not write it back over a newer one.
    movements.close();
    movements.open();
    movements.setCurrentRow(2);
    movements.setValue("ACIKLAMA", "değişti");
    EXPECT_EQ(movements.value(2, notes).toString(), "Not 3: yeni");
    auto other = test::TestDatabases::connect(database->path());
    db::Transaction elsewhere(other.get());
    tr.commit();
    test::exec(elsewhere, "UPDATE CARI_HAREKET SET NOTLAR = 'Not 3: başka istasyon' WHERE ID = 3");
    elsewhere.commit();
    movements.post();
    EXPECT_EQ(storedNote(3), "Not 3: başka istasyon");
    EXPECT_EQ(movements.value("ACIKLAMA").toString(), "değişti");

    // The user's own note is written.
    movements.setValue("NOTLAR", "Not 3: kullanıcı");
    movements.post();
    EXPECT_EQ(storedNote(3), "Not 3: kullanıcı");
}

TEST_F(MemoOnDemandTest, AFilterOnNotesReadsThem) {
    movements.setFilter(
        {db::RowFilter::Join::All, {{"NOTLAR", db::FilterOp::Contains, "TUTANAĞI", {}}}, {}});
    ASSERT_EQ(movements.rowCount(), 2);
    EXPECT_EQ(movements.value(0, 0).toInt(), 1);
    EXPECT_EQ(movements.value(1, 0).toInt(), 3);
}
