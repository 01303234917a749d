// ortelan-setup: builds the registry, the empty company template and the DEMO company in
// a database folder, and points the program's configuration at it when it has none.

#include "DatabaseSetup.h"
#include "Settings.h"
#include "db/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace ortelan::data;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Veri tabanı klasörünü hazırlar."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("db-folder"),
                                          QStringLiteral("Veri tabanı klasörü."), QStringLiteral("DIR"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Firebird sunucusu (çok istasyonlu kullanım)."),
                                          QStringLiteral("HOST"));
    parser.addOption(folderOption);
    parser.addOption(serverOption);
    parser.process(app);
    if (!parser.isSet(folderOption)) {
        std::fprintf(stderr, "--db-folder DIR gerekli.\n");
        return 2;
    }

    const QString localFolder = QDir(parser.value(folderOption)).absolutePath();
    const QString folder = parser.isSet(serverOption)
                               ? parser.value(serverOption) + u':' + localFolder
                               : localFolder;
    const QString config = settings::configFile(QCoreApplication::applicationDirPath());
    try {
        QDir().mkpath(localFolder);
        const QStringList report = setup::prepareDatabaseFolder(
            folder, settings::adminPassword(config), settings::defaultUserPassword(config));
        for (const QString& line : report) std::printf("%s\n", qPrintable(line));
    } catch (const ortelan::db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (settings::databaseFolder(config).isEmpty()) {
        if (!settings::writeSetting(config, settings::kFolderKey, folder)) {
            std::fprintf(stderr, "Ayar dosyası yazılamadı: %s\n", qPrintable(config));
            return 1;
        }
        std::printf("ayar:        %s -> %s\n", qPrintable(config), qPrintable(folder));
    }
    return 0;
}
