// SIGTERM and SIGINT end the program within seconds in every state through the server,
// and the server holds no attachment of it afterwards.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "../app/TerminationRun.h"
#include "Sql.h"
#include "data/DatabaseSetup.h"
#include "data/IniFile.h"
#include "data/Settings.h"

using namespace ortelan;

namespace {

// Counts the server's attachments whose remote process id is pid, read from the MON$ATTACHMENTS
// monitoring table over a new SYSDBA attachment; that attachment carries the test's own process
// id, so it is not counted.
int attachmentsOf(const QString& path, const QString& password, qint64 pid) {
    db::Database database;
    database.setPath(path);
    database.setCredentials("SYSDBA", password);
    database.connect();
    db::Transaction tr(&database);
    return test::scalar(
               tr,
               QString("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid))
        .toInt();
}

}  // namespace

TEST(ServerTermination, EverySignalInEveryStateEndsTheProgramAndLeavesNoAttachment) {
    if (!qEnvironmentVariableIsSet("ORTELAN_SERVER_FOLDER"))
        GTEST_SKIP() << "run through with_server.sh";
    const QString folder = "localhost:" + qEnvironmentVariable("ORTELAN_SERVER_FOLDER");
    const QString password = qEnvironmentVariable("ORTELAN_SERVER_PASSWORD");
    // The registry and DEMO databases are built once, before the loops, and every run shares them.
    data::setup::prepareDatabaseFolder(folder, password, "1234");
    const QString registry = data::settings::registryPath(folder);
    const QString demo = data::settings::companyPath(folder, "DEMO");

    // Four states times two signals give eight runs, each with a new program folder and config.
    for (const char* state : {"login", "logged-in", "modal", "startup-error"}) {
        for (int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(qPrintable(test::stateName(state, signal)));
            QTemporaryDir programFolder;
            const QString config = data::settings::configFile(programFolder.path());
            data::IniFile::write(config, "DB_YOL", "Veri Tabani Yol",
                                 QString(state) == "startup-error" ? folder + "/yok" : folder);
            data::IniFile::write(config, "DB_YOL", data::settings::kAdminPasswordKey, password);

            const qint64 pid = test::expectSignalEndsIt(ORTELAN_TERMINATION_DRIVER,
                                                        programFolder.path(), state, signal);
            // A zero pid leaves nothing to look up, so the attachment check is skipped for that
            // run.
            if (!pid) continue;
            for (const QString& path : {registry, demo})
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return attachmentsOf(path, password, pid) == 0; }, 20000))
                    << qPrintable(path);
        }
    }
}
