// F2's marking of saved rows: exactly the rows not yet "P", found through the indexes on
// EDIT_RECORD rather than by reading every saved row, in new and in upgraded companies.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Sql.h"
#include "TestDatabases.h"
#include "data/CompanySchema.h"
#include "db/Query.h"

using namespace ortelan;
using data::schema::markSavedSql;

namespace {
const char* const kIndexes[] = {"IX_CARI_HAREKET_KART_EDIT", "IX_CARI_HAREKET_EDIT",
                                "IX_IS_KARTI_KART_EDIT"};
}

class SavedRowsTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(path);
    db::Transaction tr{database.get()};

    QString plan(const QString& sql) {
        db::Query q(&tr);
        q.setSql(sql);
        return q.plan();
    }
    quint64 mark(const QString& table, QVariant account) {
        db::Query q(&tr);
        q.setSql(markSavedSql(table, account.isValid()));
        if (account.isValid()) q.setParam("CARI_KART_ID", account);
        q.execute();
        return q.rowsAffected();
    }
    int unsaved(const QString& table, int account) {
        return test::scalar(tr, QString("SELECT COUNT(*) FROM %1 WHERE CARI_KART_ID = %2 "
                                        "AND EDIT_RECORD IS DISTINCT FROM 'P'")
                                    .arg(table)
                                    .arg(account))
            .toInt();
    }
};

// Every marker that is not "P", letter case and Turkish letters included, counts as not
// saved; "P" rows and other accounts' rows are left alone.
TEST_F(SavedRowsTest, MarksExactlyTheRowsNotYetSaved) {
    for (int id : {1, 2})
        test::exec(
            tr, QString("INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (%1, 'K%1', 'HESAP')")
                    .arg(id));
    const QStringList markers{"'P'", "'I'", "'E'", "NULL", "'p'", "' '", "'Ş'", "'Z'", "'P'"};
    int id = 0;
    for (const QString table : {"CARI_HAREKET", "IS_KARTI"})
        for (int account : {1, 2})
            for (const QString& marker : markers)
                test::exec(
                    tr,
                    QString("INSERT INTO %1 (ID, CARI_KART_ID, EDIT_RECORD) VALUES (%2, %3, %4)")
                        .arg(table)
                        .arg(++id)
                        .arg(account)
                        .arg(marker));
    for (const QString table : {"CARI_HAREKET", "IS_KARTI"}) {
        EXPECT_EQ(mark(table, 1), 7u) << qPrintable(table);
        EXPECT_EQ(unsaved(table, 1), 0) << qPrintable(table);
        EXPECT_EQ(unsaved(table, 2), 7) << qPrintable(table) << ": another account's rows";
        EXPECT_EQ(mark(table, 1), 0u) << qPrintable(table) << ": nothing written twice";
    }
    EXPECT_EQ(mark("CARI_HAREKET", {}), 7u);
    EXPECT_EQ(unsaved("CARI_HAREKET", 2), 0);
}

// Each branch of the statement is a range of an index on the marker: no branch reads the
// table in full or every row of the account.
TEST_F(SavedRowsTest, TheSavedRowsAreNeverRead) {
    const struct {
        const char* table;
        bool oneAccount;
        QStringList indexes;
    } cases[] = {
        {"CARI_HAREKET", true, {"IX_CARI_HAREKET_KART_EDIT", "IX_CARI_HAREKET_EDIT"}},
        {"CARI_HAREKET", false, {"IX_CARI_HAREKET_EDIT"}},
        {"IS_KARTI", true, {"IX_IS_KARTI_KART_EDIT"}},
    };
    for (const auto& c : cases) {
        const QString used = plan(markSavedSql(c.table, c.oneAccount));
        const QRegularExpression indexList(
            QString(R"(^PLAN \(%1 INDEX \(([A-Z_, ]+)\)\)$)").arg(c.table));
        const QStringList indexes =
            indexList.match(used).captured(1).split(", ", Qt::SkipEmptyParts);
        EXPECT_EQ(indexes.size(), 3) << qPrintable(used);
        for (const QString& index : indexes)
            EXPECT_TRUE(c.indexes.contains(index)) << qPrintable(used);
    }
}

// A company of the layout before gets the indexes at login, whether it has none of them or
// some already.
TEST_F(SavedRowsTest, AnOlderCompanyGetsTheIndexesAtLogin) {
    for (const bool dropped : {true, false}) {
        tr.commit();
        if (dropped)
            for (const char* index : kIndexes)
                database->executeImmediate(QString("DROP INDEX %1").arg(index));
        database->executeImmediate(
            "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 2; END");
        ASSERT_EQ(data::schema::companyVersion(*database), 2);
        data::schema::upgradeCompany(*database);
        EXPECT_EQ(data::schema::companyVersion(*database), data::schema::kCompanyVersion);
        for (const char* index : kIndexes)
            EXPECT_EQ(
                test::scalar(tr,
                             QString("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'")
                                 .arg(index))
                    .toInt(),
                1)
                << index << (dropped ? " after none" : " after all");
    }
}
