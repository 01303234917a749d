/*
 * RowFilter conditions are turned into readable text and compiled into a CompiledFilter that tests
 * packed rows. Compiling resolves each column name through Fields once, upper-cases each operand
 * under the Turkish locale and drops empty subgroups, so matches works only with column indexes.
 * matches tests the conditions first and then the groups, stopping at the first pass under Any or
 * the first failure under All. Text equality and substring tests fold case with the Turkish
 * locale, while ordering tests go through compareValues.
 */
#include "RowFilter.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

namespace ortelan::db {

namespace {

// One function-local static, built on first call and shared by case folding, number display and
// collation, so all of them follow Turkish letter rules.
const QLocale& turkish() {
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString upper(const QString& s) { return turkish().toUpper(s); }

// Formats an operand for describe: dates as day.month.year, timestamps with hours and minutes,
// doubles with two decimals and Turkish separators, so 1234.5 becomes "1.234,50".
QString shown(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        case QMetaType::Double:
            return turkish().toString(v.toDouble(), 'f', 2);
        default:
            return v.toString();
    }
}

// Operator word used by describe; every enumerator has a case, so the empty return is reached only
// for a value outside the enum.
QString opText(FilterOp op) {
    switch (op) {
        case FilterOp::Equal:
            return QStringLiteral("=");
        case FilterOp::NotEqual:
            return QStringLiteral("<>");
        case FilterOp::Less:
            return QStringLiteral("<");
        case FilterOp::LessOrEqual:
            return QStringLiteral("<=");
        case FilterOp::Greater:
            return QStringLiteral(">");
        case FilterOp::GreaterOrEqual:
            return QStringLiteral(">=");
        case FilterOp::Between:
            return QStringLiteral("arasında");
        case FilterOp::Contains:
            return QStringLiteral("içerir");
        case FilterOp::BeginsWith:
            return QStringLiteral("ile başlar");
        case FilterOp::EndsWith:
            return QStringLiteral("ile biter");
        case FilterOp::IsEmpty:
            return QStringLiteral("boş");
        case FilterOp::IsNotEmpty:
            return QStringLiteral("boş değil");
    }
    return {};
}

// -1, 0, 1; a date operand against a date-and-time column compares the day only.
int compareValues(const QVariant& field, FieldType type, const QVariant& operand) {
    // sign turns any ordered pair into -1, 0 or 1, so callers test the result against zero in the
    // same way for every type.
    auto sign = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo: {
            // The collator is static and built once from the Turkish locale; its result is folded
            // to -1, 0 or 1 by comparing it with 0.
            static const QCollator collator{turkish()};
            return sign(collator.compare(field.toString(), operand.toString()), 0);
        }
        case FieldType::Date:
            return sign(field.toDate(), operand.toDate());
        case FieldType::Timestamp:
            // A QDate operand against a Timestamp column compares only the row's date, so a row
            // stamped late on the operand's day still counts as equal to it.
            if (operand.typeId() == QMetaType::QDate)
                return sign(field.toDateTime().date(), operand.toDate());
            return sign(field.toDateTime(), operand.toDateTime());
        case FieldType::Time:
            return sign(field.toTime(), operand.toTime());
        default:
            // Numbers and every other type compare as doubles.
            return sign(field.toDouble(), operand.toDouble());
    }
}

}  // namespace

// Recursive: a filter whose groups hold only further empty groups counts as empty, so nesting
// alone never restricts rows.
bool RowFilter::isEmpty() const {
    if (!conditions.empty()) return false;
    for (const RowFilter& g : groups)
        if (!g.isEmpty()) return false;
    return true;
}

QString RowFilter::describe(const std::function<QString(const QString&)>& caption) const {
    QStringList parts;
    for (const FilterCondition& c : conditions) {
        // Without a caption function the raw column name is shown.
        const QString name = caption ? caption(c.column) : c.column;
        QString text = name + QLatin1Char(' ') + opText(c.op);
        // Between replaces the operator text with both bounds, the emptiness tests take no
        // operand, and every other operator appends its one value.
        if (c.op == FilterOp::Between)
            text = QStringLiteral("%1 %2 - %3 arasında").arg(name, shown(c.value), shown(c.value2));
        else if (c.op != FilterOp::IsEmpty && c.op != FilterOp::IsNotEmpty)
            text += QLatin1Char(' ') + shown(c.value);
        parts << text;
    }
    for (const RowFilter& g : groups)
        if (!g.isEmpty()) parts << QLatin1Char('(') + g.describe(caption) + QLatin1Char(')');
    // The pieces are joined by the All word or the Any word; a filter with no pieces yields an
    // empty string.
    return parts.join(join == Join::All ? QStringLiteral(" ve ") : QStringLiteral(" veya "));
}

// empty_ comes from the source filter, so an all-empty filter passes every row without reading any
// column.
CompiledFilter::CompiledFilter(const RowFilter& filter, const Fields& fields)
    : empty_(filter.isEmpty()), any_(filter.join == RowFilter::Join::Any) {
    for (const FilterCondition& c : filter.conditions)
        conditions_.push_back({fields.require(c.column), c, upper(c.value.toString())});
    for (const RowFilter& g : filter.groups)
        if (!g.isEmpty()) groups_.emplace_back(g, fields);
}

// Appends each column index a condition reads, descending into groups, without clearing the vector
// or removing duplicates.
void CompiledFilter::addColumns(std::vector<int>& columns) const {
    for (const Condition& c : conditions_) columns.push_back(c.column);
    for (const CompiledFilter& g : groups_) g.addColumns(columns);
}

bool CompiledFilter::matches(const Fields& fields, const PackedRow& row) const {
    // A default-constructed or all-empty filter passes every row.
    if (empty_) return true;
    auto test = [&](const Condition& c) {
        const bool null = row.isNull(c.column);
        const FieldType type = fields[c.column].type;
        const bool text = type == FieldType::Text || type == FieldType::Memo;
        // The emptiness tests run before the null check: a null is empty for every type, and an
        // empty string also counts as empty for Text and Memo.
        if (c.given.op == FilterOp::IsEmpty || c.given.op == FilterOp::IsNotEmpty) {
            const bool empty = null || (text && row.value(fields, c.column).toString().isEmpty());
            return (c.given.op == FilterOp::IsEmpty) == empty;
        }
        // Every other operator fails on null, so a row without a value falls outside any range.
        if (null) return false;
        const QVariant v = row.value(fields, c.column);
        switch (c.given.op) {
            case FilterOp::Contains:
                // Substring tests fold both sides to Turkish upper case and work on the string
                // form of any column type.
                return upper(v.toString()).contains(c.upperValue);
            case FilterOp::BeginsWith:
                return upper(v.toString()).startsWith(c.upperValue);
            case FilterOp::EndsWith:
                return upper(v.toString()).endsWith(c.upperValue);
            case FilterOp::Equal:
                // Text equality compares the folded strings, not the collator, so "istanbul"
                // equals "İSTANBUL" under Turkish casing.
                return text ? upper(v.toString()) == c.upperValue
                            : compareValues(v, type, c.given.value) == 0;
            case FilterOp::NotEqual:
                return text ? upper(v.toString()) != c.upperValue
                            : compareValues(v, type, c.given.value) != 0;
            case FilterOp::Less:
                // Ordering tests on text use the collator inside compareValues, not the folded
                // strings.
                return compareValues(v, type, c.given.value) < 0;
            case FilterOp::LessOrEqual:
                return compareValues(v, type, c.given.value) <= 0;
            case FilterOp::Greater:
                return compareValues(v, type, c.given.value) > 0;
            case FilterOp::GreaterOrEqual:
                return compareValues(v, type, c.given.value) >= 0;
            case FilterOp::Between:
                // Both bounds are inclusive: with value 10 and value2 20, a field of 20 passes and
                // 21 fails.
                return compareValues(v, type, c.given.value) >= 0 &&
                       compareValues(v, type, c.given.value2) <= 0;
            default:
                return false;
        }
    };
    // Under Any the first passing condition decides; under All the first failing one does.
    for (const Condition& c : conditions_) {
        const bool ok = test(c);
        if (any_ && ok) return true;
        if (!any_ && !ok) return false;
    }
    for (const CompiledFilter& g : groups_) {
        const bool ok = g.matches(fields, row);
        if (any_ && ok) return true;
        if (!any_ && !ok) return false;
    }
    // Reached only when nothing stopped the loops early: under All everything passed, under Any
    // nothing did.
    return !any_;
}

}  // namespace ortelan::db
