// Invoice numbers as the company database issues them: taken in a transaction of their
// own when a header without a number is written, given back by a roll-back only while
// the number is still the last issued and was never printed.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Sql.h"
#include "TestDatabases.h"
#include "data/CompanySchema.h"
#include "data/Frm_DataModule.h"

using namespace ortelan;

namespace {

// Two workstations on one company: each writes invoice headers in a transaction of its own.
class InvoiceNumbers : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    QString path = dbs.newCompany();
    std::unique_ptr<db::Database> first = test::TestDatabases::connect(path);
    std::unique_ptr<db::Database> second = test::TestDatabases::connect(path);
    std::unique_ptr<db::Database> checker = test::TestDatabases::connect(path);
    db::Transaction a{first.get()}, b{second.get()}, check{checker.get()};

    // A new header as the invoice window writes it: no number of its own.
    static QString newInvoice(db::Transaction& tr) {
        test::exec(
            tr,
            "INSERT INTO SATIS_FATURASI_UST (ID) VALUES (GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1))");
        return test::scalar(tr, "SELECT EVRAK_NO FROM SATIS_FATURASI_UST ORDER BY ID DESC ROWS 1")
            .toString();
    }
    static void print(db::Transaction& tr, const QString& number) {
        db::Query q(&tr);
        q.setSql(QStringLiteral("EXECUTE PROCEDURE FATURA_BASILDI(:NO)"));
        q.setParam(QStringLiteral("NO"), number);
        q.execute();
    }
    int counter() {
        check.commit();
        return test::scalar(check, "SELECT FATURA_NO FROM TANIMLAR").toInt();
    }
    QStringList committedNumbers() {
        check.commit();
        db::Query q(&check);
        q.setSql(QStringLiteral("SELECT EVRAK_NO FROM SATIS_FATURASI_UST ORDER BY ID"));
        q.execute();
        QStringList numbers;
        while (q.next()) numbers << q.value(0).toString();
        return numbers;
    }
};

TEST_F(InvoiceNumbers, UnsavedInvoicesOnTwoWorkstationsNeverShareANumber) {
    EXPECT_EQ(newInvoice(a), "1");
    EXPECT_EQ(newInvoice(a), "2");
    EXPECT_EQ(newInvoice(a), "3");
    EXPECT_EQ(counter(), 3) << "the counter is the last number issued, committed at once";
    EXPECT_EQ(newInvoice(b), "4") << "while the first three are not saved";
    b.commit();
    a.commit();
    EXPECT_EQ(committedNumbers(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(InvoiceNumbers, ARollBackGivesBackOnlyTheLastNumberIssuedAndNeverAPrintedOne) {
    newInvoice(a);  // 1
    a.commit();
    newInvoice(a);  // 2
    newInvoice(a);  // 3
    a.rollback();
    EXPECT_EQ(counter(), 1) << "3 and then 2 were the last issued: both come back";
    EXPECT_EQ(newInvoice(a), "2");

    newInvoice(b);  // 3
    a.rollback();
    EXPECT_EQ(counter(), 3) << "2 lies below a number in use: the gap stays";
    b.commit();

    print(a, newInvoice(a));  // 4, printed
    a.rollback();
    EXPECT_EQ(counter(), 4) << "a printed number is never issued again";

    const QString typed = newInvoice(a);  // 5, then typed over before printing
    test::exec(a,
               "UPDATE SATIS_FATURASI_UST SET EVRAK_NO = 'A-77' WHERE EVRAK_NO = '" + typed + "'");
    print(a, "A-77");
    a.rollback();
    EXPECT_EQ(counter(), 4) << "5 itself was never printed";
    EXPECT_EQ(committedNumbers(), QStringList({"1", "3"}));
}

TEST_F(InvoiceNumbers, ARollBackWithoutNewInvoicesLeavesTheCounterAlone) {
    newInvoice(a);
    a.commit();
    test::exec(b, "UPDATE TANIMLAR SET DIP_NOT_1 = 'Teşekkür ederiz.'");
    b.rollback();
    test::exec(a,
               "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
               "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), 'EL-1')");
    a.rollback();
    EXPECT_EQ(counter(), 1);
}

// Interleavings of two workstations creating, saving and dropping invoices: the saved
// numbers are distinct whatever the order.
TEST_F(InvoiceNumbers, SavedNumbersStayUniqueAcrossInterleavings) {
    const char* const interleavings[] = {
        "a+ b+ a+ a! b^ a^",       "a+ a+ b+ a! b+ b! a+ a^ b^", "a+ b+ b! a^ b+ a+ b^ a!",
        "a+ a! b+ b! a+ b+ a^ b^", "b+ a+ a+ b^ a! b+ a+ b! a^", "a+ b+ a+ b+ a^ b! a+ b+ b^ a^",
    };
    for (const char* steps : interleavings) {
        SCOPED_TRACE(steps);
        for (const QString& step : QString::fromLatin1(steps).split(u' ')) {
            db::Transaction& tr = step[0] == u'a' ? a : b;
            if (step[1] == u'+')
                newInvoice(tr);
            else if (step[1] == u'^')
                tr.commit();
            else
                tr.rollback();
        }
        const QStringList saved = committedNumbers();
        EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()).size(), saved.size())
            << saved.join(u',').toStdString();
        int highest = 0;
        for (const QString& n : saved) highest = std::max(highest, n.toInt());
        EXPECT_GE(counter(), highest) << "no saved number lies above the counter";
    }
}

// A delete saved with the transaction that numbered the invoice gives the number back,
// as a roll-back does: only while it is the last issued, never printed, carried by none.
TEST_F(InvoiceNumbers, ASavedDeleteGivesBackTheNumberOfTheInvoiceItDropped) {
    const auto drop = [](db::Transaction& tr, const QString& number) {
        test::exec(tr, "DELETE FROM SATIS_FATURASI_UST WHERE EVRAK_NO = '" + number + "'");
    };
    newInvoice(a);  // 1
    a.commit();
    drop(a, newInvoice(a));  // 2
    a.commit();
    EXPECT_EQ(counter(), 1);

    newInvoice(a);           // 2, kept
    drop(a, newInvoice(a));  // 3
    a.commit();
    EXPECT_EQ(counter(), 2);

    const QString printed = newInvoice(a);  // 3
    print(a, printed);
    drop(a, printed);
    a.commit();
    EXPECT_EQ(counter(), 3) << "a printed number is never issued again";

    drop(a, newInvoice(a));  // 4
    newInvoice(b);           // 5, elsewhere
    a.commit();
    EXPECT_EQ(counter(), 5) << "4 lies below a number in use: the gap stays";
    b.commit();
    EXPECT_EQ(committedNumbers(), QStringList({"1", "2", "5"}));
}

// The counter and the numbers typed by hand: whatever a workstation writes, no number is
// carried twice and the counter never goes back over one in use.
TEST_F(InvoiceNumbers, NoNumberIsCarriedTwice) {
    for (int i = 0; i < 5; ++i) newInvoice(a);
    a.commit();
    const auto refusal = [](db::Transaction& tr, const QString& sql) {
        try {
            test::exec(tr, sql);
        } catch (const db::DbError& e) {
            tr.rollback();
            return e.kind() == db::DbError::Kind::Refused ? e.refusal() : e.message();
        }
        return QStringLiteral("kabul edildi");
    };
    EXPECT_EQ(refusal(b, "UPDATE TANIMLAR SET FATURA_NO = 3"),
              "Fatura No 3 olamaz: 5 numaralı fatura kayıtlı, sayaç onun altına indirilemez.");
    EXPECT_EQ(refusal(b,
                      "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
                      "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), ' 3 ')"),
              "Fatura No 3 başka bir faturada kullanılıyor; başka bir numara yazın.");
    EXPECT_EQ(refusal(b, "UPDATE SATIS_FATURASI_UST SET EVRAK_NO = '4' WHERE EVRAK_NO = '5'"),
              "Fatura No 4 başka bir faturada kullanılıyor; başka bir numara yazın.");

    // A number typed above the counter is passed over when numbers are issued.
    test::exec(b,
               "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
               "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), '6')");
    b.commit();
    EXPECT_EQ(newInvoice(a), "7");
    a.commit();
    EXPECT_EQ(refusal(b, "UPDATE TANIMLAR SET FATURA_NO = 9"), "kabul edildi");
    b.commit();
    EXPECT_EQ(refusal(b, "UPDATE TANIMLAR SET FATURA_NO = 7"), "kabul edildi")
        << "nothing carries 8 or 9";
    b.commit();

    // Two workstations typing the same number before either saves: the index refuses one.
    test::exec(a,
               "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
               "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), 'EL-1')");
    EXPECT_NE(refusal(b,
                      "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
                      "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), 'EL-1')"),
              "kabul edildi");
    a.commit();
    EXPECT_EQ(committedNumbers().count("EL-1"), 1);
}

// A company of the previous layout, as its races left it: two invoices with one number
// and lines whose invoice was deleted. The upgrade keeps every line and makes the keys.
TEST_F(InvoiceNumbers, AnUpgradeMendsRepeatedNumbersAndOrphanLinesBeforeItsKeys) {
    test::exec(a, "ALTER TABLE SATIS_FATURASI_ALT DROP CONSTRAINT FK_SATIS_FATURASI_ALT_UST");
    test::exec(a, "DROP INDEX IX_SATIS_FATURASI_UST_NO");
    test::exec(a, "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 8; END");
    test::exec(a, "ALTER TRIGGER SATIS_FATURASI_UST_BIU INACTIVE");
    test::exec(a, "ALTER TRIGGER SATIS_FATURASI_ALT_BIU INACTIVE");
    a.commit();
    for (const char* header : {"1, '7'", "2, '7 '", "3, '7-2'", "4, '8'"})
        test::exec(a, QStringLiteral("INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES (%1)")
                          .arg(QLatin1String(header)));
    for (const char* line : {"1, 4, 10, 11.8", "2, 99, 100, 118", "3, 99, 50, 59"})
        test::exec(a, QStringLiteral("INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, TUTAR, "
                                     "KDVLI_MATRAH) VALUES (%1)")
                          .arg(QLatin1String(line)));
    test::exec(a, "ALTER TRIGGER SATIS_FATURASI_UST_BIU ACTIVE");
    test::exec(a, "ALTER TRIGGER SATIS_FATURASI_ALT_BIU ACTIVE");
    a.commit();
    first->disconnect();
    second->disconnect();
    data::Frm_DataModule dm;
    dm.connectTo(path, "masterkey");
    EXPECT_EQ(committedNumbers(), QStringList({"7", "7-3", "7-2", "8", "SAHİPSİZ-99"}));
    EXPECT_EQ(
        test::scalar(check, "SELECT GENEL_TOPLAM FROM SATIS_FATURASI_UST WHERE ID = 99").toDouble(),
        177.0);
    EXPECT_EQ(test::scalar(check, "SELECT COUNT(*) FROM SATIS_FATURASI_ALT").toInt(), 3);
    EXPECT_EQ(test::scalar(check, "SELECT SEMA_SURUMU() FROM RDB$DATABASE").toInt(),
              data::schema::kCompanyVersion);
}

TEST_F(InvoiceNumbers, AnUpgradeMovesALaggingCounterAboveTheNumbersInUse) {
    // As the older rules left a company: invoices saved above the counter.
    test::exec(a,
               "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
               "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), '41')");
    test::exec(a,
               "INSERT INTO SATIS_FATURASI_UST (ID, EVRAK_NO) VALUES "
               "(GEN_ID(GEN_SATIS_FATURASI_UST_ID, 1), 'KT-900')");
    test::exec(a, "UPDATE TANIMLAR SET FATURA_NO = 38");
    test::exec(a, "CREATE OR ALTER FUNCTION SEMA_SURUMU RETURNS INTEGER AS BEGIN RETURN 3; END");
    a.commit();
    first->disconnect();
    second->disconnect();
    data::Frm_DataModule dm;
    dm.connectTo(path, "masterkey");
    EXPECT_EQ(counter(), 41);
    EXPECT_EQ(test::scalar(check, "SELECT SEMA_SURUMU() FROM RDB$DATABASE").toInt(),
              data::schema::kCompanyVersion);
}

}  // namespace
