/*
 * Provides the test fixture for the job card screens. SetUp writes accounts, definitions and job
 * cards to the company database in one committed transaction, then connects the data module and a
 * second connection, `other`. `committed` and `table` read through `other` in a fresh transaction
 * each, so a test checks only what the screens have committed. `onJobCards` registers a step and
 * the F3 closer, then opens the job cards of an account the way the account list does.
 */
#pragma once

#include <QDir>

#include "CompanyScreenTest.h"
#include "ModalSteps.h"
#include "Sql.h"
#include "jobs/TFrm_Is_Karti.h"

namespace ortelan::test {

// Triggers the Cancel command as F3 does. If the screen is still visible, the test records a
// failure and rejects the dialog itself, so a broken Cancel fails the test instead of leaving the
// modal open.
inline void closeWithF3(jobs::TFrm_Is_Karti& screen) {
    screen.command(ui::EntryScreen::Cancel)->trigger();
    if (!screen.isVisible()) return;
    ADD_FAILURE() << "F3 did not close the job cards";
    // The qualified call runs QDialog's own done, skipping any override in TFrm_Is_Karti.
    screen.QDialog::done(QDialog::Rejected);
}

// Two accounts with job cards (one saved, one reopened, one from yesterday for account 1;
// one for account 2) and a third without any, the definitions they refer to, a worksite
// name with an apostrophe.
class JobsTest : public CompanyScreenTest {
  protected:
    // Read-only check connection: tests read through it only after the screen has committed.
    std::unique_ptr<db::Database> other;  // another workstation, to read what was committed

    void SetUp() override {
        // Creates the Ayarlar folder under the program path before the data module connects;
        // mkpath also succeeds when the folder already exists.
        QDir(program.path()).mkpath(QStringLiteral("Ayarlar"));
        auto setup = TestDatabases::connect(path);
        db::Transaction tr(setup.get());
        // Card 3's date is CURRENT_DATE - 1, so it is yesterday on whatever day the tests run.
        // 'O''NEIL' is SQL's doubled quote and stores O'NEIL. Each sequence restarts at 100, so
        // rows added by a test get IDs from 100 up and never clash with the seeded IDs 1–4.
        for (const char* sql : {
                 "INSERT INTO CARI_GRUP (PR_ID, PR_PARENT, PR_NAME) VALUES (20, -1, 'İNŞAAT')",
                 "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID, ADRES_1, TEL_NO_1) "
                 "VALUES (1, '120.001', 'AKSU HAFRİYAT', 20, 'Atatürk Cad. No: 12', "
                 "'(532)111-2233')",
                 "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (2, "
                 "'120.002', 'ALTIN YAPI', 20)",
                 "INSERT INTO CARI_KART (ID, CARI_KODU, UNVANI, CARI_GRUP_ID) VALUES (3, "
                 "'120.003', 'BOŞ İNŞAAT', 20)",
                 "INSERT INTO IS_MAKINALARI (ID, PLAKA) VALUES (1, '41 HK 352')",
                 "INSERT INTO IS_MAKINALARI (ID, PLAKA) VALUES (2, '34 ABC 123')",
                 "INSERT INTO IS_TANIMLARI (ID, ACIKLAMA, BIRIM_FIYAT, BIRIM) VALUES (1, "
                 "'EKSKAVATÖR ÇALIŞMASI', 1800, 'SAAT')",
                 "INSERT INTO IS_TANIMLARI (ID, ACIKLAMA, BIRIM_FIYAT, BIRIM) VALUES (2, 'KAMYON "
                 "NAKLİYE', 2200, 'SEFER')",
                 "INSERT INTO IS_YERI_TANIMLARI (ID, CARI_KART_ID, IS_YERI) VALUES (1, 1, 'ÇANKAYA "
                 "ŞANTİYESİ')",
                 "INSERT INTO IS_YERI_TANIMLARI (ID, CARI_KART_ID, IS_YERI) VALUES (2, 1, 'O''NEIL "
                 "SİTESİ')",
                 "INSERT INTO IS_YERI_TANIMLARI (ID, CARI_KART_ID, IS_YERI) VALUES (3, 2, 'İZMİT "
                 "DOLGU')",
                 "INSERT INTO MALZEME (ID, MALZEME) VALUES (1, 'MICIR')",
                 "INSERT INTO MALZEME (ID, MALZEME) VALUES (2, 'KUM')",
                 "INSERT INTO MALZEME_FIRMA (ID, FIRMA) VALUES (1, 'KARATAŞ OCAĞI')",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, ACIKLAMA, PLAKA_ID, "
                 "ISIN_YAPILDIGI_YER_ID, YAPILAN_IS_ID, "
                 "MALZEME_ID, MALZEME_ALINDIGIYER, MALZEME_MIKTAR, MALZEME_FIYAT, IS_BASLANGIC, "
                 "IS_BITIS, MOLA, MIKTAR, "
                 "BIRIM_FIYAT, EDIT_RECORD) VALUES (1, 1, '2025-01-10', 'Kazı', 1, 1, 1, 1, 1, 10, "
                 "50, "
                 "'2025-01-10 08:00', '2025-01-10 17:30', 60, 8.30, 1800, 'P')",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, ACIKLAMA, PLAKA_ID, "
                 "ISIN_YAPILDIGI_YER_ID, YAPILAN_IS_ID, "
                 "MIKTAR, BIRIM_FIYAT, EDIT_RECORD) VALUES (2, 1, '2025-02-05', 'Dolgu', 2, 2, 2, "
                 "3, 2200, 'E')",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, ACIKLAMA, MIKTAR, BIRIM_FIYAT, "
                 "EDIT_RECORD) "
                 "VALUES (3, 1, CURRENT_DATE - 1, 'Dünkü iş', 1, 100, 'P')",
                 "INSERT INTO IS_KARTI (ID, CARI_KART_ID, TARIH, ACIKLAMA, PLAKA_ID, "
                 "ISIN_YAPILDIGI_YER_ID, YAPILAN_IS_ID, "
                 "MIKTAR, BIRIM_FIYAT, EDIT_RECORD) VALUES (4, 2, '2025-01-20', 'Altın kazı', 1, "
                 "3, 1, 2, 1000, 'I')",
                 "ALTER SEQUENCE GEN_IS_KARTI_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_IS_YERI_TANIMLARI_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_IS_MAKINALARI_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_IS_TANIMLARI_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_MALZEME_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_MALZEME_FIRMA_ID RESTART WITH 100",
                 "ALTER SEQUENCE GEN_CARI_HAREKET_ID RESTART WITH 100",
             })
            exec(tr, QString::fromUtf8(sql));
        // The commit comes before both connections below, so the data module and `other` both see
        // the seed.
        tr.commit();
        dm.connectTo(path, "masterkey");
        other = TestDatabases::connect(path);
    }

    // Only what was committed, read in a fresh transaction of the other workstation.
    QVariant committed(const QString& sql) {
        // A new transaction per call, so the read reflects commits made since any earlier call.
        db::Transaction fresh(other.get());
        return scalar(fresh, sql);
    }

    // Every committed row of a table, every column, in key order.
    QStringList table(const QString& name) {
        db::Transaction fresh(other.get());
        db::Query q(&fresh);
        // `name` is pasted into the SQL, so only table names that come from test code belong here.
        // Every table read this way needs an ID column for the ordering.
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(name));
        q.execute();
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.fields().size(); ++c) values << q.value(c).toString();
            // A row with ID 1 and MALZEME MICIR becomes "1|MICIR". A null column turns into an
            // empty field.
            rows << values.join(u'|');
        }
        return rows;
    }

    // Runs `step` in the job cards of an account, opened as the account list opens them;
    // F3 ends them when the step leaves them open.
    void onJobCards(const QVariant& account, std::function<void(jobs::TFrm_Is_Karti&)> step) {
        // The step and the F3 closer are registered first, because they must be in place when
        // openJobCards shows the screen.
        onModal<jobs::TFrm_Is_Karti>(step, closeWithF3);
        navigator.openJobCards(nullptr, account);
    }
};

}  // namespace ortelan::test
