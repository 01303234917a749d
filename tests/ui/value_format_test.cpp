// The one place values are written out: screens by their format, reports by a pattern.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include "ui/ValueFormat.h"

using namespace ortelan;

namespace {

// One table row: an input value, the screen format to apply, and the expected text; the name is
// printed when the row fails.
struct ScreenCase {
    const char* name;
    QVariant value;
    ui::ValueFormat format;
    QString text;
};

// One table row for report output, where an empty pattern means the value's default text for its
// type.
struct PatternCase {
    const char* name;
    QVariant value;
    QString pattern;
    QString text;
};

}  // namespace

// The rows expect a comma for decimals, a dot for groups, a trailing blank after Money and a
// leading blank before Count. A negative that rounds to zero, such as -0.004 to 0,00, loses its
// minus.
TEST(ValueFormat, ScreenFormats) {
    const ScreenCase cases[] = {
        {"no value", QVariant(), ui::ValueFormat::Money, ""},
        {"money grouped with a trailing blank", 1234567.891, ui::ValueFormat::Money,
         "1.234.567,89 "},
        {"money rounds as the database does", 1.005, ui::ValueFormat::Amount, "1,01"},
        {"a negative amount", -0.285, ui::ValueFormat::Amount, "-0,29"},
        {"less than half a cent below zero is no debt", -0.004, ui::ValueFormat::Amount, "0,00"},
        {"quantity with four places", 1234.5, ui::ValueFormat::Quantity, "1.234,5000"},
        {"a tiny negative quantity", -0.00001, ui::ValueFormat::Quantity, "0,0000"},
        {"count with a leading blank", 12345, ui::ValueFormat::Count, " 12.345"},
        {"plain number, shortest, grouped", 1234.25, ui::ValueFormat::Plain, "1.234,25"},
        {"plain date", QDate(2024, 3, 5), ui::ValueFormat::Plain, "05.03.2024"},
        {"plain text", QStringLiteral("İŞ"), ui::ValueFormat::Plain, "İŞ"},
    };
    // Streaming the row name into the failure message identifies which row failed, since all rows
    // share one test.
    for (const ScreenCase& c : cases)
        EXPECT_EQ(ui::formatValue(c.value, c.format), c.text) << c.name;
}

// A comma in the pattern turns on grouping, '0' places are always written and '#' places are
// dropped while they are zero.
TEST(ValueFormat, ReportPatterns) {
    // Midnight UTC on the last day of the year; the expected text is the date alone, with no time.
    const QDateTime scriptDate(QDate(2024, 12, 31), QTime(0, 0), QTimeZone::utc());
    const PatternCase cases[] = {
        {"no value", QVariant(), "#,##0.00", ""},
        {"money pattern groups", 1234.5, "#,##0.00", "1.234,50"},
        {"without a comma, no groups", 1234.5, "0.00", "1234,50"},
        {"two decimals round as money", 1.005, "#,##0.00", "1,01"},
        {"optional decimals dropped while zero", 2.5, "0.##", "2,5"},
        {"optional decimals all zero", 3.0, "#,##0.##", "3"},
        {"a rounded-away negative has no minus", -0.00001, "0.####", "0"},
        {"a negative keeps its minus", -0.5, "0.####", "-0,5"},
        {"four places are not money", 1.23456, "0.0000", "1,2346"},
        {"whole number without a pattern", 1234567, "", "1234567"},
        {"fraction without a pattern", 1234.25, "", "1234,25"},
        {"date by pattern, Turkish month", QDate(2024, 3, 5), "d MMMM yyyy", "5 Mart 2024"},
        {"date without a pattern", QDate(2024, 3, 5), "", "05.03.2024"},
        {"a date that went through a script", scriptDate, "", "31.12.2024"},
        {"truth", true, "", "Evet"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(ui::formatValue(c.value, c.pattern), c.text) << c.name;
    // The third argument hides zeros, but only an exact zero: 0.001 still prints as 0,00.
    EXPECT_EQ(ui::formatValue(0.0, QStringLiteral("#,##0.00"), true), "") << "zeros hidden";
    EXPECT_EQ(ui::formatValue(0.001, QStringLiteral("#,##0.00"), true), "0,00")
        << "only a true zero hides";
}

TEST(ValueFormat, NumbersForFiles) {
    // The last argument switches grouping. 1234.565 is expected to give ,57 even though its double
    // is stored just below the half.
    EXPECT_EQ(ui::formatNumber(1234.565, 2, false), "1234,57");
    EXPECT_EQ(ui::formatNumber(1234.565, 2, true), "1.234,57");
    EXPECT_EQ(ui::formatNumber(-1234.4, 0, false), "-1234");
    // Both '0' and '#' after the point count as places, so "00##" gives 4, and a pattern with no
    // point gives 0.
    EXPECT_EQ(ui::patternDecimals(QStringLiteral("#,##0.00##")), 4);
    EXPECT_EQ(ui::patternDecimals(QStringLiteral("#,##0")), 0);
}
