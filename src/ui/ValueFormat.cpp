/*
 * Turns QVariant values into Turkish-locale text in two ways: by a fixed screen format, or by a
 * report pattern. Any number printed with exactly two decimals goes through db::Money, so it
 * rounds as money does. Other decimal counts use QLocale with fixed places, and a result that
 * rounds to zero loses its minus sign. Report patterns are read by patternDecimals, and
 * patternNumber then drops trailing zeros in the "#" places.
 */
#include "ValueFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>

#include "db/Money.h"

namespace ortelan::ui {

namespace {

// Used only after isNumber, so here it separates the integer types from the floating ones.
bool isWhole(const QVariant& value) {
    return value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

QString plain(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QTime:
            return value.toTime().toString(QStringLiteral("HH:mm"));
        case QMetaType::QDateTime:
            return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        case QMetaType::Double:
            // 'f' with FloatingPointShortest gives the fewest digits that round-trip and never an
            // exponent, so 2.5 prints as "2,5".
            return turkish().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        default:
            return value.toString();
    }
}

// A number by a pattern with decimals: the "#" places are dropped while they are zeros.
QString patternNumber(double value, const QString& pattern) {
    // Example: for pattern "0.###" and value 4.25, decimals is 3 and optional is 3. "4,250" loses
    // one zero and stops at the 5, giving "4,25". For the value 4, "4,000" becomes "4,", and then
    // the decimal comma is dropped.
    const qsizetype dot = pattern.indexOf(u'.');
    const int decimals = patternDecimals(pattern);
    const int optional = dot < 0 ? 0 : int(pattern.mid(dot + 1, decimals).count(u'#'));
    QString text = formatNumber(value, decimals, pattern.contains(u','));
    for (int i = 0; i < optional && text.endsWith(u'0'); ++i) text.chop(1);
    if (text.endsWith(turkish().decimalPoint())) text.chop(1);
    return text;
}

QString reportNumber(const QVariant& value, const QString& pattern, bool hideZeros) {
    const double v = value.toDouble();
    if (hideZeros && v == 0) return {};
    // Only a pattern holding "0" or "#" shapes a number. Any other pattern is ignored, and the
    // number prints ungrouped.
    if (pattern.contains(u'0') || pattern.contains(u'#')) return patternNumber(v, pattern);
    QLocale locale = turkish();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Integer types print through toLongLong, so they never get a decimal part.
    if (isWhole(value)) return locale.toString(value.toLongLong());
    return locale.toString(v, 'f', QLocale::FloatingPointShortest);
}

// A date and time that went through a report script comes back as midnight UTC: it is a
// date. A time of midnight without a pattern prints as a date too.
QString reportDateTime(const QDateTime& value, const QString& pattern) {
    // The UTC test comes first. A value at midnight UTC is printed as its date with the caller's
    // pattern, even if its local time is not midnight.
    const QDateTime utc = value.toUTC();
    if (utc.time() == QTime(0, 0)) return formatValue(utc.date(), pattern);
    const QDateTime local = value.toLocalTime();
    if (pattern.isEmpty() && local.time() == QTime(0, 0)) return formatValue(local.date(), pattern);
    return turkish().toString(local,
                              pattern.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm") : pattern);
}

}  // namespace

const QLocale& turkish() {
    // A function-local static is built once, on first use.
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString formatValue(const QVariant& value, ValueFormat format) {
    if (value.isNull() || !value.isValid()) return {};
    switch (format) {
        case ValueFormat::Plain:
            return plain(value);
        case ValueFormat::Money:
            return formatNumber(value.toDouble(), 2, true) + u' ';
        case ValueFormat::Amount:
            return formatNumber(value.toDouble(), 2, true);
        case ValueFormat::Quantity:
            return formatNumber(value.toDouble(), 4, true);
        case ValueFormat::Count:
            // Default QLocale options group thousands, so 1234 prints as " 1.234".
            return u' ' + turkish().toString(value.toLongLong());
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString formatValue(const QVariant& value, const QString& pattern, bool hideZeros) {
    if (!value.isValid() || value.isNull()) return {};
    if (isNumber(value)) return reportNumber(value, pattern, hideZeros);
    switch (value.typeId()) {
        case QMetaType::QDate:
            return turkish().toString(value.toDate(),
                                      pattern.isEmpty() ? QStringLiteral("dd.MM.yyyy") : pattern);
        case QMetaType::QDateTime:
            return reportDateTime(value.toDateTime(), pattern);
        case QMetaType::Bool:
            // Truth values print as Turkish words.
            return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
        default:
            return value.toString();
    }
}

QString formatNumber(double value, int decimals, bool grouped) {
    QString text;
    if (decimals == 2) {
        // Two decimals take the db::Money text, so rounding matches the database. Any group
        // separators are removed afterwards when `grouped` is false.
        text = db::Money::fromDouble(value).toString();
        if (!grouped) text.remove(turkish().groupSeparator());
        return text;
    }
    QLocale locale = turkish();
    if (!grouped) locale.setNumberOptions(QLocale::OmitGroupSeparator);
    text = locale.toString(value, 'f', decimals);
    // A text made only of minus, zeros and separators rounded to zero. For example, -0.00001 at 4
    // decimals gives "-0,0000", which becomes "0,0000".
    const bool zero = std::all_of(text.begin(), text.end(), [&](QChar c) {
        return c == u'-' || c == u'0' || c == locale.decimalPoint() || c == locale.groupSeparator();
    });
    if (zero && text.startsWith(u'-')) text.remove(0, 1);
    return text;
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
            return true;
        default:
            return false;
    }
}

int patternDecimals(const QString& pattern) {
    const qsizetype dot = pattern.indexOf(u'.');
    int n = 0;
    // Counts the run of "0" and "#" right after the first dot and stops at any other character, so
    // "0.0#%" gives 2. Without a dot the loop does not run, and the result is 0.
    for (qsizetype i = dot + 1;
         dot >= 0 && i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#'); ++i)
        ++n;
    return n;
}

}  // namespace ortelan::ui
