// Money in cents by the database's own rule, and text the database's code page cannot
// hold, both checked against a real company database.

#include "db/Money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>

#include "Sql.h"
#include "TestDatabases.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Win1254.h"

using namespace ortelan;
using db::Money;

namespace {

// Each test gets a fresh company database and one transaction for the database-side checks.
class MoneyTest : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    std::unique_ptr<db::Database> database = test::TestDatabases::connect(dbs.newCompany());
    db::Transaction tr{database.get()};

    // What the database's ROUND_MONEY makes of an amount.
    double roundedByDatabase(double amount) {
        db::Query q(&tr);
        // RDB$DATABASE has a single row, so the select yields one value: ROUND_MONEY applied to
        // the bound amount.
        q.setSql(QStringLiteral("SELECT ROUND_MONEY(:X) FROM RDB$DATABASE"));
        q.setParam(QStringLiteral("X"), amount);
        q.execute();
        EXPECT_TRUE(q.next());
        return q.value(0).toDouble();
    }
    // Equal to the last bit: the double the grid writes is the one the trigger stores.
    void expectSameAsDatabase(double amount) {
        const double ours = Money::fromDouble(amount).toDouble(),
                     theirs = roundedByDatabase(amount);
        // memcmp compares the bytes, so values that == calls equal but whose bits differ, such as
        // 0.0 and -0.0, still fail.
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0)
            << std::setprecision(17) << amount << ": " << ours << " here, " << theirs
            << " in the database";
    }
};

}  // namespace

TEST_F(MoneyTest, HalfCentsAndLargeAmountsRoundAsTheDatabaseRoundsThem) {
    const struct {
        double amount;
        qint64 cents;
    } cases[] = {
        {1.005, 101},
        {0.285, 29},
        {12.345, 1235},
        {2.675, 268},
        {0.125, 13},
        {-1.005, -101},
        {-0.005, -1},
        {-0.004, 0},
        {0.004999, 0},
        {0.0049999, 1},
        {1.0049999999, 101},  // seven decimals and more snap to six first
        {1234567.885, 123456789},
        {999999999999.99, Money::kMaxCents},
        {0, 0},
        {1e-9, 0},
    };
    // 1.005 is held as a double just below 1.005, yet must give 101 cents. 0.004999 has six
    // decimals and gives 0, while 0.0049999 snaps to 0.005 first and gives 1. Halves round away
    // from zero, so -0.005 gives -1.
    for (const auto& c : cases) {
        EXPECT_EQ(Money::fromDouble(c.amount).cents(), c.cents)
            << std::setprecision(17) << c.amount;
        expectSameAsDatabase(c.amount);
    }
    // Amounts as typed, with three decimals up to the largest allowed, and doubles of no pattern.
    std::mt19937_64 random(16);
    // Thousandths up to ten times kMaxCents, divided by 1000, give amounts of either sign with at
    // most three decimals, reaching the largest allowed amount. The fixed seed repeats the same
    // 3000 database comparisons on every run.
    std::uniform_int_distribution<qint64> thousandths(-Money::kMaxCents * 10,
                                                      Money::kMaxCents * 10);
    std::uniform_real_distribution<double> anything(-1e9, 1e9);
    for (int i = 0; i < 1500; ++i) {
        expectSameAsDatabase(double(thousandths(random)) / 1000.0);
        expectSameAsDatabase(anything(random));
    }
}

TEST(Money, WrittenInTurkishAndLimited) {
    const struct {
        qint64 cents;
        const char* text;
    } cases[] = {{123456789, "1.234.567,89"},
                 {-1, "-0,01"},
                 {-100, "-1,00"},
                 {0, "0,00"},
                 {5, "0,05"},
                 {Money::kMaxCents, "999.999.999.999,99"}};
    // Dots group the thousands and a comma comes before the two cent digits; the minus sign is
    // kept for amounts under one unit.
    for (const auto& c : cases) EXPECT_EQ(Money::fromCents(c.cents).toString(), c.text);
    EXPECT_TRUE(Money::fromDouble(-999999999999.99).isWithinLimit());
    // 1e12 is a single cent beyond the largest amount, 999999999999.99.
    for (double beyond : {1e12, -1e15, 1e300, -1e300})
        EXPECT_FALSE(Money::fromDouble(beyond).isWithinLimit()) << beyond;
    EXPECT_EQ(Money::fromDouble(std::nan("")).cents(), 0) << "no amount, not a wild one";
    EXPECT_EQ(Money::fromValue(QVariant()).cents(), 0);
    // Adding and subtracting in cents cancels to exactly 0.
    EXPECT_EQ(
        (Money::fromDouble(100.10) + Money::fromDouble(200.20) - Money::fromDouble(300.30)).cents(),
        0);
}

TEST_F(MoneyTest, TextTheCodePageCannotHoldIsRefusedByNameNeverStoredAsQuestionMarks) {
    const struct {
        const char* text;
        const char* named;  // empty: stored as it is
    } cases[] = {
        {"İŞÇİLİK ğüşöç ıİ €", ""},
        {"Kazı bedeli 100 ₺", "“₺” (U+20BA)"},
        {"Əli Məmmədov", "“Ə” (U+018F)"},
        {"Teslim 😀", "“😀” (U+1F600)"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // An empty refusal means the code page can hold the text; otherwise the refusal begins by
        // quoting a character it cannot hold, with that character's code point.
        const QString refusal = db::win1254Refusal(text);
        db::Query insert(&tr);
        insert.setSql(QStringLiteral(
            "INSERT INTO CARI_HAREKET (ID, ACIKLAMA) VALUES (GEN_ID(GEN_CARI_HAREKET_ID, 1), :A)"));
        insert.setParam(QStringLiteral("A"), text);
        if (*c.named == 0) {
            EXPECT_TRUE(refusal.isEmpty()) << qPrintable(refusal);
            // Text the code page holds must be stored and read back unchanged.
            insert.execute();
            EXPECT_EQ(
                test::scalar(tr, QStringLiteral(
                                     "SELECT FIRST 1 ACIKLAMA FROM CARI_HAREKET ORDER BY ID DESC"))
                    .toString(),
                text);
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.named))) << qPrintable(refusal);
        try {
            // The insert must throw with exactly the refusal message instead of writing the row.
            insert.execute();
            ADD_FAILURE() << c.text << " was written";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), refusal);
        }
    }
    // No description was stored with question marks in place of characters.
    EXPECT_EQ(
        test::scalar(
            tr, QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET WHERE ACIKLAMA CONTAINING '?'"))
            .toInt(),
        0);
}
