/*
 * Reads or rewrites one key of an INI file at a time, matching section and key names without
 * regard to case. Each call reads the whole file again and guesses its encoding: UTF-16 by
 * byte-order mark or by a zero in the first byte pair, otherwise UTF-8, falling back to
 * Windows-1254. Writes always go out as UTF-8 with CRLF through QSaveFile.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>

#include "db/Win1254.h"

namespace ortelan::data {

namespace {

// Notepad's "Unicode" is UTF-16, with a byte-order mark or (some editors) without one;
// read as UTF-8 it would pass for a file without any key.
std::optional<QStringConverter::Encoding> utf16Encoding(const QByteArray& raw) {
    if (raw.startsWith("\xFF\xFE")) return QStringConverter::Utf16LE;
    if (raw.startsWith("\xFE\xFF")) return QStringConverter::Utf16BE;
    // Without a mark, ASCII text in UTF-16LE starts with a character byte followed by a zero, for
    // example '[' then 0x00.
    if (raw.size() >= 2 && raw[0] != 0 && raw[1] == 0) return QStringConverter::Utf16LE;
    if (raw.size() >= 2 && raw[0] == 0 && raw[1] != 0) return QStringConverter::Utf16BE;
    return std::nullopt;
}

QStringList readLines(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as no lines, so read returns its fallback and write
    // starts a new file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = file.readAll();
    QString text;
    if (const auto utf16 = utf16Encoding(raw)) {
        text = QStringDecoder(*utf16)(raw);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(raw);
        if (utf8.hasError())
            text = db::fromWin1254(raw);  // files written by the older Turkish installations
    }
    // A leading U+FEFF left in the text would otherwise become part of the first section header.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

QString sectionOf(const QString& line) {
    const QString t = line.trimmed();
    // "[]" gives an empty name, which callers treat as an ordinary line.
    if (t.startsWith(u'[') && t.endsWith(u']')) return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool keyMatches(const QString& line, const QString& key, QString* value = nullptr) {
    // The first '=' splits the key from the value, so a value may itself contain '='.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    if (value) {
        *value = line.mid(eq + 1).trimmed();
        // Quotes a hand-edited file puts around a path with blanks are not part of it.
        if (value->size() >= 2 && (value->front() == u'"' || value->front() == u'\'') &&
            value->back() == value->front())
            *value = value->mid(1, value->size() - 2);
    }
    return true;
}

}  // namespace

QString IniFile::read(const QString& path, const QString& section, const QString& key,
                      const QString& fallback) {
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        const QString s = sectionOf(line);
        if (!s.isEmpty()) {
            // A later header with the same name turns matching back on; the first matching key
            // wins, and lines before any header are never searched.
            inSection = s.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value)) return value;
    }
    return fallback;
}

bool IniFile::write(const QString& path, const QString& section, const QString& key,
                    const QString& value, bool ownerOnly) {
    QStringList lines = readLines(path);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    const QString entry = key + u'=' + value;
    qsizetype sectionStart = -1, insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isEmpty()) {
            // Only the first block of the section is searched; a repeated header further down is
            // left untouched.
            if (sectionStart >= 0) break;
            if (s.compare(section, Qt::CaseInsensitive) == 0) sectionStart = insertAt = i + 1;
            continue;
        }
        if (sectionStart < 0) continue;
        if (keyMatches(lines[i], key)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // insertAt follows the last non-blank line of the section: with "[A]", "x=1", "",
            // "[B]", a new key lands at index 2, before the blank line.
            insertAt = i + 1;
        }
    }
    if (!done && sectionStart >= 0) lines.insert(insertAt, entry);
    // When the section does not exist, it is added at the end together with the entry.
    if (!done && sectionStart < 0) lines << u'[' + section + u']' << entry;

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Before the first byte, so the text is never readable by others, not even briefly.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // A file that was read as UTF-16 or Windows-1254 is written back as UTF-8.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // The target file is replaced only at commit; if the write fails, the old file stays.
    return file.commit();
}

}  // namespace ortelan::data
