// SIGTERM and SIGINT end the program within seconds in every state, embedded, and leave
// the databases free for the next start.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TerminationRun.h"
#include "TestDatabases.h"
#include "data/IniFile.h"
#include "data/Settings.h"

using namespace ortelan;

TEST(Termination, EverySignalInEveryStateEndsTheProgramAndFreesTheDatabases) {
    for (const char* state : {"login", "logged-in", "modal", "startup-error"}) {
        for (int signal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(qPrintable(test::stateName(state, signal)));
            test::TestDatabases dbs;
            dbs.newRegistry();
            const QString demo =
                test::TestDatabases::companyAt(data::settings::companyPath(dbs.folder(), "DEMO"));
            QTemporaryDir programFolder;
            const QString folder =
                QString(state) == "startup-error" ? dbs.folder() + "/yok" : dbs.folder();
            data::IniFile::write(data::settings::configFile(programFolder.path()), "DB_YOL",
                                 "Veri Tabani Yol", folder);

            if (!test::expectSignalEndsIt(ORTELAN_TERMINATION_DRIVER, programFolder.path(), state,
                                          signal))
                continue;
            // The next start finds both files free.
            EXPECT_NO_THROW(
                test::TestDatabases::connect(data::settings::registryPath(dbs.folder())));
            EXPECT_NO_THROW(test::TestDatabases::connect(demo));
        }
    }
}
