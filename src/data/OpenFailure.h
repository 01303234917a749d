#pragma once

#include <QString>
#include <optional>

namespace ortelan::db {
class DbError;
}

namespace ortelan::data {

// Why the registry or a company database could not be opened, told so that the user
// knows which file or setting to fix: a Turkish sentence naming it, then the database's
// own text where there is one.

// Problems found before the database is asked: no folder configured, a local folder that
// is not there.
std::optional<QString> databaseFolderProblem(const QString& databaseFolder,
                                             const QString& configFile);

QString explainRegistryFailure(const QString& databaseFolder, const QString& configFile,
                               const db::DbError& error);
QString explainCompanyFailure(const QString& companyCode, const QString& companyPath,
                              const QString& configFile, const db::DbError& error);

}  // namespace ortelan::data
