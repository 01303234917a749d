#include "DatabaseSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "CompanySchema.h"
#include "PasswordHash.h"
#include "Settings.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "db/Transaction.h"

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

std::function<void()> interruptionCheck;
QString administrator = settings::kAdminUser;

void checkInterruption() {
    if (interruptionCheck) interruptionCheck();
}

void refuseExisting(const QString& path) {
    if (QFileInfo::exists(settings::localFilePath(path)))
        throw DbError(QStringLiteral("Veri tabanı dosyası zaten var: %1").arg(path));
}

// The partial files of `path` there are: one per build under way or interrupted.
QStringList partialFiles(const QString& path) {
    const QFileInfo target(settings::localFilePath(path));
    QStringList files;
    const QDir folder = target.absoluteDir();
    for (const QString& name :
         folder.entryList({target.fileName() + QStringLiteral(".kurulum*")}, QDir::Files))
        files << folder.filePath(name);
    return files;
}

void removeLeftover(const QString& path) {
    for (const QString& file : partialFiles(path)) QFile::remove(file);
}

// Each build has a partial file of its own: two workstations making a company of one name
// in the same second never remove each other's.
QString ownPartialName(const QString& path) {
    static std::atomic<int> builds{0};
    return partialName(path) +
           QStringLiteral(".%1.%2").arg(QCoreApplication::applicationPid()).arg(++builds);
}

// Renaming never replaces an existing file (the rename refuses one): a build that another
// one finished first under the same name fails as a file already there.
void putInPlace(const QString& partial, const QString& path) {
    if (QFile::rename(settings::localFilePath(partial), settings::localFilePath(path))) return;
    refuseExisting(path);
    throw DbError(QStringLiteral("Veri tabanı dosyası yerine konamadı: %1").arg(path));
}

// Builds `path` under its partial name with `build`, which gets that name; a failure or an
// interruption removes the partial file.
void buildInPlace(const QString& path, const std::function<void(const QString&)>& build) {
    refuseExisting(path);
    const QString partial = ownPartialName(path);
    try {
        build(partial);
        putInPlace(partial, path);
    } catch (...) {
        QFile::remove(settings::localFilePath(partial));
        throw;
    }
}

void openAs(Database& database, const QString& path, const QString& adminPassword) {
    database.setPath(path);
    database.setCredentials(administrator, adminPassword);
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

// The account the local Firebird server runs as: the owner of its security database.
std::optional<struct stat> serverAccount() {
    struct stat info {};
    for (const char* file :
         {"/var/lib/firebird/3.0/system/security3.fdb", "/etc/firebird/3.0/firebird.conf"})
        if (::stat(file, &info) == 0 && info.st_uid != 0) return info;
    return std::nullopt;
}

// A folder the server is to write in belongs to its account from the moment it exists,
// group-writable for the administrators of its group. Without the rights to give it away
// the folder is not made at all: the server could not write there.
void makeServerFolder(const QString& folder) {
    const auto account = serverAccount();
    const QByteArray path = QFile::encodeName(folder);
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        throw DbError(QStringLiteral("Veri tabanı klasörü oluşturulamadı: %1").arg(parent));
    if (::mkdir(path.constData(), 0700) != 0)
        throw DbError(QStringLiteral("Veri tabanı klasörü oluşturulamadı: %1 (%2)")
                          .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    const bool given =
        account && (::chown(path.constData(), account->st_uid, account->st_gid) == 0 ||
                    ::chown(path.constData(), uid_t(-1), account->st_gid) == 0);
    if (!given || ::chmod(path.constData(), 02770) != 0) {
        ::rmdir(path.constData());
        throw DbError(
            QStringLiteral(
                "Veri tabanı klasörü sunucunun hesabına verilemedi: %1\nKurulumu yönetici (root) "
                "olarak ya da sunucunun grubundan bir kullanıcıyla çalıştırın, ya da klasörü "
                "sunucunun hesabıyla önceden oluşturun.")
                .arg(folder));
    }
}

void createFile(Database& database, const QString& path, const QString& adminPassword) {
    refuseExisting(path);
    makeFolderLike(QFileInfo(settings::localFilePath(path)).absolutePath());
    openAs(database, path, adminPassword);
    database.create();
}

}  // namespace

// A database is built under a name of its own and gets its real name only when complete,
// so an interrupted setup (a closed terminal, kill -9, a power cut) never leaves a file
// that a later run takes for a finished one.
QString partialName(const QString& path) { return path + QStringLiteral(".kurulum"); }

bool beingBuilt(const QString& path) { return !partialFiles(path).isEmpty(); }

void makeDatabaseFolder(const QString& databaseFolder) {
    const QString folder = settings::localFilePath(databaseFolder);
    if (QFileInfo(folder).isDir()) return;
    if (settings::isServerPath(databaseFolder)) {
        makeServerFolder(folder);
        return;
    }
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Veri tabanı klasörü oluşturulamadı: %1").arg(folder));
}

void setAdministrator(const QString& user) { administrator = user; }

void setInterruptionCheck(std::function<void()> check) { interruptionCheck = std::move(check); }

QStringList scriptStatements(const QString& resourcePath) {
    return db::splitScript(readResource(resourcePath));
}

void runScript(Database& database, const QString& resourcePath) {
    for (const QString& statement : scriptStatements(resourcePath)) {
        checkInterruption();
        if (statement.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) continue;
        database.executeImmediate(statement);
    }
}

namespace {

void fillRegistry(const QString& path, const QString& adminPassword,
                  const QString& firstUserPassword) {
    Database database;
    createFile(database, path, adminPassword);
    runScript(database, QStringLiteral(":/sql/registry.sql"));
    checkInterruption();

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

// A plain copy: the caller gives it its final name. It gets the original's mode; a copy a
// server is to open belongs to the server's account, any other to the original's owner.
void copyFile(const QString& from, const QString& to) {
    const QString source = settings::localFilePath(from);
    const QString target = settings::localFilePath(to);
    if (!QFile::copy(source, target))
        throw DbError(QStringLiteral("Boş veri tabanı kopyalanamadı: %1").arg(target));
    struct stat info {};
    if (::stat(QFile::encodeName(source).constData(), &info) != 0) return;
    struct stat owner = info;
    if (settings::isServerPath(to))
        if (const auto account = serverAccount()) owner = *account;
    const QByteArray copy = QFile::encodeName(target);
    [[maybe_unused]] const int owned = ::chown(copy.constData(), owner.st_uid, owner.st_gid);
    ::chmod(copy.constData(), info.st_mode & 07777);
}

}  // namespace

void createRegistry(const QString& path, const QString& adminPassword,
                    const QString& firstUserPassword) {
    buildInPlace(path, [&](const QString& partial) {
        fillRegistry(partial, adminPassword, firstUserPassword);
    });
}

void createCompanyTemplate(const QString& path, const QString& adminPassword) {
    buildInPlace(path, [&](const QString& partial) {
        Database database;
        createFile(database, partial, adminPassword);
        runScript(database, QStringLiteral(":/sql/company.sql"));
        schema::finishNewCompany(database);
    });
}

void createCompanyDatabase(const QString& templatePath, const QString& companyPath,
                           const QString& adminUser, const QString& adminPassword) {
    buildInPlace(companyPath, [&](const QString& partial) {
        copyFile(templatePath, partial);
        Database database;
        database.setPath(partial);
        database.setCredentials(adminUser, adminPassword);
        database.connect();
        schema::upgradeCompany(database);
        database.disconnect();
    });
}

void createDemoCompany(const QString& templatePath, const QString& companyPath,
                       const QString& adminPassword) {
    buildInPlace(companyPath, [&](const QString& partial) {
        copyFile(templatePath, partial);
        Database database;
        openAs(database, partial, adminPassword);
        database.connect();
        runScript(database, QStringLiteral(":/sql/demo_company.sql"));
    });
}

QStringList prepareDatabaseFolder(const QString& folder, const QString& adminPassword,
                                  const QString& firstUserPassword) {
    QStringList report;
    const QString registry = settings::registryPath(folder);
    const QString templ = settings::templatePath(folder);
    const QString demo = settings::companyPath(folder, kDemoDataYol);
    makeDatabaseFolder(folder);
    for (const QString& path : {registry, templ, demo})
        removeLeftover(path);  // of an interrupted run
    auto step = [&](const QString& path, const std::function<void()>& build) {
        checkInterruption();
        if (QFileInfo::exists(settings::localFilePath(path))) {
            report << QStringLiteral("var:        %1").arg(path);
            return;
        }
        build();
        report << QStringLiteral("oluşturuldu: %1").arg(path);
    };
    step(registry, [&] { createRegistry(registry, adminPassword, firstUserPassword); });
    step(templ, [&] { createCompanyTemplate(templ, adminPassword); });
    step(demo, [&] { createDemoCompany(templ, demo, adminPassword); });
    return report;
}

}  // namespace ortelan::data::setup
