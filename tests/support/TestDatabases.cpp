#include "TestDatabases.h"

#include "data/DatabaseSetup.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace ortelan::test {

namespace {

const QString kAdminPassword = QStringLiteral("masterkey");

struct Originals {
    QTemporaryDir dir;
    QString company, registry;
    Originals() {
        company = dir.path() + QStringLiteral("/TEMPLATE.FDB");
        registry = dir.path() + QStringLiteral("/FIRMA.FDB");
        data::setup::createCompanyTemplate(company, kAdminPassword);
        data::setup::createRegistry(registry, kAdminPassword, QStringLiteral("1234"));
    }
};

Originals& originals() {
    static Originals o;
    return o;
}

QString copyTo(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy test database");
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

}  // namespace

TestDatabases::TestDatabases() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

QString TestDatabases::newCompany(const QString& name) {
    return copyTo(originals().company,
                  dir_.path() + QStringLiteral("/%1_%2.FDB").arg(name).arg(++counter_));
}

QString TestDatabases::companyAt(const QString& path) { return copyTo(originals().company, path); }

QString TestDatabases::newRegistry() {
    return copyTo(originals().registry, dir_.path() + QStringLiteral("/FIRMA.FDB"));
}

std::unique_ptr<db::Database> TestDatabases::connect(const QString& path) {
    auto database = std::make_unique<db::Database>();
    database->setPath(path);
    database->setCredentials(QStringLiteral("SYSDBA"), kAdminPassword);
    database->connect();
    return database;
}

}  // namespace ortelan::test
