#pragma once

#include "Row.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace ortelan::db {

struct SortKey {
    QString column;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey&) const = default;
};

// One sort key resolved against a result's columns.
struct SortColumn {
    int column = -1;
    FieldType type = FieldType::Text;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// Orders `rows` (any row numbers) by the keys, stable, empty values first when ascending.
// Text compares in the Turkish alphabet through collation keys computed once per row, so
// a 100,000-row sort never builds a comparison string twice.
void sortRows(std::vector<int>& rows, const std::vector<SortColumn>& keys,
              const std::function<QVariant(int row, int column)>& valueAt);

}  // namespace ortelan::db
