/*
 * Converts between WIN1254 bytes and Qt's UTF-16 text, one unit per byte. Bytes below 0x80 map to
 * themselves, and the upper half goes through the kHighHalf table: decoding reads it by index and
 * encoding searches it. encodeChar is the single test of whether a character fits. toWin1254 turns
 * misfits into '?', win1254Refusal names the first misfit, and toWin1254Checked runs the refusal
 * before converting, so database text never loses a character silently.
 */
#include "Win1254.h"

#include <array>

#include "DbError.h"

namespace ortelan::db {
namespace {

// Code points of bytes 0x80..0xFF; 0xFFFD marks the five unassigned bytes.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF};

constexpr char kUnheld = 0;  // no character of WIN1254 but NUL, which no text holds

// Searches all 128 entries in turn; a hit at index i gives byte 0x80 + i, so index 0x45 gives
// 0xC5. U+FFFD is excluded because it also fills the unassigned slots, where a match would give a
// byte that only decodes back to U+FFFD.
char encodeChar(char16_t c) {
    if (c < 0x80) return char(c);
    for (size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == c && c != 0xFFFD) return char(0x80 + i);
    return kUnheld;
}

// NUL counts as held even though encodeChar returns kUnheld for it, since its byte equals the
// marker; without this check every NUL would be refused.
bool isHeld(char16_t c) { return c == 0 || encodeChar(c) != kUnheld; }

}  // namespace

QString fromWin1254(const char* data, qsizetype size) {
    // Every byte becomes exactly one UTF-16 unit, so the string is sized to the input and filled
    // in place through data().
    QString out(size, Qt::Uninitialized);
    auto* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // Index b - 0x80 picks the entry: byte 0xC5 reads kHighHalf[0x45].
        dst[i] = b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80];
    }
    return out;
}

QByteArray toWin1254(QStringView text) {
    // One byte per UTF-16 unit, so a surrogate pair yields two bytes.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char b = encodeChar(c);
        // A zero from encodeChar is a real byte only for a NUL input; any other zero means no byte
        // holds the character.
        out[i] = b != kUnheld || c == 0 ? b : '?';
    }
    return out;
}

QString win1254Refusal(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Stops at the first character that is not held; later ones are not examined.
        if (isHeld(text[i].unicode())) continue;
        // A character outside the basic plane comes as two halves: named whole.
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        // A high surrogate not followed by a low one is named by its own unit.
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // The code is printed in uppercase hex padded to at least four digits: 0x3A9 becomes 03A9,
        // while 0x1F600 stays 1F600.
        return QStringLiteral(
                   "“%1” (U+%2) karakteri kullanılamaz: veritabanının Türkçe karakter "
                   "setinde bu karakter yok.")
            .arg(text.sliced(i, pair ? 2 : 1).toString(),
                 QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}

QByteArray toWin1254Checked(QStringView text) {
    const QString refusal = win1254Refusal(text);
    // Throws before anything is converted, so no partial bytes are ever returned.
    if (!refusal.isEmpty()) throw DbError(refusal);
    return toWin1254(text);
}

}  // namespace ortelan::db
