// NaN and infinity never reach a company database: not from a typed cell, not from a
// bound parameter, and not from another client that binds them raw (the triggers).

#include <gtest/gtest.h>

#include <QDate>
#include <cstring>
#include <limits>

#include "Sql.h"
#include "TestDatabases.h"
#include "data/Frm_DataModule.h"
#include "db/DbError.h"
#include "db/FbClient.h"

using namespace ortelan;
using data::Frm_DataModule;

namespace {

// Quiet NaN and positive infinity; negative infinity is written as -kInf where it is needed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What a client without our checks does: one DOUBLE bound straight into the statement.
void executeWithRawDouble(db::Transaction& tr, const QString& sql, double value) {
    using namespace Firebird;
    // The Firebird execute call takes the statement as a byte length plus pointer, so the text is
    // converted once and kept alive for the whole call.
    const QByteArray text = sql.toLatin1();
    db::fb::call([&](ThrowStatusWrapper* st) {
        // A metadata builder for a message of exactly one field; the field at index 0 becomes the
        // single `?` of each statement.
        db::fb::Owned<IMetadataBuilder> builder(db::fb::master()->getMetadataBuilder(st, 1));
        // In Firebird an odd type code marks the field as nullable, so this declares a nullable
        // DOUBLE.
        builder->setType(st, 0, SQL_DOUBLE + 1);
        builder->setLength(st, 0, sizeof(double));
        db::fb::Owned<IMessageMetadata> meta(builder->getMetadata(st));
        // The buffer is zero-filled, so the null indicator reads as not null and only the double's
        // bytes need writing.
        QByteArray message(int(meta->getMessageLength(st)), '\0');
        std::memcpy(message.data() + meta->getOffset(st, 0), &value, sizeof value);
        // Executes directly on the attachment with SQL dialect 3, with no output message. Only the
        // server's triggers stand between the raw double and the row.
        tr.database()->handle()->execute(st, tr.handle(), text.size(), text.constData(), 3,
                                         meta.get(), message.data(), nullptr, nullptr);
    });
}

class ImpossibleNumbers : public ::testing::Test {
  protected:
    test::TestDatabases dbs;
    // Initialised before SetUp runs; `dbs` is declared first, so it exists before `newCompany()`
    // is called.
    QString path = dbs.newCompany();

    void SetUp() override {
        auto setup = test::TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        // Account 1 starts with one debit movement of 100. The later tests check TOPLAM_BORC
        // against this base: 100 + 25.5 = 125.5 after a posted movement, 80 after the update, and
        // still 100 after the rollbacks.
        test::exec(
            tr,
            "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI) VALUES (1, '120.001', 'YILDIZ İNŞAAT')");
        test::exec(tr,
                   "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (1001, "
                   "1, 'B', 100)");
        // An invoice header with ID 1, so that SATIS_FATURASI_ALT rows in the trigger test have a
        // FATURA_ID to refer to.
        test::exec(
            tr, "INSERT INTO SATIS_FATURASI_UST (ID, CARI_KART_ID, EVRAK_NO) VALUES (1, 1, 'F1')");
        tr.commit();
    }
};

}  // namespace

TEST_F(ImpossibleNumbers, TypedAmountIsRefusedAndTheRowKeepsWhatWasTyped) {
    Frm_DataModule dm;
    dm.connectTo(path, "masterkey");
    dm.Tbl_Cari_Hareket_Cari.open();
    ASSERT_TRUE(dm.Tbl_Cari_Hareket_Cari.locate("ID", 1));
    dm.Tbl_Cari_Hareket.open();
    dm.Tbl_Cari_Hareket.append();
    dm.Tbl_Cari_Hareket.setValue("ACIKLAMA", "NAKLİYE");
    dm.Tbl_Cari_Hareket.setValue("BORC_ALACAK", "B");
    // A valid amount typed first; every refused value below must leave exactly this 25.5 in place.
    dm.Tbl_Cari_Hareket.setValue("TUTAR", "25.5");
    // Text forms and real doubles are both covered; "1e400" overflows a double to infinity.
    for (const QVariant& typed :
         {QVariant("nan"), QVariant("NaN"), QVariant("inf"), QVariant("-inf"), QVariant("1e400"),
          QVariant(kNaN), QVariant(-kInf)}) {
        SCOPED_TRACE(qPrintable(typed.toString()));
        try {
            dm.Tbl_Cari_Hareket.setValue("TUTAR", typed);
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            // The refusal must name the field, so the user can see which cell was wrong.
            EXPECT_TRUE(e.message().contains("TUTAR")) << qPrintable(e.message());
        }
        // The refusal leaves the dataset in Insert, so the half-typed row is not cancelled or
        // posted.
        EXPECT_EQ(dm.Tbl_Cari_Hareket.state(), db::DatasetState::Insert);
        EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket.value("TUTAR").toDouble(), 25.5);
        EXPECT_EQ(dm.Tbl_Cari_Hareket.value("ACIKLAMA").toString(), "NAKLİYE");
    }
    // Posting the kept 25.5 adds to the account's 100, giving the 125.5 checked next.
    dm.Tbl_Cari_Hareket.post();
    EXPECT_DOUBLE_EQ(dm.Tbl_Cari_Hareket_Cari.value("TOPLAM_BORC").toDouble(), 125.5);
}

TEST_F(ImpossibleNumbers, BoundParameterIsRefusedBeforeTheStatementRuns) {
    auto database = test::TestDatabases::connect(path);
    db::Transaction tr(database.get());
    db::Query q(&tr);
    q.setSql("UPDATE CARI_HAREKET SET TUTAR = :TUTAR WHERE ID = 1001");
    for (double bad : {kNaN, kInf, -kInf}) {
        q.setParam("TUTAR", bad);
        // The throw has to come from the parameter check: row 1001 still holds 100 when 80 is
        // written below.
        EXPECT_THROW(q.execute(), db::DbError);
    }
    // Row 1001 is the account's only movement, so replacing 100 with 80 makes the debit total 80.
    q.setParam("TUTAR", 80.0);
    q.execute();
    EXPECT_DOUBLE_EQ(test::scalar(tr, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 1").toDouble(),
                     80);
}

// Every number a user types into a movement, a job card or an invoice line.
TEST_F(ImpossibleNumbers, TriggersRefuseThemFromAnyClient) {
    // Every number column of movements, job cards and invoice lines, each written as an insert or
    // an update through a raw bound double.
    const char* statements[] = {
        "INSERT INTO CARI_HAREKET (ID, CARI_KART_ID, BORC_ALACAK, TUTAR) VALUES (2, 1, 'B', ?)",
        "UPDATE CARI_HAREKET SET TUTAR = ? WHERE ID = 1001",
        "UPDATE CARI_HAREKET SET MIKTAR = ? WHERE ID = 1001",
        "UPDATE CARI_HAREKET SET BIRIM_FIYAT = ? WHERE ID = 1001",
        "INSERT INTO IS_KARTI (ID, CARI_KART_ID, MIKTAR) VALUES (1, 1, ?)",
        "INSERT INTO IS_KARTI (ID, CARI_KART_ID, BIRIM_FIYAT) VALUES (1, 1, ?)",
        "INSERT INTO IS_KARTI (ID, CARI_KART_ID, MALZEME_MIKTAR) VALUES (1, 1, ?)",
        "INSERT INTO IS_KARTI (ID, CARI_KART_ID, MALZEME_FIYAT) VALUES (1, 1, ?)",
        "INSERT INTO IS_KARTI (ID, CARI_KART_ID, MALZEME_ALIS_FIYAT) VALUES (1, 1, ?)",
        "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, MIKTAR) VALUES (1, 1, ?)",
        "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, BIRIM_FIYAT) VALUES (1, 1, ?)",
        "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, ISKONTO_ORANI) VALUES (1, 1, ?)",
        "INSERT INTO SATIS_FATURASI_ALT (ID, FATURA_ID, KDV_ORANI) VALUES (1, 1, ?)",
    };
    auto database = test::TestDatabases::connect(path);
    db::Transaction tr(database.get());
    for (const char* sql : statements) {
        for (double bad : {kNaN, kInf, -kInf}) {
            SCOPED_TRACE(std::string(sql) + " with " + std::to_string(bad));
            try {
                executeWithRawDouble(tr, sql, bad);
                ADD_FAILURE() << "accepted";
            } catch (const db::DbError& e) {
                // Each trigger refusal must carry the expected "Geçersiz sayı" message text.
                EXPECT_TRUE(e.message().contains("Geçersiz sayı")) << qPrintable(e.message());
            }
        }
        // A finite value still succeeds, which shows the refusals come from the value and not from
        // a broken statement.
        executeWithRawDouble(tr, sql, 2.0);  // a finite value still goes through
        // Undoes the finite row before the next statement, so insert IDs 1 and 2 can be reused and
        // the account total returns to 100.
        tr.rollback();
    }
    EXPECT_DOUBLE_EQ(test::scalar(tr, "SELECT TOPLAM_BORC FROM CARI_KART WHERE ID = 1").toDouble(),
                     100);
}
