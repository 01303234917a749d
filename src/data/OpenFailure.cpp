/*
 * Turns a failed open of the registry or a company database into a Turkish message that names the
 * file or setting to fix. causeOf sorts the error into one cause, explain picks the sentence for
 * that cause using the subject and remedies its caller passes, and withDatabaseText adds the
 * engine's own text after it. databaseFolderProblem checks the folder setting alone, before any
 * database is asked. The two public explain functions differ only in the subject, path and
 * remedies they hand to explain.
 */
#include "OpenFailure.h"

#include <QFileInfo>

#include "Settings.h"
#include "db/DbError.h"

namespace ortelan::data {

namespace {

// Engine status codes looked for with DbError::hasCode; each name tells which failure the code
// marks.
constexpr long kBadDbFormat = 335544323, kDbCorrupt = 335544335, kIoError = 335544344,
               kNetworkError = 335544721, kIoOpenError = 335544734, kIoReadError = 335544736,
               kAlreadyOpened = 335545107;
// Compared against the error's SQL code rather than its status codes: a missing table or character
// set means the file is not the database the program expects.
constexpr int kObjectUnknown = -204;  // "Table unknown", "CHARACTER SET ... is not defined"

enum class Cause { Missing, Damaged, InUse, ServerUnreachable, Other };

// The checks run in this order and the first match wins, so an error that carries both the
// already-opened code and an I/O code reads as InUse.
Cause causeOf(const QString& path, const db::DbError& e) {
    if (e.hasCode(kAlreadyOpened)) return Cause::InUse;
    if (e.hasCode(kNetworkError)) return Cause::ServerUnreachable;
    if (e.hasCode(kBadDbFormat) || e.hasCode(kDbCorrupt) || e.hasCode(kIoReadError) ||
        e.sqlCode() == kObjectUnknown)
        return Cause::Damaged;
    // An open error counts as a missing file only when the engine's text says so; any other open
    // error falls through to the later checks.
    if (e.hasCode(kIoOpenError) && e.message().contains(QStringLiteral("No such file")))
        return Cause::Missing;
    // A general I/O error on a local path that exists as a regular file is taken as a damaged
    // file; for a server path, or when no such file exists, it stays Other.
    if (e.hasCode(kIoError) && !settings::isServerPath(path) && QFileInfo(path).isFile())
        return Cause::Damaged;
    return Cause::Other;
}

// Text before the first colon: "localhost:/var/db" gives "localhost"; with no colon, left(-1)
// returns the whole path.
QString serverOf(const QString& path) { return path.left(path.indexOf(u':')); }

// Without engine text the sentence stands alone; otherwise a blank line separates the two.
QString withDatabaseText(const QString& sentence, const db::DbError& e) {
    return e.message().isEmpty() ? sentence : sentence + QStringLiteral("\n\n") + e.message();
}

// A phrase naming the folder setting in the configuration file, worded to be followed by a verb
// such as "düzeltin" or "denetleyin".
QString folderSetting(const QString& configFile) {
    return QStringLiteral("\"%1\" dosyasındaki \"%2\" ayarını")
        .arg(configFile, settings::kFolderKey);
}

// Appended to the in-use sentence: an embedded open of a local file takes the file for one
// program, while a server path lets several share it.
QString severalWorkstations() {
    return QStringLiteral(
        "Birden çok bilgisayarda ya da programda aynı anda çalışmak için veri tabanı klasörünü "
        "sunucu üzerinden verin (örneğin localhost:/var/lib/firebird/3.0/data/ortelan).");
}

}  // namespace

// Returns nothing when the folder looks usable. A folder of only spaces counts as unset; a server
// path is not looked for on this disk, since the folder is on the server.
std::optional<QString> databaseFolderProblem(const QString& folder, const QString& configFile) {
    if (folder.trimmed().isEmpty())
        return QStringLiteral(
                   "Veri tabanı klasörü ayarlanmamış. \"%1\" dosyasının [%2] bölümüne "
                   "\"%3=klasör\" "
                   "satırını yazın ya da klasörü ortelan-setup ile hazırlayın.")
            .arg(configFile, settings::kSection, settings::kFolderKey);
    if (!settings::isServerPath(folder) && !QFileInfo(folder).isDir())
        return QStringLiteral("Veri tabanı klasörü bulunamadı: %1\n%2 düzeltin.")
            .arg(folder, folderSetting(configFile));
    return std::nullopt;
}

namespace {

// `subject` names the database ("Firma listesi veri tabanı"); `whenMissing` tells how to
// bring a missing one back.
QString explain(const QString& subject, const QString& path, const QString& whenMissing,
                const QString& whenDamaged, const QString& configFile, const db::DbError& e) {
    QString sentence;
    // Every cause has a case, so sentence is always set; Other gives no remedy line, only the
    // engine's text after it.
    switch (causeOf(path, e)) {
        case Cause::Missing:
            sentence = QStringLiteral("%1 bulunamadı: %2\n%3").arg(subject, path, whenMissing);
            break;
        case Cause::Damaged:
            sentence =
                QStringLiteral("%1 bozuk ya da eksik: %2\n%3").arg(subject, path, whenDamaged);
            break;
        case Cause::InUse:
            sentence = QStringLiteral("%1 başka bir program tarafından kullanılıyor: %2\n%3")
                           .arg(subject, path, severalWorkstations());
            break;
        case Cause::ServerUnreachable:
            sentence =
                QStringLiteral(
                    "Veri tabanı sunucusuna ulaşılamadı: %1\nSunucunun çalıştığını denetleyin "
                    "ya da %2 düzeltin.")
                    .arg(serverOf(path), folderSetting(configFile));
            break;
        case Cause::Other:
            sentence = QStringLiteral("%1 açılamadı: %2").arg(subject, path);
    }
    return withDatabaseText(sentence, e);
}

}  // namespace

// The registry lives at a fixed name inside the folder; a damaged one may be deleted and rebuilt
// by ortelan-setup.
QString explainRegistryFailure(const QString& folder, const QString& configFile,
                               const db::DbError& e) {
    return explain(
        QStringLiteral("Firma listesi veri tabanı"), settings::registryPath(folder),
        QStringLiteral("Veri tabanı klasörünü ortelan-setup ile hazırlayın ya da %1 düzeltin.")
            .arg(folderSetting(configFile)),
        QStringLiteral(
            "Dosyayı yedeğinden geri yükleyin ya da silip ortelan-setup ile yeniden oluşturun."),
        configFile, e);
}

// The caller gives the company's own file path; a missing file points at the company's database
// name as well as the folder setting.
QString explainCompanyFailure(const QString& code, const QString& path, const QString& configFile,
                              const db::DbError& e) {
    return explain(QStringLiteral("%1 firmasının veri tabanı dosyası").arg(code), path,
                   QStringLiteral("Firmanın \"Veri Tabanı Adı\" değerini ve %1 denetleyin.")
                       .arg(folderSetting(configFile)),
                   QStringLiteral("Dosyayı yedeğinden geri yükleyin."), configFile, e);
}

}  // namespace ortelan::data
