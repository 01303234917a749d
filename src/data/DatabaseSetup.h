#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ortelan::db {
class Database;
}

namespace ortelan::data::setup {

// The database user the builders connect as (SYSDBA unless set); with a server, the
// databases belong to that user.
void setAdministrator(const QString& user);

// Called between the statements and steps of a setup; throws to stop it (an interrupted
// setup removes the file it was building).
void setInterruptionCheck(std::function<void()> check);

// Creates the database folder when it is missing. For a server ("host:" prefix) the new
// folder belongs to the server's account from the start; a folder that cannot be made (or
// given to the server) is refused by name.
void makeDatabaseFolder(const QString& databaseFolder);

// Runs one of the bundled schema scripts (":/sql/company.sql", ...) statement by
// statement, each committed on its own.
void runScript(db::Database& database, const QString& resourcePath);
// The statements of a bundled script, in order.
QStringList scriptStatements(const QString& resourcePath);

// The name a database file is built under until it is complete (each build adds a suffix
// of its own to it), and whether a build of `path` is under way or was interrupted.
QString partialName(const QString& path);
bool beingBuilt(const QString& path);

// Each builder refuses to overwrite an existing file (DbError). A file is built under a
// partial name beside its own and renamed when complete.
void createRegistry(const QString& path, const QString& adminPassword,
                    const QString& firstUserPassword);
void createCompanyTemplate(const QString& path, const QString& adminPassword);
// Copies the template file to the company's file and fills the sample company.
void createDemoCompany(const QString& templatePath, const QString& companyPath,
                       const QString& adminPassword);

// A new company's database: the template copied as a file, then opened once as `adminUser`
// (through the server when the path names one) and brought to this program's layout, so a
// copy that cannot be opened never gets its name. Refuses an existing file; a failure
// leaves no file.
void createCompanyDatabase(const QString& templatePath, const QString& companyPath,
                           const QString& adminUser, const QString& adminPassword);

// Builds whatever of the registry, the template and the DEMO company is missing in the
// database folder ("host:" prefix for a server), creating the folder if needed and removing
// what an interrupted run left half-built. Returns one line per file, saying whether it was
// created or already there.
QStringList prepareDatabaseFolder(const QString& databaseFolder, const QString& adminPassword,
                                  const QString& firstUserPassword);

inline const QString kDemoCompanyCode = QStringLiteral("DEMO");
inline const QString kDemoDataYol = QStringLiteral("DEMO");
inline const QString kFirstUserName = QStringLiteral("1");

}  // namespace ortelan::data::setup
