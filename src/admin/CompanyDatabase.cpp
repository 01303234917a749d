/*
 * Chooses the file name for a new company's database and says whether the template copy can be
 * made. newDatabaseName builds a timestamp name and keeps adding a numeric suffix while the
 * caller's `taken` predicate accepts it; fileTaken is one such test, true for an existing local
 * file or a build in progress. templateProblem reports the database folder's own problem first,
 * then nothing when the template exists as a local file.
 */
#include "CompanyDatabase.h"

#include <QFileInfo>

#include "data/DatabaseSetup.h"
#include "data/OpenFailure.h"
#include "data/Settings.h"

namespace ortelan::admin {

namespace settings = data::settings;

QString newDatabaseName(const QDateTime& now, const std::function<bool(const QString&)>& taken) {
    const QString base = now.toString(QStringLiteral("yyyy_HH_mm_ss"));
    QString name = base;
    // The loop stops at the first name not taken: with base "2009_14_05_09" taken,
    // "2009_14_05_09_2" is tried, then "_3", and so on.
    for (int suffix = 2; taken(name); ++suffix) name = base + u'_' + QString::number(suffix);
    return name;
}

bool fileTaken(const QString& databaseFolder, const QString& dataYol) {
    const QString path = settings::companyPath(databaseFolder, dataYol);
    // A partial file: another workstation is making a company of that name.
    return QFileInfo::exists(settings::localFilePath(path)) || data::setup::beingBuilt(path);
}

std::optional<QString> templateProblem(const QString& databaseFolder, const QString& configFile) {
    if (auto problem = data::databaseFolderProblem(databaseFolder, configFile)) return problem;
    const QString templ = settings::templatePath(databaseFolder);
    if (QFileInfo(settings::localFilePath(templ)).isFile()) return std::nullopt;
    // Only a server path gets the reachability message; otherwise the message names the template
    // path as configured, not its local file path.
    if (settings::isServerPath(databaseFolder))
        return QStringLiteral(
                   "Bu bilgisayar boş veri tabanına ulaşamıyor: %1\nYeni firmanın veri tabanı bu "
                   "dosyanın "
                   "kopyasıdır; firmayı veri tabanı sunucusunun çalıştığı bilgisayarda ya da veri "
                   "klasörünü aynı yolla gören bir iş istasyonunda ekleyin.")
            .arg(settings::localFilePath(templ));
    return QStringLiteral(
               "Boş veri tabanı bulunamadı: %1\nYeni firmanın veri tabanı bu dosyanın kopyasıdır; "
               "ortelan-setup eksik dosyaları yeniden oluşturur.")
        .arg(templ);
}

}  // namespace ortelan::admin
