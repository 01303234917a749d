#pragma once

#include <QObject>
#include <QVariant>
#include <vector>

#include "RowSource.h"

namespace ortelan::db {

// A table held in memory only, with fixed columns: filled by a screen, walked by a
// report. Rows come back in insertion order, or ordered by the sort column when set.
class MemoryTable : public QObject, public RowSource {
    Q_OBJECT
  public:
    struct Column {
        QString name;
        FieldType type;
        int size = 0;  // characters of a text column
    };

    MemoryTable(const QString& name, std::vector<Column> columns, QObject* parent = nullptr);

    const QString& name() const { return name_; }
    const std::vector<Column>& columns() const { return columns_; }
    int columnIndex(const QString& name) const override;

    void clear();
    int append();  // a new empty row; returns its position
    int rowCount() const override { return int(order_.size()); }
    void setValue(int row, const QString& column, const QVariant& value);
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const override;

    void setSortColumn(const QString& column);  // empty: insertion order
    const QString& sortColumn() const { return sortColumn_; }

    // RowSource
    QString sourceName() const override { return name_; }
    int columnCount() const override { return int(columns_.size()); }
    QString columnName(int column) const override { return columns_[size_t(column)].name; }
    FieldType columnType(int column) const override { return columns_[size_t(column)].type; }

  signals:
    void changed();

  private:
    void reorder();

    QString name_;
    std::vector<Column> columns_;
    std::vector<std::vector<QVariant>> rows_;
    std::vector<int> order_;
    QString sortColumn_;
};

}  // namespace ortelan::db
