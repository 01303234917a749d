/*
 * Spells an amount in joined upper-case Turkish words and finds where such a text may wrap.
 * amountInWords prints the magnitude with "%.15g", pads the integer part to eighteen digits and
 * spells it as six groups of three through groupWords, highest group first. The first two decimals
 * are then spelled from the tens and ones tables. amountWordBreaks splits each run of letters into
 * the same words by greedy longest matching against the list amountWords builds once from those
 * tables.
 */
#include "AmountInWords.h"

#include <QStringList>
#include <cmath>
#include <cstdio>

namespace ortelan::reports {

namespace {

const char16_t* const kOnes[] = {u"",    u"BİR",  u"İKİ",  u"ÜÇ",    u"DÖRT",
                                 u"BEŞ", u"ALTI", u"YEDİ", u"SEKİZ", u"DOKUZ"};
const char16_t* const kTens[] = {u"",     u"ON",     u"YİRMİ",  u"OTUZ",   u"KIRK",
                                 u"ELLİ", u"ALTMIŞ", u"YETMİŞ", u"SEKSEN", u"DOKSAN"};
// Highest group first; the units group has no word.
const char16_t* const kGroups[] = {u"KATRİLYON", u"TRİLYON", u"MİLYAR", u"MİLYON", u"BİN", u""};

int digit(QChar c) { return c.unicode() - u'0'; }

// `three` holds exactly three digit characters and `position` indexes kGroups. A hundreds digit of
// 1 gives "YÜZ" without "BİR". The group word is added only when some digit is non-zero, so "000"
// adds nothing. Example: "234" at position 5 gives "İKİYÜZOTUZDÖRT".
QString groupWords(QStringView three, int position) {
    QString words;
    const int hundreds = digit(three[0]), tens = digit(three[1]), ones = digit(three[2]);
    if (hundreds == 1)
        words += QStringLiteral("YÜZ");
    else if (hundreds > 1)
        words += QString::fromUtf16(kOnes[hundreds]) + QStringLiteral("YÜZ");
    words += QString::fromUtf16(kTens[tens]);
    words += QString::fromUtf16(kOnes[ones]);
    if (!words.isEmpty()) words += QString::fromUtf16(kGroups[position]);
    return words;
}

// The words an amount is written with; none begins another, so the longest match is the
// only one.
const std::vector<QString>& amountWords() {
    // Built on first use from "YÜZ", the nine ones, the nine tens and the five named groups. The
    // tables' empty entries are left out, so no word has length zero.
    static const std::vector<QString> words = [] {
        std::vector<QString> all{QStringLiteral("YÜZ")};
        for (const auto* table : {kOnes, kTens})
            for (int i = 1; i < 10; ++i) all.push_back(QString::fromUtf16(table[i]));
        for (int i = 0; i < 5; ++i) all.push_back(QString::fromUtf16(kGroups[i]));
        return all;
    }();
    return words;
}

qsizetype amountWordAt(QStringView run, qsizetype at) {
    qsizetype longest = 0;
    for (const QString& word : amountWords())
        if (word.size() > longest && run.mid(at).startsWith(word)) longest = word.size();
    return longest;
}

// The starts of the words of `run` after the first; nothing if it is not made of them.
std::vector<qsizetype> wordStarts(QStringView run) {
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < run.size();) {
        const qsizetype length = amountWordAt(run, at);
        // One position that matches no word makes the whole run give no breaks, not just the
        // breaks found up to it.
        if (length == 0) return {};
        if (at > 0) starts.push_back(at);
        at += length;
    }
    return starts;
}

}  // namespace

std::vector<qsizetype> amountWordBreaks(QStringView text) {
    std::vector<qsizetype> breaks;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && text[end].isLetter()) ++end;
        for (const qsizetype start : wordStarts(text.mid(at, end - at)))
            breaks.push_back(at + start);
        // When text[at] is not a letter the run is empty and end equals at, so this still moves
        // one character on.
        at = std::max(end, at + 1);
    }
    return breaks;
}

QString amountInWords(double amount, AmountForm form) {
    if (!std::isfinite(amount)) return {};
    const bool negative = amount < 0;
    const double magnitude = std::fabs(amount);

    // Shortest general form with 15 significant digits; an exponent means the amount is
    // outside what can be spelled.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", magnitude);
    QString text = QString::fromLatin1(buffer);
    // For example, 1e15 prints as "1e+15" and 0.00001 as "1e-05".
    if (text.contains(u'e') || text.contains(u'E')) return {};
    if (!text.contains(u'.')) text += QStringLiteral(".00");

    const qsizetype dot = text.indexOf(u'.');
    // Example: 1234.5 prints "1234.5", which gives the integer "000000000000001234" and the kuruş
    // "50". For 12.349 the kuruş are "34": the third decimal is dropped, not rounded.
    const QString integer = text.left(dot).rightJustified(18, u'0');
    const QString kurus = text.mid(dot + 1, 2).leftJustified(2, u'0');
    // An integer part longer than 18 digits cannot be held by the six groups.
    if (integer.size() > 18) return {};

    QString lira;
    for (int g = 0; g < 6; ++g) {
        QString words = groupWords(QStringView(integer).mid(g * 3, 3), g);
        // The thousands group "001" would read "BİRBİN", but one thousand is written "BİN", so
        // 1234 gives "BİNİKİYÜZOTUZDÖRT".
        if (g == 4 && words == QStringLiteral("BİRBİN")) words = QStringLiteral("BİN");
        lira += words;
    }
    // A zero integer part spells nothing, so 0.5 in Full form gives ".YTL / ELLİ.YKr ".
    if (negative) lira.prepend(QStringLiteral("EKSİ "));

    // The kuruş words never carry the sign. "00" spells nothing.
    const QString kurusWords =
        QString::fromUtf16(kTens[digit(kurus[0])]) + QString::fromUtf16(kOnes[digit(kurus[1])]);

    switch (form) {
        case AmountForm::Lira:
            return lira + QStringLiteral(".YTL ");
        case AmountForm::Kurus:
            return kurusWords + QStringLiteral(".YKr ");
        case AmountForm::Full:
            break;
    }
    return lira + QStringLiteral(".YTL / ") + kurusWords + QStringLiteral(".YKr ");
}

}  // namespace ortelan::reports
