// The values the company database derives, one case per row: statements run on a fresh
// company database, then a check query whose single row must equal the expected values.

#include <gtest/gtest.h>

#include "Sql.h"
#include "TestDatabases.h"
#include "data/CompanySchema.h"
#include "data/DatabaseSetup.h"

using namespace ortelan;

namespace {

// One case runs its statements in order in a single transaction on its own new company database.
// The check query must return a row whose column count equals expected.size(); a QVariant() in
// expected stands for NULL.
struct DerivedCase {
    const char* name;
    std::vector<QString> statements;
    QString check;
    std::vector<QVariant> expected;
};

// Account 1 carries address and tax data and account 2 carries NULLs, so copying into invoice
// headers can be checked both with values and with NULLs. RDB$DATABASE has exactly one row, so
// each SELECT of the UNION ALL yields one account.
const QString kAccounts =
    "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, ADRES_1, ADRES_2, VERGI_DAIRESI, VERGI_NO) "
    "SELECT 1, 'K1', 'BİR', 'Adres 1', 'Adres 2', 'Konya', '111' FROM RDB$DATABASE UNION ALL "
    "SELECT 2, 'K2', 'İKİ', NULL, NULL, NULL, NULL FROM RDB$DATABASE";
// The amount is passed as text and spliced unquoted, so a literal such as 1.005 reaches SQL
// exactly as written and is never formatted from a double. The fixed date 15.03.2026 is why the
// first case expects YIL 2026 and AY 3.
QString movement(int id, int account, const char* flag, const char* amount) {
    return QString(
               "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, BORC_ALACAK, TUTAR) "
               "VALUES (%1, %2, '15.03.2026', '%3', %4)")
        .arg(id)
        .arg(account)
        .arg(flag, amount);
}
const QString kTotals1 =
    "SELECT TOPLAM_BORC, TOPLAM_ALACAK, BAKIYE_DURUM FROM CARI_KART WHERE ID = 1";
// A price of 33.335 is copied into invoice lines by the stock-card case, where 3 units give
// 100.005, kept as 100.01.
const QString kStock =
    "INSERT INTO STOK_KARTI (ID, STOK_KODU, STOK_ADI, KDV, BIRIM, BIRIM_FIYAT) "
    "VALUES (7, 'S7', 'MICIR 0-5', 20, 'TON', 33.335)";
const QString kHeader =
    "INSERT INTO SATIS_FATURASI_UST (ID, CARI_KART_ID, EVRAK_NO) VALUES (1, 1, 'F1')";
// Every argument except the id is spliced as raw SQL text, so a caller may pass a decimal literal
// or NULL; the line always belongs to invoice 1 from kHeader.
QString line(int id, const char* qty, const char* price, const char* discount, const char* vat) {
    return QString(
               "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, MIKTAR, BIRIM_FIYAT, ISKONTO_ORANI, "
               "KDV_ORANI) "
               "VALUES (%1, 1, %2, %3, %4, %5)")
        .arg(id)
        .arg(qty, price, discount, vat);
}
// The seven placeholders are start, end, break minutes, quantity, unit price, material quantity
// and material price. Times must be passed already quoted, or as NULL.
const QString kJob =
    "INSERT INTO IS_KARTI (ID, CARI_KART_ID, IS_BASLANGIC, IS_BITIS, MOLA, MIKTAR, BIRIM_FIYAT, "
    "MALZEME_MIKTAR, MALZEME_FIYAT) VALUES (1, 1, %1, %2, %3, %4, %5, %6, %7)";

const std::vector<DerivedCase>& cases() {
    static const std::vector<DerivedCase> c = {
        {"debit movement splits to BORC_TUTAR, sets year and month, account owes us",
         {kAccounts, movement(1, 1, "B", "100.5")},
         "SELECT h.BORC_TUTAR, h.ALACAK_TUTAR, h.YIL, h.AY, k.TOPLAM_BORC, k.TOPLAM_ALACAK, "
         "k.BAKIYE_DURUM, "
         "k.TOPLAM_BAKIYE FROM CARI_HAREKET h JOIN CARI_KART k ON k.ID = h.CARI_KART_ID",
         {100.5, 0.0, 2026, 3, 100.5, 0.0, "B", 100.5}},
        {"credit movement: we owe the account",
         {kAccounts, movement(1, 1, "A", "40")},
         kTotals1 + "",
         {0.0, 40.0, "A"}},
        {"'-' movement counts for neither side",
         {kAccounts, movement(1, 1, "-", "40")},
         "SELECT h.BORC_TUTAR, h.ALACAK_TUTAR, k.TOPLAM_BORC, k.TOPLAM_ALACAK, k.BAKIYE_DURUM "
         "FROM CARI_HAREKET h JOIN CARI_KART k ON k.ID = h.CARI_KART_ID",
         {0.0, 0.0, 0.0, 0.0, "K"}},
        {"updating the flag and amount moves the totals",
         {kAccounts, movement(1, 1, "B", "40"), movement(2, 1, "B", "10"),
          "UPDATE CARI_HAREKET SET BORC_ALACAK = 'A', TUTAR = 60 WHERE ID = 1"},
         kTotals1,
         {10.0, 60.0, "A"}},
        {"derived columns written back are recomputed",
         {kAccounts, movement(1, 1, "B", "40"),
          "UPDATE CARI_HAREKET SET BORC_TUTAR = 999, ALACAK_TUTAR = 5 WHERE ID = 1"},
         "SELECT BORC_TUTAR, ALACAK_TUTAR FROM CARI_HAREKET",
         {40.0, 0.0}},
        {"deleting the last movement leaves 0, 0, K",
         {kAccounts, movement(1, 1, "B", "40"), "DELETE FROM CARI_HAREKET WHERE ID = 1"},
         kTotals1,
         {0.0, 0.0, "K"}},
        {"a movement moved to another account: both follow",
         {kAccounts, movement(1, 1, "B", "40"), movement(2, 1, "A", "15"),
          "UPDATE CARI_HAREKET SET CARI_KART_ID = 2 WHERE ID = 1"},
         "SELECT a.TOPLAM_BORC, a.TOPLAM_ALACAK, a.BAKIYE_DURUM, b.TOPLAM_BORC, b.BAKIYE_DURUM "
         "FROM CARI_KART a, CARI_KART b WHERE a.ID = 1 AND b.ID = 2",
         {0.0, 15.0, "A", 40.0, "B"}},
        {"a movement without an account is accepted and in the view",
         {kAccounts, movement(1, 1, "B", "40"), "UPDATE CARI_HAREKET SET CARI_KART_ID = NULL"},
         "SELECT COUNT(*), MAX(UNVANI) FROM VW_CARI_HAREKET",
         {1, QVariant()}},
        {"amounts are kept in cents as ROUND_MONEY rounds them, the totals are their sums",
         {kAccounts, movement(1, 1, "B", "1.005"), movement(2, 1, "B", "0.285"),
          movement(3, 1, "B", "12.345"), movement(4, 1, "A", "2.675"),
          "UPDATE CARI_HAREKET SET TUTAR = -0.005 WHERE ID = 4"},
         "SELECT a.TUTAR, a.BORC_TUTAR, b.TUTAR, b.ALACAK_TUTAR, k.TOPLAM_BORC, k.TOPLAM_ALACAK, "
         "k.BAKIYE_DURUM "
         "FROM CARI_HAREKET a, CARI_HAREKET b, CARI_KART k WHERE a.ID = 3 AND b.ID = 4 AND k.ID = "
         "1",
         {12.35, 12.35, -0.01, -0.01, 13.65, -0.01, "B"}},
        {"totals follow by adding cents: ten of 0,10, one turned to credit, one made 0,30 and one "
         "deleted leave exactly 1,00 and 0,10",
         {kAccounts, movement(1, 1, "B", "0.1"), movement(2, 1, "B", "0.1"),
          movement(3, 1, "B", "0.1"), movement(4, 1, "B", "0.1"), movement(5, 1, "B", "0.1"),
          movement(6, 1, "B", "0.1"), movement(7, 1, "B", "0.1"), movement(8, 1, "B", "0.1"),
          movement(9, 1, "B", "0.1"), movement(10, 1, "B", "0.1"),
          "UPDATE CARI_HAREKET SET BORC_ALACAK = 'A' WHERE ID = 10",
          "UPDATE CARI_HAREKET SET TUTAR = 0.3 WHERE ID = 9",
          "DELETE FROM CARI_HAREKET WHERE ID = 8"},
         "SELECT IIF(TOPLAM_BORC = 1, 'KURUS', 'DEGIL'), IIF(TOPLAM_ALACAK = 0.1, 'KURUS', "
         "'DEGIL') FROM CARI_KART WHERE ID = 1",
         {"KURUS", "KURUS"}},
        {"totals written directly are kept in cents too",
         {kAccounts,
          "UPDATE CARI_KART SET TOPLAM_BORC = 0.1 + 0.2, TOPLAM_ALACAK = 0.3 WHERE ID = 1"},
         "SELECT IIF(TOPLAM_BORC = TOPLAM_ALACAK, 'ESIT', 'FARKLI'), IIF(TOPLAM_BAKIYE = 0, "
         "'SIFIR', 'DEGIL') "
         "FROM CARI_KART WHERE ID = 1",  // exactly: 0.1 + 0.2 is not 0.3 as doubles
         {"ESIT", "SIFIR"}},
        {"totals written directly: the state follows",
         {kAccounts, "UPDATE CARI_KART SET TOPLAM_BORC = 5, TOPLAM_ALACAK = 12.5 WHERE ID = 1"},
         kTotals1,
         {5.0, 12.5, "A"}},
        {"0.004 balance: closed, neither debtor nor creditor",
         {kAccounts, "UPDATE CARI_KART SET TOPLAM_BORC = 10.004, TOPLAM_ALACAK = 10 WHERE ID = 1"},
         "SELECT BAKIYE_DURUM, (SELECT COUNT(*) FROM CARI_KART WHERE CAST(TOPLAM_BAKIYE AS "
         "NUMERIC(9,2)) > 0), "
         "(SELECT COUNT(*) FROM CARI_KART WHERE CAST(TOPLAM_BAKIYE AS NUMERIC(9,2)) < 0) FROM "
         "CARI_KART WHERE ID = 1",
         {"K", 0, 0}},
        {"NOT_GOSTER: text, blank, none",
         {kAccounts, "UPDATE CARI_KART SET NOTLAR = 'Ödeme her ayın 5''inde' WHERE ID = 1",
          "UPDATE CARI_KART SET NOTLAR = '  ' WHERE ID = 2"},
         "SELECT a.NOT_GOSTER, b.NOT_GOSTER, (SELECT NOT_GOSTER FROM CARI_KART WHERE ID = 1 AND "
         "NOTLAR IS NOT NULL) "
         "FROM CARI_KART a, CARI_KART b WHERE a.ID = 1 AND b.ID = 2",
         {1, 0, 1}},
        {"VADE and VADE_GECEN: 7 days term, 3 days overdue; empty without a due date",
         {kAccounts,
          "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH, VADE_TARIHI) VALUES (1, 1, "
          "CURRENT_DATE - 10, CURRENT_DATE - 3)",
          "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, TARIH) VALUES (2, 1, CURRENT_DATE)"},
         "SELECT a.VADE, a.VADE_GECEN, b.VADE, b.VADE_GECEN FROM CARI_HAREKET a, CARI_HAREKET b "
         "WHERE a.ID = 1 AND b.ID = 2",
         {7, 3, QVariant(), QVariant()}},
        {"job: 08:00-10:30 with a 15 minute break is 135 minutes, billed by the hour, plus "
         "material",
         {kAccounts,
          kJob.arg("'2026-03-15 08:00'", "'2026-03-15 10:30'", "15", "2.15", "400", "2", "50.5")},
         "SELECT IS_SURE, IS_TUTAR, MALZEME_TUTAR, TUTAR FROM IS_KARTI",
         {135, 900.0, 101.0, 1001.0}},
        {"job: a break longer than the work gives 0 minutes and bills the quantity",
         {kAccounts,
          kJob.arg("'2026-03-15 08:00'", "'2026-03-15 08:10'", "30", "3", "250", "NULL", "NULL")},
         "SELECT IS_SURE, IS_TUTAR, MALZEME_TUTAR, TUTAR FROM IS_KARTI",
         {0, 750.0, 0.0, 750.0}},
        {"job without times bills the quantity",
         {kAccounts, kJob.arg("NULL", "NULL", "NULL", "4", "125.25", "NULL", "NULL")},
         "SELECT IS_SURE, IS_TUTAR, TUTAR FROM IS_KARTI",
         {0, 501.0, 501.0}},
        {"invoice line arithmetic rounds to cents, halves away from zero",
         {kAccounts, kHeader, line(1, "3", "33.335", "10", "20")},
         "SELECT TUTAR, INDIRIM_TUTARI, MATRAH, KDV_TUTARI, KDVLI_MATRAH FROM SATIS_FATURASI_ALT",
         {100.01, 10.0, 90.01, 18.0, 108.01}},
        {"invoice header totals follow line insert, update and delete",
         {kAccounts, kHeader, line(1, "2", "100", "0", "20"), line(2, "1", "50", "10", "10"),
          line(3, "1", "1000", "0", "0"), "UPDATE SATIS_FATURASI_ALT SET MIKTAR = 4 WHERE ID = 1",
          "DELETE FROM SATIS_FATURASI_ALT WHERE ID = 3",
          "UPDATE SATIS_FATURASI_UST SET GENEL_TOPLAM = 1 WHERE ID = 1"},
         "SELECT ARA_TOPLAM, ISKONTO_TOPLAM, KDV_TOPLAM, GENEL_TOPLAM FROM SATIS_FATURASI_UST",
         {450.0, 5.0, 84.5, 529.5}},
        {"header copies the account; typed copies survive later updates",
         {kAccounts, kHeader, "UPDATE SATIS_FATURASI_UST SET UNVANI = 'ELLE YAZILDI' WHERE ID = 1",
          line(1, "1", "10", "0", "0")},
         "SELECT CARI_KODU, UNVANI, ADRES_1, ADRES_2, VERGI_DAIRESI, VERGI_NO FROM "
         "SATIS_FATURASI_UST",
         {"K1", "ELLE YAZILDI", "Adres 1", "Adres 2", "Konya", "111"}},
        {"changing the header's account copies the new account",
         {kAccounts, kHeader, "UPDATE SATIS_FATURASI_UST SET CARI_KART_ID = 2 WHERE ID = 1"},
         "SELECT CARI_KODU, UNVANI, ADRES_1 FROM SATIS_FATURASI_UST",
         {"K2", "İKİ", QVariant()}},
        {"line copies the stock card, then keeps typed values",
         {kAccounts, kHeader, kStock,
          "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, STOK_KART_ID, MIKTAR) VALUES (1, 1, 7, "
          "3)",
          "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, STOK_KART_ID, MIKTAR) VALUES (2, 1, 7, "
          "1)",
          "UPDATE SATIS_FATURASI_ALT SET BIRIM_FIYAT = 10, STOK_ADI = 'ÖZEL' WHERE ID = 2"},
         "SELECT a.STOK_KODU, a.STOK_ADI, a.BIRIM, a.BIRIM_FIYAT, a.KDV_ORANI, a.TUTAR, "
         "b.STOK_ADI, b.TUTAR "
         "FROM SATIS_FATURASI_ALT a, SATIS_FATURASI_ALT b WHERE a.ID = 1 AND b.ID = 2",
         {"S7", "MICIR 0-5", "TON", 33.335, 20.0, 100.01, "ÖZEL", 10.0}},
        {"a new header gets today and the next invoice number, which the counter issues at once",
         {kAccounts, "INSERT INTO SATIS_FATURASI_UST (ID, CARI_KART_ID) VALUES (1, 1)",
          "INSERT INTO SATIS_FATURASI_UST (ID, CARI_KART_ID, EVRAK_NO) VALUES (2, 1, 'EL-7')"},
         "SELECT EVRAK_NO, IIF(TARIH = CURRENT_DATE, 1, 0), (SELECT FATURA_NO FROM TANIMLAR) FROM "
         "SATIS_FATURASI_UST "
         "WHERE ID = 1",
         {"1", 1, 1}},
        {"a term in days sets the due date, a due date typed sets the term",
         {kAccounts,
          "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO, TARIH, VADE) VALUES (1, 'A', "
          "'2026-03-01', 30)",
          "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO, TARIH, VADE_TARIHI) VALUES (2, 'B', "
          "'2026-03-01', '2026-03-11')",
          "UPDATE SATIS_FATURASI_UST SET TARIH = '2026-03-05' WHERE ID = 1",
          "UPDATE SATIS_FATURASI_UST SET VADE_TARIHI = '2026-03-21' WHERE ID = 2"},
         "SELECT a.VADE_TARIHI - DATE '2026-03-01', b.VADE FROM SATIS_FATURASI_UST a, "
         "SATIS_FATURASI_UST b "
         "WHERE a.ID = 1 AND b.ID = 2",
         {34, 20}},
        {"a new top-level group has parent -1",
         {"INSERT INTO CARI_GRUP (PR_ID, PR_NAME) VALUES (50, 'YENİ GRUP')"},
         "SELECT PR_PARENT FROM CARI_GRUP WHERE PR_ID = 50",
         {-1}},
        {"the template holds one settings row (counter 0) and one top-level group",
         {},
         "SELECT (SELECT COUNT(*) FROM TANIMLAR), (SELECT MAX(FATURA_NO) FROM TANIMLAR), "
         "(SELECT COUNT(*) FROM CARI_GRUP WHERE PR_PARENT = -1) FROM RDB$DATABASE",
         {1, 0, 1}},
    };
    return c;
}

// NULL matches only NULL. An expected double allows a difference below 1e-9, which absorbs binary
// noise in amounts like 12.35. An expected int is compared as a long long, so counts and integer
// columns of any integer width pass. Everything else, such as the state letters "B", "A" and "K",
// is compared as text.
bool sameValue(const QVariant& actual, const QVariant& expected) {
    if (expected.isNull() || actual.isNull()) return expected.isNull() == actual.isNull();
    if (expected.typeId() == QMetaType::Double)
        return qAbs(actual.toDouble() - expected.toDouble()) < 1e-9;
    if (expected.typeId() == QMetaType::Int) return actual.toLongLong() == expected.toLongLong();
    return actual.toString() == expected.toString();
}

}  // namespace

// Each case gets a fresh company database from the same TestDatabases, so no case sees another's
// rows. The transaction is never committed, and the check reads the trigger results inside it. The
// ASSERTs are fatal and end the whole test, skipping the remaining cases, when a check returns no
// row or the wrong number of columns.
TEST(DerivedValues, TheDatabaseMaintainsThem) {
    test::TestDatabases dbs;
    for (const DerivedCase& c : cases()) {
        SCOPED_TRACE(c.name);
        auto database = test::TestDatabases::connect(dbs.newCompany());
        db::Transaction tr(database.get());
        for (const QString& sql : c.statements) test::exec(tr, sql);
        db::Query q(&tr);
        q.setSql(c.check);
        q.execute();
        ASSERT_TRUE(q.next());
        ASSERT_EQ(size_t(q.fields().size()), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(sameValue(q.value(int(i)), c.expected[i]))
                << "column " << i << ": got " << qPrintable(q.value(int(i)).toString()) << ", want "
                << qPrintable(c.expected[i].toString());
        // The query is closed while its transaction is still in scope.
        q.close();
    }
}

// A company built before amounts were kept in cents: amounts and totals stored as typed.
// The upgrade at login brings both to the cent, and its repair may run again.
TEST(DerivedValues, TheMoneyUpgradeRoundsWhatOlderTriggersStored) {
    // Turning both BIU triggers off lets the inserts below store the typed amounts unrounded, and
    // lets account 2's total be written as the double sum 0.1 + 0.2, as an older company's data
    // would hold them.
    test::TestDatabases dbs;
    auto database = test::TestDatabases::connect(dbs.newCompany());
    for (const char* trigger : {"CARI_HAREKET_BIU", "CARI_KART_BIU"})
        database->executeImmediate(QString("ALTER TRIGGER %1 INACTIVE").arg(trigger));
    {
        db::Transaction tr(database.get());
        test::exec(tr, kAccounts);
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR, BORC_TUTAR, "
                   "ALACAK_TUTAR) "
                   "VALUES (1, 1, 'B', 12.345, 12.345, 0)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR, BORC_TUTAR, "
                   "ALACAK_TUTAR) "
                   "VALUES (2, 1, 'A', 1.005, 0, 1.005)");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR, BORC_TUTAR, "
                   "ALACAK_TUTAR) "
                   "SELECT 4, 2, 'B', 0.1, 0.1, 0 FROM RDB$DATABASE UNION ALL "
                   "SELECT 5, 2, 'B', 0.2, 0.2, 0 FROM RDB$DATABASE");
        test::exec(tr,
                   "UPDATE CARI_KART SET TOPLAM_BORC = 0.1 + 0.2, TOPLAM_ALACAK = 0 WHERE ID = 2");
        tr.commit();
    }
    // The triggers are switched back on only after the old-style rows are committed, so those
    // stored values stay as written.
    for (const char* trigger : {"CARI_HAREKET_BIU", "CARI_KART_BIU"})
        database->executeImmediate(QString("ALTER TRIGGER %1 ACTIVE").arg(trigger));
    // SEMA_SURUMU is redefined to return 2, so upgradeCompany finds the database at that older
    // version.
    database->executeImmediate(
        "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 2; END");
    // h and g are movements 1 and 2, k is account 1, and m is account 2. The IIF tests m's total
    // for exact equality with 0.3, which the unrounded double sum would fail.
    const QString check =
        "SELECT h.TUTAR, h.BORC_TUTAR, g.ALACAK_TUTAR, k.TOPLAM_BORC, k.TOPLAM_ALACAK, "
        "IIF(m.TOPLAM_BORC = 0.3, 'KURUS', 'DEGIL') FROM CARI_HAREKET h, CARI_HAREKET g, "
        "CARI_KART k, CARI_KART m WHERE h.ID = 1 AND g.ID = 2 AND k.ID = 1 AND m.ID = 2";
    // 12.345 becomes 12.35 and 1.005 becomes 1.01, both rounded half away from zero, and account
    // 1's totals become the same two values.
    const std::vector<QVariant> expected{12.35, 12.35, 1.01, 12.35, 1.01, "KURUS"};
    // The first run goes through the full upgrade and the second runs only the repair script on
    // the already repaired data; both must leave identical values.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1)
            data::schema::upgradeCompany(*database);
        else
            data::setup::runScript(*database, ":/sql/repair_money.sql");
        db::Transaction tr(database.get());
        db::Query q(&tr);
        q.setSql(check);
        q.execute();
        ASSERT_TRUE(q.next());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(sameValue(q.value(int(i)), expected[i]))
                << "column " << i << ": " << qPrintable(q.value(int(i)).toString());
        q.close();
    }
    db::Transaction tr(database.get());
    // With the triggers active again, a new debit of 0.285 is stored as 0.29, and account 2's
    // total becomes 0.30 + 0.29 = 0.59.
    test::exec(tr,
               "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (3, 2, 'B', "
               "0.285)");
    EXPECT_EQ(test::scalar(tr, "SELECT BORC_TUTAR FROM CARI_HAREKET WHERE ID = 3").toDouble(), 0.29)
        << "the triggers round again";
    EXPECT_EQ(test::scalar(tr, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 2").toDouble(), 0.59);
}

// Totals follow movements by adding their changes, so the upgrade to that rule sums every
// account once: a total written by hand is replaced by its movements' sum, and what is
// added afterwards starts from there.
TEST(DerivedValues, TheUpgradeToAddedTotalsSumsEveryAccountOnce) {
    test::TestDatabases dbs;
    auto database = test::TestDatabases::connect(dbs.newCompany());
    {
        db::Transaction tr(database.get());
        test::exec(tr, kAccounts);
        test::exec(tr, movement(1, 1, "B", "40"));
        test::exec(tr, movement(2, 2, "A", "7.5"));
        // Having no WHERE clause, this sets 5 and 3 on both accounts, replacing the totals the two
        // movements produced.
        test::exec(tr, "UPDATE CARI_KART SET TOPLAM_BORC = 5, TOPLAM_ALACAK = 3");
        tr.commit();
    }
    // Version 7 is reported so that the upgrade which sums every account's movements runs.
    database->executeImmediate(
        "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 7; END");
    data::schema::upgradeCompany(*database);
    db::Transaction tr(database.get());
    // After the upgrade, account 1 must hold 40 from its own debit plus the new credit of 2.25,
    // and account 2 must hold 0 and 7.5. The hand-written 5 and 3 leave no trace.
    test::exec(tr, movement(3, 1, "A", "2.25"));
    EXPECT_EQ(test::scalar(tr,
                           "SELECT IIF(a.TOPLAM_BORC = 40 AND a.TOPLAM_ALACAK = 2.25 AND "
                           "b.TOPLAM_BORC = 0 AND b.TOPLAM_ALACAK = 7.5, 'DOGRU', 'YANLIS') "
                           "FROM CARI_KART a, CARI_KART b WHERE a.ID = 1 AND b.ID = 2")
                  .toString(),
              "DOGRU");
}
