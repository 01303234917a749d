// ortelan-setup through the server into folders that do not exist yet.

#include "SetupProgram.h"
#include "data/Settings.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ortelan;

namespace {
uid_t ownerOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_uid;
}
}  // namespace

TEST(ServerSetup, ANewFolderBelongsToTheServerFromTheStart) {
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER")) GTEST_SKIP() << "run through with_server.sh";
    const QString password = qEnvironmentVariable("ORTELAN_SERVER_PASSWORD");
    test::SetupProgram setup;
    data::settings::writeSetting(setup.config(), data::settings::kAdminPasswordKey, password);
    const uid_t server = ownerOf("/var/lib/firebird/3.0/system/security3.fdb");

    const QString folder = qEnvironmentVariable("ORTELAN_SERVER_FOLDER") + "/yeni/veri";
    const test::SetupProgram::Result result = setup.run({"--db-folder", folder, "--server", "localhost"});
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.output);
    EXPECT_EQ(ownerOf(folder), server);
    EXPECT_EQ(ownerOf(folder + "/Bos_Data"), server);
    for (const QString& path : {data::settings::registryPath("localhost:" + folder),
                                data::settings::templatePath("localhost:" + folder),
                                data::settings::companyPath("localhost:" + folder, "DEMO")}) {
        db::Database database;
        database.setPath(path);
        database.setCredentials("SYSDBA", password);
        EXPECT_NO_THROW(database.connect()) << qPrintable(path);
    }
    EXPECT_EQ(data::settings::databaseFolder(setup.config()), "localhost:" + folder);
}
