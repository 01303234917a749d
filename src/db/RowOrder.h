#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "Row.h"

namespace ortelan::db {

// The text a column shows for a stored value, for columns that sort by what they show
// (a list's texts, a looked-up title) rather than by what they store.
using ShownText = std::function<QString(const QVariant&)>;

struct SortKey {
    QString column;
    Qt::SortOrder order = Qt::AscendingOrder;
    std::shared_ptr<const ShownText> shown;  // none: the stored value
    bool operator==(const SortKey&) const = default;
};

// One sort key resolved against a result's columns.
struct SortColumn {
    int column = -1;
    FieldType type = FieldType::Text;
    Qt::SortOrder order = Qt::AscendingOrder;
    std::shared_ptr<const ShownText> shown;
};

// Orders `rows` (any row numbers) by the keys, stable, empty values first when ascending.
// Text compares in the Turkish alphabet through collation keys computed once per row, so
// a 100,000-row sort never builds a comparison string twice.
void sortRows(std::vector<int>& rows, const std::vector<SortColumn>& keys,
              const std::function<QVariant(int row, int column)>& valueAt);

}  // namespace ortelan::db
