#include <gtest/gtest.h>

#include <QFont>
#include <algorithm>
#include <limits>

#include "reports/AmountInWords.h"
#include "reports/TextLayout.h"

using ortelan::reports::AmountForm;
using ortelan::reports::amountInWords;

namespace {

struct Case {
    double amount;
    const char* words;
};

// The invoice's worked examples, letter for letter with the trailing blank.
const Case kFull[] = {
    {1234.5, "BİNİKİYÜZOTUZDÖRT.YTL / ELLİ.YKr "},
    {100, "YÜZ.YTL / .YKr "},
    {1000, "BİN.YTL / .YKr "},
    {1001, "BİNBİR.YTL / .YKr "},
    {1100, "BİNYÜZ.YTL / .YKr "},
    {101000, "YÜZBİRBİN.YTL / .YKr "},
    {2000.05, "İKİBİN.YTL / BEŞ.YKr "},
    {1000000, "BİRMİLYON.YTL / .YKr "},
    {0.5, ".YTL / ELLİ.YKr "},
    {0, ".YTL / .YKr "},
    {12.345, "ONİKİ.YTL / OTUZDÖRT.YKr "},
    {-15.75, "EKSİ ONBEŞ.YTL / YETMİŞBEŞ.YKr "},
    // kuruş are cut, never rounded up
    {12.349, "ONİKİ.YTL / OTUZDÖRT.YKr "},
    {0.99, ".YTL / DOKSANDOKUZ.YKr "},
    // below one lira and negative: the sign stands before the empty lira words
    {-0.4, "EKSİ .YTL / KIRK.YKr "},
    // only the thousands group drops its BİR
    {1001000, "BİRMİLYONBİN.YTL / .YKr "},
    {1000000000, "BİRMİLYAR.YTL / .YKr "},
    {211000, "İKİYÜZONBİRBİN.YTL / .YKr "},
    {999999999999.99,
     "DOKUZYÜZDOKSANDOKUZMİLYARDOKUZYÜZDOKSANDOKUZMİLYONDOKUZYÜZDOKSANDOKUZBİNDOKUZYÜZDOKSANDOKUZ."
     "YTL / "
     "DOKSANDOKUZ.YKr "},
    // 15 significant digits leave one decimal here: ",6" is sixty kuruş
    {12345678901234.56,
     "ONİKİTRİLYONÜÇYÜZKIRKBEŞMİLYARALTIYÜZYETMİŞSEKİZMİLYONDOKUZYÜZBİRBİNİKİYÜZOTUZDÖRT"
     ".YTL / ALTMIŞ.YKr "},
    {0.0001, ".YTL / .YKr "},
};

TEST(AmountInWords, FullFormMatchesEveryExample) {
    for (const Case& c : kFull)
        EXPECT_EQ(amountInWords(c.amount, AmountForm::Full), QString::fromUtf8(c.words))
            << c.amount;
}

TEST(AmountInWords, LiraAndKurusForms) {
    EXPECT_EQ(amountInWords(1234.5, AmountForm::Lira), QStringLiteral("BİNİKİYÜZOTUZDÖRT.YTL "));
    EXPECT_EQ(amountInWords(1234.5, AmountForm::Kurus), QStringLiteral("ELLİ.YKr "));
    EXPECT_EQ(amountInWords(-15.75, AmountForm::Lira), QStringLiteral("EKSİ ONBEŞ.YTL "));
    EXPECT_EQ(amountInWords(-15.75, AmountForm::Kurus),
              QStringLiteral("YETMİŞBEŞ.YKr "));  // no sign
    EXPECT_EQ(amountInWords(300, AmountForm::Kurus), QStringLiteral(".YKr "));
    EXPECT_EQ(amountInWords(0.07, AmountForm::Lira), QStringLiteral(".YTL "));
}

TEST(AmountInWords, AmountsThatNeedAnExponentGiveNothing) {
    for (double amount : {1e15, -2.5e16, 0.00009, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(amountInWords(amount, AmountForm::Full).isEmpty()) << amount;
        EXPECT_TRUE(amountInWords(amount, AmountForm::Kurus).isEmpty()) << amount;
    }
    EXPECT_FALSE(amountInWords(999999999999999, AmountForm::Lira).isEmpty());
}

// Marks where a line may break: "BİN|İKİ|YÜZ".
QString withBreaks(const QString& text) {
    QString marked = text;
    const std::vector<qsizetype> breaks = ortelan::reports::amountWordBreaks(text);
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) marked.insert(*at, u'|');
    return marked;
}

TEST(AmountInWords, BreaksOnlyBetweenItsWords) {
    const struct {
        const char* text;
        const char* marked;
    } cases[] = {
        {"BİNİKİYÜZOTUZDÖRT.YTL / ELLİ.YKr ", "BİN|İKİ|YÜZ|OTUZ|DÖRT.YTL / ELLİ.YKr "},
        {"EKSİ YÜZYİRMİÜÇMİLYON.YTL / .YKr ", "EKSİ YÜZ|YİRMİ|ÜÇ|MİLYON.YTL / .YKr "},
        {"ALTMIŞALTI SEKSENSEKİZ", "ALTMIŞ|ALTI SEKSEN|SEKİZ"},
        {"Yalnız: ONBİR.YTL", "Yalnız: ON|BİR.YTL"},
        // a word of a name is never taken apart, even when it starts like a number
        {"BİRİNCİ KAT ONARIMI", "BİRİNCİ KAT ONARIMI"},
        {"YÜZEY", "YÜZEY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withBreaks(QString::fromUtf8(c.text)), QString::fromUtf8(c.marked));
}

// At any width an invoice's box may have, the lines are whole words: their text is the amount
// letter for letter, and each break falls between two of its words or at a blank.
TEST(AmountInWords, WrapsBetweenWordsAtAnyWidth) {
    const QFont font(QStringLiteral("DejaVu Sans"), 8);
    for (double amount : {123456789.12, 123000000.0, -987654321.98, 999999999999.99}) {
        const QString words = amountInWords(amount);
        const std::vector<qsizetype> breaks = ortelan::reports::amountWordBreaks(words);
        for (double width = 20; width <= 120; width += 2.5) {
            const ortelan::reports::WrappedText lines(font, width, words);
            EXPECT_FALSE(lines.breaksWord()) << amount << " in " << width << " mm";
            EXPECT_EQ(lines.text(0, lines.lineCount()), words);
            qsizetype at = 0;
            for (int i = 0; i + 1 < lines.lineCount(); ++i) {
                at += lines.text(i, i + 1).size();
                const bool between = words[at - 1] == u' ' ||
                                     std::find(breaks.begin(), breaks.end(), at) != breaks.end();
                EXPECT_TRUE(between) << words.left(at).toStdString() << "|" << width;
            }
        }
    }
}

}  // namespace
