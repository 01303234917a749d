#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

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
    EXPECT_FALSE(stored.contains("ilk")) << "never in the clear";
    rtr.commit();
    registry->disconnect();

    auto demo = test::TestDatabases::connect(data::settings::companyPath(folder, "DEMO"));
    db::Transaction tr(demo.get());
    EXPECT_GE(test::scalar(tr, "SELECT COUNT(*) FROM CARI_KART").toInt(), 10);
    EXPECT_EQ(test::scalar(tr, "SELECT COUNT(DISTINCT EVRAK_TIPI) FROM CARI_HAREKET").toInt() >= 4,
              true);
    EXPECT_GE(test::scalar(tr, "SELECT COUNT(*) FROM SATIS_FATURASI_UST").toInt(), 1);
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
    report = data::setup::prepareDatabaseFolder(folder, "x", "başka");
    for (const QString& line : report) EXPECT_TRUE(line.startsWith("var")) << qPrintable(line);
    EXPECT_EQ(QFileInfo(data::settings::companyPath(folder, "DEMO")).lastModified(), sizeBefore);
    EXPECT_THROW(data::setup::createCompanyTemplate(data::settings::templatePath(folder), "x"),
                 db::DbError);
}
