#pragma once

#include <QString>
#include <vector>

namespace ortelan::reports {

// Full: "BİNİKİYÜZOTUZDÖRT.YTL / ELLİ.YKr "; Lira: the part before " / " with ".YTL ";
// Kurus: the kuruş words with ".YKr " and no sign.
enum class AmountForm { Full, Lira, Kurus };

// The amount in upper-case Turkish words as invoices print it. Words are joined without
// blanks; kuruş beyond the second decimal are cut, not rounded. The amount is first written
// with 15 significant digits, so from 10^13 on the kuruş lose precision. An amount that
// cannot be written in plain digits that way (10^15 or more, a non-zero amount below
// 0,0001, not a number) gives an empty text.
QString amountInWords(double amount, AmountForm form = AmountForm::Full);

// Where a line may break inside such a text without cutting a word: before each word but
// the first of a run of letters made wholly of the amount's words ("BİN|İKİ|YÜZ|OTUZ|DÖRT";
// ".YTL" stays with the word before it). Any other run gives none.
std::vector<qsizetype> amountWordBreaks(QStringView text);

}  // namespace ortelan::reports
