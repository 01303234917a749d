/*
 * Forms the configuration file path and the database file names from a folder, reads and writes
 * the keys of the DB_YOL section through IniFile, and tells server paths from local ones. Names
 * are joined with "/" whatever the platform.
 */
#include "Settings.h"

#include "IniFile.h"

namespace ortelan::data::settings {

QString configFile(const QString& programFolder) {
    return programFolder + QStringLiteral("/Ayarlar/Db_Ayar.ini");
}

bool writeSetting(const QString& configFile, const QString& key, const QString& value) {
    // Always owner-only, because the same file holds the administrator's password.
    return IniFile::write(configFile, kSection, key, value, /*ownerOnly=*/true);
}

QString databaseFolder(const QString& configFile) {
    // No fallback: an unset folder comes back empty, which databaseFolderProblem reports.
    return IniFile::read(configFile, kSection, kFolderKey);
}

QString adminPassword(const QString& configFile) {
    return IniFile::read(configFile, kSection, kAdminPasswordKey, QStringLiteral("quillfern"));
}

QString adminUser(const QString& configFile) {
    return IniFile::read(configFile, kSection, kAdminUserKey, kAdminUser);
}

QString defaultUserPassword(const QString& configFile) {
    return IniFile::read(configFile, kSection, kDefaultUserPasswordKey, QStringLiteral("1234"));
}

QString registryPath(const QString& databaseFolder) {
    return databaseFolder + QStringLiteral("/FIRMA.FDB");
}

QString companyPath(const QString& databaseFolder, const QString& dataYol) {
    return databaseFolder + u'/' + dataYol + QStringLiteral(".FDB");
}

QString templatePath(const QString& databaseFolder) {
    return databaseFolder + QStringLiteral("/Bos_Data/DATA.FDB");
}

// Examples: "C:\data" is local (drive letter); "localhost:/var/db" is a server path (colon before
// any slash); "host/3050:/var/db" is one because "3050" reads as a port; "ab/cd:x" and "/var/a:b"
// are local. colon == 1 guarantees that front() has a character to look at.
bool isServerPath(const QString& path) {
    const qsizetype colon = path.indexOf(u':');
    const qsizetype slash = path.indexOf(u'/');
    // "C:\..." is a drive letter, a local path of the older installations, not a server "C".
    if (colon == 1 && path.front().isLetter()) return false;
    if (colon > 0 && slash > 0 && slash < colon) {  // "host/port:path"
        bool isPort = false;
        path.mid(slash + 1, colon - slash - 1).toInt(&isPort);
        return isPort;
    }
    return colon > 0 && (slash < 0 || colon < slash);
}

QString localFilePath(const QString& path) {
    // Drops everything up to the first colon: "localhost:/var/db" gives "/var/db"; a local path is
    // returned as it is.
    return isServerPath(path) ? path.mid(path.indexOf(u':') + 1) : path;
}

}  // namespace ortelan::data::settings
