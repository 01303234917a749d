// ortelan-setup: builds the registry, the empty company template and the DEMO company in
// a database folder, and points the program's configuration at it when it has none.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "DatabaseSetup.h"
#include "Settings.h"
#include "TerminationSignals.h"
#include "db/Database.h"
#include "db/DbError.h"

using namespace ortelan;
using namespace ortelan::data;

namespace {

// Returns 2 without a folder, 1 when setup fails or the configuration cannot be written, 0
// otherwise. The application object lives only in here, so it is gone before main shuts the client
// down.
int run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Veri tabanı klasörünü hazırlar."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(
        QStringLiteral("db-folder"), QStringLiteral("Veri tabanı klasörü."), QStringLiteral("DIR"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"), QStringLiteral("Firebird sunucusu (çok istasyonlu kullanım)."),
        QStringLiteral("HOST"));
    parser.addOption(folderOption);
    parser.addOption(serverOption);
    parser.process(app);
    if (!parser.isSet(folderOption) || parser.value(folderOption).trimmed().isEmpty()) {
        std::fprintf(stderr,
                     "--db-folder DIR gerekli: veri tabanlarının kurulacağı klasörü verin.\n");
        return 2;
    }

    // A relative folder is made absolute against the current directory, so the folder written to
    // the configuration does not depend on where the program later starts.
    const QString localFolder = QDir(parser.value(folderOption)).absolutePath();
    // With --server the result has the "host:path" form: "--server localhost --db-folder data" run
    // in /srv gives "localhost:/srv/data".
    const QString folder =
        parser.isSet(serverOption) ? parser.value(serverOption) + u':' + localFolder : localFolder;
    // The configuration is the one beside this executable, so setup and the program read the same
    // file when they are installed together.
    const QString config = settings::configFile(QCoreApplication::applicationDirPath());
    setup::setAdministrator(settings::adminUser(config));
    // A pending signal becomes a DbError thrown from inside setup; the catch below reports it and
    // returns 1, and main then turns the status into the signal's.
    setup::setInterruptionCheck([] {
        if (data::pendingTerminationSignal())
            throw ortelan::db::DbError(QStringLiteral("Kurulum yarıda kesildi."));
    });
    try {
        const QStringList report = setup::prepareDatabaseFolder(
            folder, settings::adminPassword(config), settings::defaultUserPassword(config));
        for (const QString& line : report) std::printf("%s\n", qPrintable(line));
    } catch (const ortelan::db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // The folder is written only when none is configured; a different configured folder is left
    // untouched and only reported, and the same folder prints nothing.
    const QString configured = settings::databaseFolder(config);
    if (configured.isEmpty()) {
        if (!settings::writeSetting(config, settings::kFolderKey, folder)) {
            std::fprintf(stderr, "Ayar dosyası yazılamadı: %s\n", qPrintable(config));
            return 1;
        }
        std::printf("ayar:        %s -> %s\n", qPrintable(config), qPrintable(folder));
    } else if (configured != folder) {
        std::fprintf(
            stderr,
            "Ayar dosyası hâlâ ilk klasörü gösteriyor: %s\n"
            "Programın bu klasörü kullanması için %s dosyasındaki \"%s\" ayarını %s yapın.\n",
            qPrintable(configured), qPrintable(config), qPrintable(settings::kFolderKey),
            qPrintable(folder));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked before the client library starts its threads: Ctrl+C and SIGTERM are taken
    // between two statements, the half-built file is removed and the client shuts down in
    // order instead of racing the exit.
    data::blockTerminationSignals();
    int result = run(argc, argv);
    ortelan::db::shutdownClient();
    // The signal is still pending because it stays blocked; exit status follows the shell
    // convention, so SIGINT (2) gives 130.
    if (const int signal = data::pendingTerminationSignal()) result = 128 + signal;
    return result;
}
