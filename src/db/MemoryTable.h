#pragma once

#include "Row.h"

#include <QObject>
#include <QVariant>

#include <vector>

namespace ortelan::db {

// A table held in memory only, with fixed columns: filled by a screen, walked by a
// report. Rows come back in insertion order, or ordered by the sort column when set.
class MemoryTable : public QObject {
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
    int columnIndex(const QString& name) const;

    void clear();
    int append();  // a new empty row; returns its position
    int rowCount() const { return int(order_.size()); }
    void setValue(int row, const QString& column, const QVariant& value);
    QVariant value(int row, const QString& column) const;
    QVariant value(int row, int column) const;

    void setSortColumn(const QString& column);  // empty: insertion order
    const QString& sortColumn() const { return sortColumn_; }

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
