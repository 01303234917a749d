#include "Sql.h"
#include "TestDatabases.h"
#include "db/DbError.h"
#include "db/Transaction.h"

#include <gtest/gtest.h>

using namespace ortelan;
using test::exec;
using test::scalar;

class TransactionTest : public ::testing::Test {
protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction a{database.get()}, b{database.get()};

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
    const int before = groups(a);
    exec(a, "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (901, -1, 'GEÇİCİ')");
    a.rollbackRetaining();
    EXPECT_EQ(groups(a), before);
    EXPECT_EQ(groups(b), before);
}

TEST_F(TransactionTest, NowaitConflictRaisesAtOnce) {
    exec(a, "UPDATE CARI_GRUP SET PR_NAME = 'A' WHERE PR_PARENT = -1");
    try {
        exec(b, "UPDATE CARI_GRUP SET PR_NAME = 'B' WHERE PR_PARENT = -1");
        FAIL() << "the second writer must not wait";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isUpdateConflict()) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains("update conflicts with concurrent update")) << qPrintable(e.message());
    }
}

TEST_F(TransactionTest, BadStatementsRaiseTheDatabaseMessage) {
    const struct {
        const char* sql;
        const char* fragment;
    } cases[] = {
        {"SELECT NOPE FROM CARI_GRUP", "Column unknown"},
        {"SELECT * FROM NO_SUCH_TABLE", "Table unknown"},
        {"INSERT INTO CARI_HAREKET (ID, EVRAK_TIPI) VALUES (1, 'ÇOK UZUN BİR EVRAK TİPİ METNİ')", "truncation"},
    };
    for (const auto& c : cases) {
        try {
            exec(a, c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(c.fragment)) << qPrintable(e.message());
        }
    }
}

TEST(Connection, MissingFileGivesTheDatabaseError) {
    db::Database database;
    database.setPath("/tmp/ortelan-no-such-folder/NOPE.FDB");
    database.setCredentials("SYSDBA", "x");
    try {
        database.connect();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("No such file or directory")) << qPrintable(e.message());
        EXPECT_FALSE(database.isConnected());
    }
}
