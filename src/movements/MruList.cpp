/*
 * Maps list numbers to suggestion-list file names, and reads and writes those files as code page
 * 1254 text with CRLF line ends. When a file cannot be read, loadMruFile calls saveMruFile to
 * create an empty one, so both use one line format.
 */
#include "movements/MruList.h"

#include <QFile>
#include <QSaveFile>

#include "db/Win1254.h"

namespace ortelan::movements {

QString mruFileName(int listNumber) {
    static const char* const kFiles[kMruListCount] = {
        "Mru.ini",         "Mru_Birim.ini",        "Mru_Banka.ini",
        "Mru_Sube.ini",    "Mru_Hesap_Sahibi.ini", "MruStokAdi.ini",
        "MruStokKodu.ini", "MruStokMarka.ini",     "MruStokBirim.ini",
        "Ozel_Kod.ini",    "Ozel_Alan.ini"};
    // Numbers are 1-based. Zero, negatives and anything over kMruListCount give an empty name,
    // which means no file.
    if (listNumber < 1 || listNumber > kMruListCount) return {};
    return QString::fromLatin1(kFiles[listNumber - 1]);
}

QStringList loadMruFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An empty file is written in place of the unreadable one, when it can be written, so the
        // next load reads an empty list.
        saveMruFile(path, {});
        return {};
    }
    QString text = db::fromWin1254(file.readAll());
    if (text.isEmpty()) return {};
    // CRLF and bare LF line ends split alike. A lone CR stays inside its entry, and an empty line
    // in the middle becomes an empty entry.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) text.chop(1);  // the last line's end, not an entry
    return text.split(u'\n');
}

bool saveMruFile(const QString& path, const QStringList& entries) {
    QByteArray bytes;
    for (const QString& entry : entries) bytes += db::toWin1254(entry) + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

}  // namespace ortelan::movements
