#include "FbClient.h"

#include <ibase.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "Win1254.h"

namespace ortelan::db::fb {

Firebird::IMaster* master() {
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

Firebird::IProvider* provider() {
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

namespace {

// The engine turns a database's file name into the locale's character set to open it, and
// our names are UTF-8 whatever the locale says (Qt writes them so): under LANG=C a folder
// "Veri Ğüş" could not be opened. A locale that is not UTF-8 gets UTF-8 for its character
// type alone, as Qt itself does, before the engine first converts a name.
void useUtf8FileNames() {
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0) return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

void prepareEmbeddedEngine() {
    useUtf8FileNames();
    if (std::getenv("FIREBIRD_LOCK")) return;
    if (::access("/tmp/firebird", W_OK | X_OK) == 0) return;
    if (QFileInfo::exists("/tmp/firebird") == false && ::access("/tmp", W_OK) == 0) return;
    const QString folder = QDir::tempPath() + QStringLiteral("/ortelan-fb-lock-%1").arg(::getuid());
    if (const QString problem = usePrivateFolder(folder, ::getuid()); !problem.isEmpty())
        throw DbError(problem);
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 0);
}

QString usePrivateFolder(const QString& folder, unsigned owner) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0) return {};
    struct stat info {};
    const bool usable = errno == EEXIST && ::lstat(path.constData(), &info) == 0 &&
                        S_ISDIR(info.st_mode) && info.st_uid == owner && (info.st_mode & 077) == 0;
    if (usable) return {};
    return QStringLiteral(
               "Veri tabanı kilit klasörü kullanılamıyor: %1\nKlasör başka bir kullanıcıya ait, "
               "başkalarına açık ya da bir bağlantı. Klasörü silin ya da sahibini ve izinlerini "
               "düzeltin (yalnız sizin: chmod 700).")
        .arg(folder);
}

namespace {

// Messages may quote data (WIN1254) inside otherwise ASCII text.
QString decodeMessage(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(raw);
    if (!utf8.hasError()) return text;
    return fromWin1254(raw);
}

std::vector<long> gdsCodes(const ISC_STATUS* v) {
    std::vector<long> codes;
    for (int i = 0; v[i] != isc_arg_end;) {
        switch (v[i]) {
            case isc_arg_gds:
                codes.push_back(long(v[i + 1]));
                i += 2;
                break;
            case isc_arg_cstring:
                i += 3;
                break;
            default:
                i += 2;
        }
    }
    return codes;
}

}  // namespace

DbError toDbError(const Firebird::IStatus* status) {
    auto* s = const_cast<Firebird::IStatus*>(status);
    char buffer[4096];
    util()->formatStatus(buffer, sizeof buffer, s);
    const ISC_STATUS* errors = s->getErrors();
    return DbError(decodeMessage(QByteArray(buffer)).trimmed(), int(isc_sqlcode(errors)),
                   gdsCodes(errors));
}

}  // namespace ortelan::db::fb
