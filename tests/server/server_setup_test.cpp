// ortelan-setup through the server into folders that do not exist yet.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "SetupProgram.h"
#include "data/DatabaseSetup.h"
#include "data/Frm_DataModule.h"
#include "data/Frm_DataModule_Firma.h"
#include "data/Settings.h"
#include "db/Database.h"
#include "db/DbError.h"

using namespace ortelan;

namespace {
// Returns the owner uid of the file or folder at path; a failed stat leaves the zero-initialised
// struct, so the result is then 0.
uid_t ownerOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_uid;
}
}  // namespace

TEST(ServerSetup, ANewFolderBelongsToTheServerFromTheStart) {
    // Every test in this file needs the server environment variables; without them it is skipped
    // rather than failed.
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
        GTEST_SKIP() << "run through with_server.sh";
    const QString password = qEnvironmentVariable("ORTELAN_SERVER_PASSWORD");
    test::SetupProgram setup;
    // The setup reads the administrator password from its config, so it is written there before
    // the run.
    data::settings::writeSetting(setup.config(), data::settings::kAdminPasswordKey, password);
    // The owner of the server's own security database is taken as the account the server runs
    // under; the new folders must belong to that account.
    const uid_t server = ownerOf("/var/lib/firebird/3.0/system/security3.fdb");

    const QString folder = qEnvironmentVariable("ORTELAN_SERVER_FOLDER") + "/yeni/veri";
    // run returns only after the setup has exited, with its exit code and output.
    const test::SetupProgram::Result result =
        setup.run({"--db-folder", folder, "--server", "localhost"});
    // ASSERT stops the test here, with the setup's output in the message, since every later check
    // depends on a completed setup.
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.output);
    EXPECT_EQ(ownerOf(folder), server);
    EXPECT_EQ(ownerOf(folder + "/Bos_Data"), server);
    // Each of the three databases must accept a SYSDBA attachment through the server, addressed
    // with the same "localhost:" prefix the setup was given.
    for (const QString& path : {data::settings::registryPath("localhost:" + folder),
                                data::settings::templatePath("localhost:" + folder),
                                data::settings::companyPath("localhost:" + folder, "DEMO")}) {
        db::Database database;
        database.setPath(path);
        database.setCredentials("SYSDBA", password);
        EXPECT_NO_THROW(database.connect()) << qPrintable(path);
    }
    // The config keeps the folder with the server prefix, so the program's later starts also go
    // through the server.
    EXPECT_EQ(data::settings::databaseFolder(setup.config()), "localhost:" + folder);
}

// A Firebird user made for the program, as the README says, instead of SYSDBA.
TEST(ServerSetup, AUserMadeForTheProgramBuildsAndOpensTheDatabases) {
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
        GTEST_SKIP() << "run through with_server.sh";
    const QString folder = qEnvironmentVariable("ORTELAN_SERVER_FOLDER") + "/kullanici";
    // This database exists only to give an attachment for the user statements below.
    db::Database administrator;
    administrator.setPath("localhost:" + qEnvironmentVariable("ORTELAN_SERVER_FOLDER") +
                          "/yonetim.fdb");
    administrator.setCredentials("SYSDBA", qEnvironmentVariable("ORTELAN_SERVER_PASSWORD"));
    administrator.create();
    // CREATE OR ALTER lets a rerun succeed when an earlier run left the user behind.
    administrator.executeImmediate("CREATE OR ALTER USER ORTELAN_TEST PASSWORD 'prog-1'");
    // The setup builds new database files as this user, which needs the right to create databases.
    administrator.executeImmediate("GRANT CREATE DATABASE TO USER ORTELAN_TEST");
    // The destructor drops the user when the test ends, also when an ASSERT below returns early,
    // since locals are destroyed on that return.
    struct DropUser {
        db::Database& db;
        ~DropUser() { db.executeImmediate("DROP USER ORTELAN_TEST"); }
    } dropUser{administrator};

    test::SetupProgram setup;
    // With the user and password in the config, the setup attaches as ORTELAN_TEST instead of
    // SYSDBA.
    data::settings::writeSetting(setup.config(), data::settings::kAdminUserKey, "ORTELAN_TEST");
    data::settings::writeSetting(setup.config(), data::settings::kAdminPasswordKey, "prog-1");
    const test::SetupProgram::Result result =
        setup.run({"--db-folder", folder, "--server", "localhost"});
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.output);

    data::Frm_DataModule_Firma registry;
    // The credentials are read back from the config, which shows the setup kept them; the registry
    // must then list only the DEMO company.
    registry.openRegistry("localhost:" + folder, data::settings::adminPassword(setup.config()),
                          data::settings::adminUser(setup.config()));
    EXPECT_EQ(registry.companyCodes(), QStringList{"DEMO"});
    data::Frm_DataModule company;
    company.connectTo(data::settings::companyPath("localhost:" + folder, "DEMO"), "prog-1",
                      "ORTELAN_TEST");
    // Opening a table reads through the user's own attachment; an exception here fails the test.
    company.Tbl_Cari_Liste.open();
}

// Ctrl+C part way through a server setup: a prompt, clean end, nothing left half-built, and
// the next run completes.
TEST(ServerSetup, InterruptedSetupEndsCleanlyAndTheNextRunCompletes) {
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
        GTEST_SKIP() << "run through with_server.sh";
    test::SetupProgram setup;
    data::settings::writeSetting(setup.config(), data::settings::kAdminPasswordKey,
                                 qEnvironmentVariable("ORTELAN_SERVER_PASSWORD"));
    const QString folder = qEnvironmentVariable("ORTELAN_SERVER_FOLDER") + "/kesilen";
    // Both signals interrupt runs on the same folder, so anything the first run left behind would
    // show in the second.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess p;
        // The program is started directly instead of through run, so it can be signalled while it
        // is still working.
        p.start(setup.path(), {"--db-folder", folder, "--server", "localhost"});
        ASSERT_TRUE(p.waitForStarted(60000));
        const QString target = folder + "/Bos_Data/DATA.FDB";
        // Waits up to two minutes until the target is marked as being built or the process has
        // ended on its own.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return data::setup::beingBuilt(target) || p.state() != QProcess::Running; },
            120000));
        // A process that ended before reaching the target leaves nothing to interrupt, so that
        // counts as a failure.
        ASSERT_TRUE(data::setup::beingBuilt(target)) << "the setup never got there";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000)) << "still running after the signal";
        // NormalExit means the program handled the signal and returned; a process killed by the
        // signal would count as CrashExit.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The exit code is 128 plus the signal number, as shells report it: 130 for SIGINT and 143
        // for SIGTERM on Linux.
        EXPECT_EQ(p.exitCode(), 128 + signal);
        EXPECT_FALSE(data::setup::beingBuilt(target));
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    const test::SetupProgram::Result again =
        setup.run({"--db-folder", folder, "--server", "localhost"});
    EXPECT_EQ(again.exitCode, 0) << qPrintable(again.output);
    // The folder is used without the server prefix here, since the file is looked up on the local
    // file system.
    EXPECT_TRUE(QFileInfo::exists(data::settings::companyPath(folder, "DEMO")));
}
