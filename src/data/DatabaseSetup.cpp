#include "DatabaseSetup.h"

#include "PasswordHash.h"
#include "Settings.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace ortelan::data::setup {

using db::Database;
using db::DbError;

namespace {

QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Şema dosyası okunamadı: %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

void refuseExisting(const QString& path) {
    if (QFileInfo::exists(settings::localFilePath(path)))
        throw DbError(QStringLiteral("Veri tabanı dosyası zaten var: %1").arg(path));
}

void openAs(Database& database, const QString& path, const QString& adminPassword) {
    database.setPath(path);
    database.setCredentials(settings::kAdminUser, adminPassword);
}

// A new folder is given to whoever owns the folder it sits in: with a server, that is the
// server's account, which must be able to write there.
void makeFolderLike(const QString& folder) {
    if (QFileInfo::exists(folder)) return;
    QDir().mkpath(folder);
    const QByteArray parent = QFile::encodeName(QFileInfo(folder).absolutePath());
    struct stat info {};
    if (::stat(parent.constData(), &info) != 0) return;
    const QByteArray self = QFile::encodeName(folder);
    [[maybe_unused]] const int owned = ::chown(self.constData(), info.st_uid, info.st_gid);
    ::chmod(self.constData(), info.st_mode & 07777);
}

void createFile(Database& database, const QString& path, const QString& adminPassword) {
    refuseExisting(path);
    makeFolderLike(QFileInfo(settings::localFilePath(path)).absolutePath());
    openAs(database, path, adminPassword);
    database.create();
}

}  // namespace

void runScript(Database& database, const QString& resourcePath) {
    for (const QString& statement : db::splitScript(readResource(resourcePath))) {
        if (statement.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) continue;
        database.executeImmediate(statement);
    }
}

void createRegistry(const QString& path, const QString& adminPassword,
                    const QString& firstUserPassword) {
    Database database;
    createFile(database, path, adminPassword);
    runScript(database, QStringLiteral(":/sql/registry.sql"));

    db::Transaction tr(&database);
    db::Query q(&tr);
    q.setSql(QStringLiteral(
        "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, ADRES_1, IL, ILCE, DATA_YOL) "
        "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVAN, :ADRES, :IL, :ILCE, :DATA_YOL)"));
    q.setParam(QStringLiteral("KOD"), kDemoCompanyCode);
    q.setParam(QStringLiteral("UNVAN"), QStringLiteral("DEMO HAFRİYAT İNŞAAT NAKLİYAT LTD. ŞTİ."));
    q.setParam(QStringLiteral("ADRES"), QStringLiteral("Organize Sanayi Bölgesi 4. Cadde No: 12"));
    q.setParam(QStringLiteral("IL"), QStringLiteral("KONYA"));
    q.setParam(QStringLiteral("ILCE"), QStringLiteral("SELÇUKLU"));
    q.setParam(QStringLiteral("DATA_YOL"), kDemoDataYol);
    q.execute();
    q.setSql(QStringLiteral(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, INCELE, YONETICI) "
        "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :AD, :SIFRE, 1, 1, 1, 1, 1)"));
    q.setParam(QStringLiteral("AD"), kFirstUserName);
    q.setParam(QStringLiteral("SIFRE"), hashPassword(firstUserPassword));
    q.execute();
    tr.commit();
}

void createCompanyTemplate(const QString& path, const QString& adminPassword) {
    Database database;
    createFile(database, path, adminPassword);
    runScript(database, QStringLiteral(":/sql/company.sql"));
}

void copyDatabaseFile(const QString& from, const QString& to) {
    const QString source = settings::localFilePath(from);
    const QString target = settings::localFilePath(to);
    refuseExisting(target);
    if (!QFile::copy(source, target))
        throw DbError(QStringLiteral("Boş veri tabanı kopyalanamadı: %1").arg(target));
    struct stat info {};
    if (::stat(QFile::encodeName(source).constData(), &info) != 0) return;
    const QByteArray copy = QFile::encodeName(target);
    [[maybe_unused]] const int owned = ::chown(copy.constData(), info.st_uid, info.st_gid);
    ::chmod(copy.constData(), info.st_mode & 07777);
}

void createDemoCompany(const QString& templatePath, const QString& companyPath,
                       const QString& adminPassword) {
    copyDatabaseFile(templatePath, companyPath);
    Database database;
    openAs(database, companyPath, adminPassword);
    database.connect();
    runScript(database, QStringLiteral(":/sql/demo_company.sql"));
}

QStringList prepareDatabaseFolder(const QString& folder, const QString& adminPassword,
                                  const QString& firstUserPassword) {
    QStringList report;
    auto step = [&](const QString& path, const std::function<void()>& build) {
        if (QFileInfo::exists(settings::localFilePath(path))) {
            report << QStringLiteral("var:        %1").arg(path);
            return;
        }
        try {
            build();
        } catch (...) {
            // A half-built file would pass for a finished one on the next run.
            QFile::remove(settings::localFilePath(path));
            throw;
        }
        report << QStringLiteral("oluşturuldu: %1").arg(path);
    };
    const QString registry = settings::registryPath(folder);
    const QString templ = settings::templatePath(folder);
    const QString demo = settings::companyPath(folder, kDemoDataYol);
    step(registry, [&] { createRegistry(registry, adminPassword, firstUserPassword); });
    step(templ, [&] { createCompanyTemplate(templ, adminPassword); });
    step(demo, [&] { createDemoCompany(templ, demo, adminPassword); });
    return report;
}

}  // namespace ortelan::data::setup
