/*
 * Runs the database-folder setup on an empty temporary folder and checks what it builds. The
 * registry must name the DEMO company and hold user '1' with a hashed password, and the DEMO
 * database must hold sample accounts, movements and invoices whose debit totals agree. A second
 * run must report everything as existing and leave the DEMO file untouched, and building the
 * template again must fail. The second test races two threads building one company database from
 * the template and expects exactly one to succeed.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <thread>

#include "Sql.h"
#include "TestDatabases.h"
#include "data/DatabaseSetup.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "db/DbError.h"

using namespace ortelan;

TEST(Setup, BuildsWhatIsMissingAndNeverOverwrites) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // A fresh folder gives exactly three report lines, each beginning with "oluşturuldu"; the
    // password passed here is the one later checked for user '1'.
    QStringList report = data::setup::prepareDatabaseFolder(folder, "x", "ilk-şifre");
    ASSERT_EQ(report.size(), 3);
    for (const QString& line : report)
        EXPECT_TRUE(line.startsWith("oluşturuldu")) << qPrintable(line);

    auto registry = test::TestDatabases::connect(data::settings::registryPath(folder));
    db::Transaction rtr(registry.get());
    EXPECT_EQ(
        test::scalar(rtr, "SELECT DATA_YOL FROM FIRMA_TANIM WHERE FIRMA_KODU = 'DEMO'").toString(),
        "DEMO");
    const QString stored =
        test::scalar(rtr, "SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = '1'").toString();
    EXPECT_TRUE(data::checkPassword(stored, "ilk-şifre").matches);
    // The fragment "ilk" of the password must not appear anywhere in the stored value.
    EXPECT_FALSE(stored.contains("ilk")) << "never in the clear";
    rtr.commit();
    registry->disconnect();

    auto demo = test::TestDatabases::connect(data::settings::companyPath(folder, "DEMO"));
    db::Transaction tr(demo.get());
    EXPECT_GE(test::scalar(tr, "SELECT COUNT(*) FROM CARI_KART").toInt(), 10);
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(DISTINCT EVRAK_TIPI) FROM CARI_HAREKET").toInt() >= 4,
              true);
    EXPECT_GE(test::scalar(tr, "SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), 1);
    // Counts accounts whose TOPLAM_BORC differs from the sum of their movements' BORC_TUTAR;
    // COALESCE makes an account without movements compare against 0, and the sample data must give
    // no such account.
    EXPECT_EQ(
        test::scalar(
            tr,
            "SELECT COUNT(*) FROM CARI_KART k WHERE k.TOPLAM_BORC <> "
            "(SELECT COALESCE(SUM(BORC_TUTAR), 0) FROM CARI_HAREKET h WHERE h.CARI_KART_ID = k.ID)")
            .toInt(),
        0);
    tr.commit();
    demo->disconnect();

    const auto sizeBefore = QFileInfo(data::settings::companyPath(folder, "DEMO")).lastModified();
    // Runs setup again with another password; every line must now begin with "var", and the DEMO
    // file's modification time must stay as it was.
    report = data::setup::prepareDatabaseFolder(folder, "x", "başka");
    for (const QString& line : report) EXPECT_TRUE(line.startsWith("var")) << qPrintable(line);
    EXPECT_EQ(QFileInfo(data::settings::companyPath(folder, "DEMO")).lastModified(), sizeBefore);
    // The template already exists, so building it again at its own path is refused with DbError.
    EXPECT_THROW(data::setup::createCompanyTemplate(data::settings::templatePath(folder), "x"),
                 db::DbError);
}

// Two workstations making a company database of one name at the same instant: each builds
// its own partial file, one of them puts it in place, the other is told the file exists,
// and nothing half-built is left.
TEST(Setup, TwoBuildsOfOneCompanyAtOnceLeaveOneWholeDatabase) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    data::setup::prepareDatabaseFolder(folder, "x", "1234");
    const QString templ = data::settings::templatePath(folder);
    const QString target = data::settings::companyPath(folder, "2026_10_11_12");
    std::atomic<int> built{0};
    QStringList refusals;
    std::mutex refusalsLock;
    const auto build = [&] {
        try {
            // Both threads run this at once: a success counts in the atomic, and a refusal appends
            // its message under the mutex because both threads may append.
            data::setup::createCompanyDatabase(templ, target, data::settings::kAdminUser, "x");
            ++built;
        } catch (const db::DbError& e) {
            const std::lock_guard lock(refusalsLock);
            refusals << e.message();
        }
    };
    std::thread first(build), second(build);
    first.join();
    second.join();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(refusals, QStringList{"Veri tabanı dosyası zaten var: " + target});
    // No build may remain marked for the target, and the file that won must be a whole database
    // with its CARI_GRUP row.
    EXPECT_FALSE(data::setup::beingBuilt(target));
    auto company = test::TestDatabases::connect(target);
    db::Transaction tr(company.get());
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(*) FROM CARI_GRUP").toInt(), 1);
}
