/*
 * Exercises transactions and connections against a fresh test company database. Two transactions
 * on one connection show when uncommitted work becomes visible and what retaining commits and
 * rollbacks leave usable. Other tests check that a second writer fails at once instead of waiting,
 * and that engine messages reach DbError unchanged, including on a failed connect. The last two
 * cover opening a database in a non-ASCII folder under the C locale and round-tripping typed
 * parameters.
 */
#include "db/Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <clocale>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/DbError.h"

using namespace ortelan;
using test::exec;
using test::scalar;

// Members are built in declaration order: the database is connected before the two transactions
// that share it.
class TransactionTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction a{database.get()}, b{database.get()};

    // Counts CARI_GRUP as the given transaction sees it, so the same count taken through a and b
    // shows what each can see.
    int groups(db::Transaction& tr) { return scalar(tr, "SELECT COUNT(*) FROM CARI_GRUP").toInt(); }
};

TEST_F(TransactionTest, UncommittedWorkIsInvisibleUntilCommitRetaining) {
    const int before = groups(b);
    exec(a, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (900, -1, 'YENİ')");
    EXPECT_EQ(groups(a), before + 1);
    EXPECT_EQ(groups(b), before);
    a.commitRetaining();
    EXPECT_EQ(groups(b), before + 1);  // read committed: b sees it without restarting
    EXPECT_EQ(groups(a), before + 1);  // a goes on working after the retaining commit
}

TEST_F(TransactionTest, RollbackRetainingUndoes) {
    // The insert is undone, and a can still be queried afterwards.
    const int before = groups(a);
    exec(a, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (901, -1, 'GEÇİCİ')");
    a.rollbackRetaining();
    EXPECT_EQ(groups(a), before);
    EXPECT_EQ(groups(b), before);
}

TEST_F(TransactionTest, NowaitConflictRaisesAtOnce) {
    // a now holds uncommitted changes to every top-level group row.
    exec(a, "UPDATE CARI_GRUP SET PR_NAME = 'A' WHERE PR_PARENT = -1");
    try {
        // If b waited for a's lock, this test would hang instead of failing.
        exec(b, "UPDATE CARI_GRUP SET PR_NAME = 'B' WHERE PR_PARENT = -1");
        FAIL() << "the second writer must not wait";
    } catch (const db::DbError& e) {
        // isUpdateConflict lets callers tell a conflict apart from other errors, and the engine's
        // own wording is kept in the message.
        EXPECT_TRUE(e.isUpdateConflict()) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains("update conflicts with concurrent update"))
            << qPrintable(e.message());
    }
}

TEST_F(TransactionTest, BadStatementsRaiseTheDatabaseMessage) {
    const struct {
        const char* sql;
        const char* fragment;
    } cases[] = {
        {"SELECT NOPE FROM CARI_GRUP", "Column unknown"},
        {"SELECT * FROM NO_SUCH_TABLE", "Table unknown"},
        {"INSERT INTO CARI_HAREKET (ID, EVRAK_TIPI) VALUES (1, 'ÇOK UZUN BİR EVRAK TİPİ METNİ')",
         "truncation"},
    };
    for (const auto& c : cases) {
        try {
            exec(a, c.sql);
            // ADD_FAILURE rather than FAIL, so one statement that wrongly runs does not stop the
            // remaining cases.
            ADD_FAILURE() << c.sql;
        } catch (const db::DbError& e) {
            // The value is too long for EVRAK_TIPI, so the engine reports a truncation.
            EXPECT_TRUE(e.message().contains(c.fragment)) << qPrintable(e.message());
        }
    }
}

TEST(Connection, MissingFileGivesTheDatabaseError) {
    db::Database database;
    // The folder does not exist, so the engine reports the operating system's error text.
    database.setPath("/tmp/ortelan-no-such-folder/NOPE.FDB");
    database.setCredentials("SYSDBA", "x");
    try {
        database.connect();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("No such file or directory")) << qPrintable(e.message());
        // A failed connect leaves the database disconnected.
        EXPECT_FALSE(database.isConnected());
    }
}

// Paths reach the engine as UTF-8 whatever the locale: under LANG=C a folder with Turkish
// letters was read as ASCII and refused ("Cannot transliterate character ...").
TEST(Connection, AFolderWithTurkishLettersOpensUnderTheCLocale) {
    // Keeps the current locale so it can be put back once the test ends.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Veri Ğüş 2"));
    ASSERT_TRUE(QDir().mkpath(folder));
    db::Database created;
    created.setPath(folder + QStringLiteral("/ŞİRKET.FDB"));
    created.setCredentials("SYSDBA", "x");
    // Creating leaves the database connected, which lets the table be made straight away.
    created.create();
    created.executeImmediate("CREATE TABLE T (AD VARCHAR(10))");
    created.disconnect();
    db::Database opened;
    // A second Database opens the path read back from the first and must find the table made
    // there.
    opened.setPath(created.path());
    opened.setCredentials("SYSDBA", "x");
    opened.connect();
    db::Transaction tr(&opened);
    EXPECT_EQ(scalar(tr, "SELECT COUNT(*) FROM T").toInt(), 0);
    tr.commit();
    opened.disconnect();
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(TransactionTest, ParametersRoundTripTheirTypes) {
    db::Query q(&a);
    // The SQL names its parameters in upper case while setParam below uses lower case, so the test
    // relies on names matching regardless of case.
    q.setSql(
        "SELECT CAST(:D AS DATE), CAST(:T AS TIMESTAMP), CAST(:S AS VARCHAR(20)), CAST(:N AS "
        "DOUBLE PRECISION), "
        "CAST(:I AS INTEGER), CAST(:EMPTY AS DATE) FROM RDB$DATABASE");
    const QDateTime stamp(QDate(2026, 3, 1), QTime(8, 30, 15));
    q.setParam("d", QDate(2026, 2, 28));
    q.setParam("t", stamp);
    q.setParam("s", "ĞÜŞİÖÇ ğüşıöç");
    q.setParam("n", 1234.5);
    // A 64-bit value is bound to a parameter cast to INTEGER and reads back as -7.
    q.setParam("i", qint64(-7));
    q.setParam("empty", QDate());  // an emptied date cell means "no value", not an error
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(q.value(1).toDateTime(), stamp);
    EXPECT_EQ(q.value(2).toString(), "ĞÜŞİÖÇ ğüşıöç");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1234.5);
    EXPECT_EQ(q.value(4).toInt(), -7);
    // The invalid QDate was bound as NULL, so the cast yields NULL.
    EXPECT_TRUE(q.value(5).isNull());
    // The query is closed before the fixture's transactions are destroyed.
    q.close();
}
