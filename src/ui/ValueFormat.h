#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// How values are written out: grid cells, footers, editors, exports and report texts all
// come here, so a number or a date reads the same wherever it is shown. Qt Core only: the
// report engine, which shows no window, uses it too.
namespace ortelan::ui {

// The Turkish locale values are written and read in, whatever the environment says.
const QLocale& turkish();

// How a screen writes a value out.
enum class ValueFormat {
    Plain,     // as stored; dates dd.MM.yyyy, times HH:mm
    Money,     // ",0.00 ;-,0.00 ": grouped, two decimals, a trailing blank
    Amount,    // ",0.00": a footer sum
    Quantity,  // four decimals, grouped
    Count,     // " ,0": a leading blank, grouped whole number
};

// The text of a value in a screen format; an empty value stays empty, numbers never show
// an exponent, money is rounded to cents only.
QString formatValue(const QVariant& value, ValueFormat format);

// The text of a value as a report prints it: `pattern` as "#,##0.00" ("0" decimals always
// print, "#" decimals only when not zero; a comma groups) or a date pattern as
// "dd.MM.yyyy"; without one, numbers plain and dates dd.MM.yyyy. Empty for no value, and
// for a zero when `hideZeros`.
QString formatValue(const QVariant& value, const QString& pattern, bool hideZeros = false);

// A number with `decimals` places, thousands grouped or not. Two decimals are money and
// round as the database rounds it (1,005 is 1,01); a zero never shows a minus.
QString formatNumber(double value, int decimals, bool grouped);

// A number of any width, as opposed to a date, a text or a truth value.
bool isNumber(const QVariant& value);

// The decimals a number pattern prints at most: "#,##0.00" two, "0.####" four.
int patternDecimals(const QString& pattern);

}  // namespace ortelan::ui
