#pragma once

#include <QString>

namespace ortelan::data {

// The configuration file "Ayarlar/Db_Ayar.ini" beside the program and the file names
// the program forms from it. Database file names are the folder and the name joined by
// "/"; company databases always use the ".FDB" spelling so that creating, opening and
// deleting name one file on a case-sensitive file system.
namespace settings {

inline const QString kSection = QStringLiteral("DB_YOL");
inline const QString kFolderKey = QStringLiteral("Veri Tabani Yol");
inline const QString kAdminPasswordKey = QStringLiteral("Yonetici Sifresi");
inline const QString kDefaultUserPasswordKey = QStringLiteral("Ilk Kullanici Sifresi");
inline const QString kAdminUserKey = QStringLiteral("Yonetici Kullanici");
inline const QString kAdminUser = QStringLiteral("SYSDBA");

QString configFile(const QString& programFolder);
// Writes one key of the configuration file, which holds the administrator's password:
// readable by its owner only.
bool writeSetting(const QString& configFile, const QString& key, const QString& value);
QString databaseFolder(const QString& configFile);
// The database administrator's password; the built-in value is the default.
QString adminPassword(const QString& configFile);
// The database user the program connects as; SYSDBA unless a server user was made for it.
QString adminUser(const QString& configFile);
// The password the delivered user "1" starts with, shown on the first-use box.
QString defaultUserPassword(const QString& configFile);

QString registryPath(const QString& databaseFolder);
QString companyPath(const QString& databaseFolder, const QString& dataYol);
QString templatePath(const QString& databaseFolder);

// "host:/path" goes through a server; the file itself lives at "/path".
bool isServerPath(const QString& path);
QString localFilePath(const QString& path);

}  // namespace settings
}  // namespace ortelan::data
