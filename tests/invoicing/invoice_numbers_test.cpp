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
