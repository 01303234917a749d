#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "Row.h"

namespace ortelan::db {

enum class FilterOp {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Between,  // value ≤ x ≤ value2
    Contains,
    BeginsWith,
    EndsWith,
    IsEmpty,
    IsNotEmpty
};

struct FilterCondition {
    QString column;
    FilterOp op = FilterOp::Equal;
    QVariant value;
    QVariant value2;  // upper bound of Between
};

// A filter as the user builds it from the filter bar or a date preset: conditions and
// nested groups joined by "and" or "or". It can be shown as text and cleared as a whole.
// An empty value never passes a comparison: a row without a date is outside every period.
struct RowFilter {
    enum class Join { All, Any };
    Join join = Join::All;
    std::vector<FilterCondition> conditions;
    std::vector<RowFilter> groups;

    bool isEmpty() const;
    // "TARIH >= 01.12.2026 ve TARIH <= 31.12.2026"; `caption` names a column as the screen does.
    QString describe(const std::function<QString(const QString& column)>& caption = {}) const;
};

// A filter resolved against a result's columns once, then asked row by row.
class CompiledFilter {
  public:
    CompiledFilter() = default;
    CompiledFilter(const RowFilter& filter, const Fields& fields);  // throws on an unknown column
    bool isEmpty() const { return empty_; }
    bool matches(const Fields& fields, const PackedRow& row) const;
    void addColumns(std::vector<int>& columns) const;  // the columns it reads

  private:
    struct Condition {
        int column;
        FilterCondition given;
        QString upperValue;  // text operands, compared without regard to Turkish letter case
    };
    bool empty_ = true;
    bool any_ = false;
    std::vector<Condition> conditions_;
    std::vector<CompiledFilter> groups_;
};

}  // namespace ortelan::db
