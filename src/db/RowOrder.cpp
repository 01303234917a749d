/*
 * Rows are sorted by first computing, for every key, one comparable value per row position, then
 * stable-sorting a vector of positions and rebuilding the row list from it. Text keys, and any key
 * with a shown-text function, become Turkish collator sort keys; all other keys become doubles.
 * Nulls are flagged separately and come before values when ascending and after them when
 * descending.
 */
#include "RowOrder.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <optional>

namespace ortelan::db {

namespace {

// The value of one row under one key, in a form that compares quickly.
struct KeyValues {
    // For each key only one of text or number is filled; null holds a flag for every position.
    std::vector<std::optional<QCollatorSortKey>> text;
    std::vector<double> number;
    std::vector<char> null;
};

// Dates become Julian days, timestamps milliseconds since the epoch and times milliseconds since
// midnight, so they order as plain numbers; 01:00:00 becomes 3600000.
double numberOf(const QVariant& v, FieldType type) {
    switch (type) {
        case FieldType::Date:
            return double(v.toDate().toJulianDay());
        case FieldType::Timestamp:
            return double(v.toDateTime().toMSecsSinceEpoch());
        case FieldType::Time:
            return double(v.toTime().msecsSinceStartOfDay());
        default:
            return v.toDouble();
    }
}

bool isText(FieldType type) { return type == FieldType::Text || type == FieldType::Memo; }

KeyValues keyValues(const std::vector<int>& rows, const SortColumn& key,
                    const std::function<QVariant(int, int)>& valueAt, const QCollator& collator) {
    KeyValues out;
    const size_t n = rows.size();
    // A shown-text function forces collation even on a numeric or date column, because what is
    // compared is the displayed string.
    const bool text = isText(key.type) || key.shown;
    out.null.resize(n);
    if (text)
        out.text.resize(n);
    else
        out.number.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const QVariant v = valueAt(rows[i], key.column);
        out.null[i] = v.isNull();
        // A null position leaves its slot unset or zero; compare checks the null flag first and
        // never reads that slot.
        if (v.isNull()) continue;
        if (text)
            out.text[i].emplace(collator.sortKey(key.shown ? (*key.shown)(v) : v.toString()));
        else
            out.number[i] = numberOf(v, key.type);
    }
    return out;
}

}  // namespace

void sortRows(std::vector<int>& rows, const std::vector<SortColumn>& keys,
              const std::function<QVariant(int, int)>& valueAt) {
    // With no keys or fewer than two rows, rows are left untouched.
    if (keys.empty() || rows.size() < 2) return;
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    std::vector<KeyValues> values;
    values.reserve(keys.size());
    for (const SortColumn& key : keys) values.push_back(keyValues(rows, key, valueAt, collator));

    auto compare = [&](size_t k, size_t a, size_t b) -> int {
        const KeyValues& v = values[k];
        // Both null gives 0, so the next key decides; a null alone gives -1 and sorts before a
        // value.
        if (v.null[a] || v.null[b]) return int(!v.null[a]) - int(!v.null[b]);
        if (!v.text.empty()) return v.text[a]->compare(*v.text[b]);
        return v.number[a] < v.number[b] ? -1 : v.number[a] > v.number[b] ? 1 : 0;
    };
    std::vector<size_t> positions(rows.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    // Positions, not row numbers, index the precomputed values; stable_sort keeps rows that are
    // equal on every key in their incoming order.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = compare(k, a, b);
            // Descending order flips the sign test instead of negating c.
            if (c != 0) return keys[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<int> sorted(rows.size());
    for (size_t i = 0; i < positions.size(); ++i) sorted[i] = rows[positions[i]];
    rows = std::move(sorted);
}

}  // namespace ortelan::db
