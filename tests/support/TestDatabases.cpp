/*
 * Supplies real Firebird database files to tests by building a company template and a registry
 * once per program and copying them as files for each use. On first use, Originals takes both
 * files from the folder named by ORTELAN_TEST_TEMPLATES when that folder holds them; otherwise it
 * runs buildTemplates into a temporary folder that lives until the program exits. newCompany,
 * companyAt and newRegistry copy from those originals into owner-writable files, and connect
 * attaches to any of them as SYSDBA.
 */
#include "TestDatabases.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "data/DatabaseSetup.h"
#include "db/FbClient.h"

namespace ortelan::test {

namespace {

const QString kAdminPassword = QStringLiteral("masterkey");

const QString kCompanyFile = QStringLiteral("TEMPLATE.FDB");
const QString kRegistryFile = QStringLiteral("FIRMA.FDB");

// Test copies are thrown away: waiting for the disk on every commit only slows tests.
void turnOffForcedWrites(const QString& path) {
    using namespace Firebird;
    // isc_dpb_force_write is a database-level setting that the attachment stores in the file, so
    // turning it off here is carried into every later copy of the template.
    db::fb::call([&](ThrowStatusWrapper* st) {
        db::fb::Owned<IXpbBuilder> dpb(
            db::fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
        dpb->insertString(st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(st, isc_dpb_password, kAdminPassword.toUtf8().constData());
        dpb->insertInt(st, isc_dpb_force_write, 0);
        db::fb::Owned<IAttachment> att(db::fb::provider()->attachDatabase(
            st, QFile::encodeName(path).constData(), dpb->getBufferLength(st), dpb->getBuffer(st)));
        att->detach(st);
        att.take();
    });
}

// The originals come from the run's fixture folder when CTest built them; a test
// program started on its own builds its own.
struct Originals {
    QTemporaryDir dir;
    QString company, registry;
    Originals() {
        QString folder = qEnvironmentVariable("ORTELAN_TEST_TEMPLATES");
        if (folder.isEmpty() || !QFile::exists(folder + u'/' + kCompanyFile) ||
            !QFile::exists(folder + u'/' + kRegistryFile)) {
            folder = dir.path();
            TestDatabases::buildTemplates(folder);
        }
        company = folder + u'/' + kCompanyFile;
        registry = folder + u'/' + kRegistryFile;
    }
};

// A function-local static, so the templates are located or built at most once per program, on the
// first request.
Originals& originals() {
    static Originals o;
    return o;
}

// QFile::copy refuses an existing target, so a second newRegistry into the same folder, which
// always uses the same file name, throws here.
QString copyTo(const QString& from, const QString& to) {
    if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy test database");
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

}  // namespace

void TestDatabases::buildTemplates(const QString& folder) {
    QDir().mkpath(folder);
    const QString company = folder + u'/' + kCompanyFile;
    const QString registry = folder + u'/' + kRegistryFile;
    // Old files are removed first, so a rerun into the same folder starts from nothing.
    QFile::remove(company);
    QFile::remove(registry);
    data::setup::createCompanyTemplate(company, kAdminPassword);
    data::setup::createRegistry(registry, kAdminPassword, QStringLiteral("1234"));
    turnOffForcedWrites(company);
    turnOffForcedWrites(registry);
}

TestDatabases::TestDatabases() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

// The counter keeps names apart: two calls with the default name give TEST_1.FDB and then
// TEST_2.FDB.
QString TestDatabases::newCompany(const QString& name) {
    return copyTo(originals().company,
                  dir_.path() + QStringLiteral("/%1_%2.FDB").arg(name).arg(++counter_));
}

QString TestDatabases::companyAt(const QString& path) { return copyTo(originals().company, path); }

QString TestDatabases::newRegistry() {
    return copyTo(originals().registry, dir_.path() + QStringLiteral("/FIRMA.FDB"));
}

// The caller owns the returned connection, which is already attached.
std::unique_ptr<db::Database> TestDatabases::connect(const QString& path) {
    auto database = std::make_unique<db::Database>();
    database->setPath(path);
    database->setCredentials(QStringLiteral("SYSDBA"), kAdminPassword);
    database->connect();
    return database;
}

}  // namespace ortelan::test
