/*
 * Rows are stored in rows_ in the order they were added and are reached only through order_, which
 * maps each visible position to a stored row index. Every method that changes the table emits
 * changed(). reorder rebuilds order_ from the sort column with sortRows, while append simply
 * places each new row at the end of order_ whatever the sort column is.
 */
#include "MemoryTable.h"

#include <algorithm>

#include "DbError.h"
#include "RowOrder.h"

namespace ortelan::db {

MemoryTable::MemoryTable(const QString& name, std::vector<Column> columns, QObject* parent)
    : QObject(parent), name_(name), columns_(std::move(columns)) {
    setObjectName(name);
}

// The comparison ignores case, so "tutar" finds "TUTAR". When two columns share a name the first
// one wins; no match gives -1.
int MemoryTable::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void MemoryTable::clear() {
    rows_.clear();
    order_.clear();
    emit changed();
}

int MemoryTable::append() {
    rows_.emplace_back(columns_.size());
    order_.push_back(int(rows_.size()) - 1);
    emit changed();
    return rowCount() - 1;
}

void MemoryTable::setValue(int row, const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    if (c < 0) throw DbError(QStringLiteral("Alan bulunamadı: %1").arg(column));
    QVariant v = value;
    const Column& col = columns_[size_t(c)];
    // A text value is cut to the column's size, so "Ankara" in a column of size 5 becomes "Ankar".
    // Null values and columns of size 0 are kept whole.
    if (col.type == FieldType::Text && col.size > 0 && !v.isNull()) v = v.toString().left(col.size);
    // The row is a visible position. order_.at throws on a bad one, while value() answers an empty
    // QVariant instead.
    rows_[size_t(order_.at(size_t(row)))][size_t(c)] = v;
    emit changed();
}

QVariant MemoryTable::value(int row, int column) const {
    // An unknown column name reaches here as -1 through columnIndex, so it also yields an empty
    // QVariant.
    if (row < 0 || row >= rowCount() || column < 0 || column >= int(columns_.size())) return {};
    return rows_[size_t(order_[size_t(row)])][size_t(column)];
}

QVariant MemoryTable::value(int row, const QString& column) const {
    return value(row, columnIndex(column));
}

void MemoryTable::setSortColumn(const QString& column) {
    sortColumn_ = column;
    reorder();
    emit changed();
}

void MemoryTable::reorder() {
    std::vector<int> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // An empty or unknown sort column leaves the identity order, which is insertion order.
    const int c = columnIndex(sortColumn_);
    if (c >= 0)
        sortRows(order, {{c, columns_[size_t(c)].type, Qt::AscendingOrder}},
                 [this](int row, int column) { return rows_[size_t(row)][size_t(column)]; });
    order_ = std::move(order);
}

}  // namespace ortelan::db
