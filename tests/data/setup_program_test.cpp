// ortelan-setup as an administrator runs it: interrupted at several points (a closed
// terminal, kill -9, Ctrl+C, SIGTERM) and run again, and its refusals.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "SetupProgram.h"
#include "Sql.h"
#include "TestDatabases.h"
#include "data/DatabaseSetup.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "db/DbError.h"

using namespace ortelan;

namespace {

// The last statement of each build leaves its mark; a file under its final name must have it.
bool isComplete(const QString& path, const QString& lastMark) {
    // Any failure to open or query the file counts as incomplete, including a missing table or a
    // broken file.
    try {
        auto database = test::TestDatabases::connect(path);
        db::Transaction tr(database.get());
        return test::scalar(tr, lastMark).toInt() > 0;
    } catch (const db::DbError&) {
        return false;
    }
}

struct Target {
    QString relative, lastMark;
};
// Each file the setup builds, with a query whose count is above 0 only once its last build step
// has run.
const Target kTargets[] = {
    {"FIRMA.FDB", "SELECT COUNT(*) FROM KULLANICI"},
    {"Bos_Data/DATA.FDB", "SELECT COUNT(*) FROM CARI_GRUP"},
    {"DEMO.FDB", "SELECT COUNT(*) FROM SATIS_FATURASI_ALT"},
};

QStringList leftovers(const QString& folder) {
    QStringList found;
    // Temporary build files carry ".kurulum" in their names, anywhere under the folder.
    QDirIterator it(folder, {"*.kurulum*"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

}  // namespace

TEST(SetupProgram, InterruptedAnywhereLeavesNothingALaterRunAccepts) {
    const struct {
        const char* name;
        int signal;
        const char* buildingFile;  // interrupted while this file is being built
    } cases[] = {
        {"kill -9 while building the registry", SIGKILL, "FIRMA.FDB"},
        {"kill -9 while building the template", SIGKILL, "Bos_Data/DATA.FDB"},
        {"kill -9 while filling the DEMO company", SIGKILL, "DEMO.FDB"},
        {"terminal closed while building the template", SIGHUP, "Bos_Data/DATA.FDB"},
        {"Ctrl+C while building the registry", SIGINT, "FIRMA.FDB"},
        {"SIGTERM while filling the DEMO company", SIGTERM, "DEMO.FDB"},
    };
    test::SetupProgram setup;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("veri");
        QProcess p;
        p.start(setup.path(), {"--db-folder", folder});
        ASSERT_TRUE(p.waitForStarted(60000));
        const QString target = folder + "/" + c.buildingFile;
        QElapsedTimer waited;
        waited.start();
        // Polls every 500 µs for up to 120 s. It also stops early if the setup exits before
        // reaching the target file.
        while (!data::setup::beingBuilt(target) && p.state() == QProcess::Running &&
               waited.elapsed() < 120000)
            QThread::usleep(500);
        ASSERT_TRUE(data::setup::beingBuilt(target)) << "the setup never got there";
        ::kill(pid_t(p.processId()), c.signal);
        ASSERT_TRUE(p.waitForFinished(30000)) << "still running after the signal";
        // Only SIGINT and SIGTERM are caught. SIGKILL and SIGHUP are checked only by the
        // final-name rule and the rerun below.
        if (c.signal == SIGINT || c.signal == SIGTERM) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no crash on the way out";
            // The exit code is 128 plus the signal number, e.g. 130 for SIGINT (2) and 143 for
            // SIGTERM (15).
            EXPECT_EQ(p.exitCode(), 128 + c.signal);
            // Unless the signal came after the last statement, when all is built anyway.
            EXPECT_TRUE(p.readAllStandardError().contains("Kurulum yarıda kesildi.") ||
                        isComplete(folder + "/DEMO.FDB", kTargets[2].lastMark));
            EXPECT_EQ(leftovers(folder), QStringList()) << "it cleans up after itself";
        }
        for (const Target& t : kTargets) {
            const QString path = folder + "/" + t.relative;
            // A file that exists under its final name must be fully built; a half-built one must
            // never carry that name.
            if (QFileInfo::exists(path)) {
                EXPECT_TRUE(isComplete(path, t.lastMark)) << qPrintable(path);
            }
        }

        // Rerunning the setup on the same folder must finish every file and remove whatever an
        // uncaught signal left behind.
        const test::SetupProgram::Result again = setup.run({"--db-folder", folder});
        EXPECT_EQ(again.exitCode, 0) << qPrintable(again.output);
        for (const Target& t : kTargets)
            EXPECT_TRUE(isComplete(folder + "/" + t.relative, t.lastMark))
                << qPrintable(t.relative);
        EXPECT_EQ(leftovers(folder), QStringList());
    }
}

TEST(SetupProgram, RefusesAnEmptyFolderAndSaysWhenTheConfigurationNamesAnother) {
    test::SetupProgram setup;
    // An empty folder argument is a usage error with exit code 2.
    const test::SetupProgram::Result empty = setup.run({"--db-folder", ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.output.contains("--db-folder DIR gerekli")) << qPrintable(empty.output);

    QTemporaryDir dir;
    const QString first = dir.filePath("birinci"), second = dir.filePath("ikinci");
    ASSERT_EQ(setup.run({"--db-folder", first}).exitCode, 0);
    EXPECT_EQ(data::settings::databaseFolder(setup.config()), first);
    // A second folder still builds (exit 0), but the configuration keeps the first folder and the
    // output says which folder it names.
    const test::SetupProgram::Result another = setup.run({"--db-folder", second});
    EXPECT_EQ(another.exitCode, 0) << qPrintable(another.output);
    EXPECT_TRUE(another.output.contains("Ayar dosyası hâlâ ilk klasörü gösteriyor: " + first))
        << qPrintable(another.output);
    EXPECT_EQ(data::settings::databaseFolder(setup.config()), first)
        << "never changed behind the user's back";

    const QString blocked = dir.filePath("dosya");
    QFile(blocked).open(QIODevice::WriteOnly);
    // A folder under a regular file cannot be created, so the setup exits with code 1 and names
    // the path.
    const test::SetupProgram::Result unmakeable = setup.run({"--db-folder", blocked + "/veri"});
    EXPECT_EQ(unmakeable.exitCode, 1);
    EXPECT_TRUE(
        unmakeable.output.startsWith("Veri tabanı klasörü oluşturulamadı: " + blocked + "/veri"))
        << qPrintable(unmakeable.output);
}
