#pragma once

#include <QString>
#include <QVariant>

#include "Row.h"

namespace ortelan::db {

// Rows that a reader (an export, a footer, the report engine) walks by position without
// moving the current row and without signals: a dataset's visible rows in their filter
// and sort, or the report buffer in its order.
class RowSource {
  public:
    virtual ~RowSource() = default;

    virtual QString sourceName() const = 0;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual FieldType columnType(int column) const = 0;
    // Decimal places of an exact numeric column (2 for money kept as NUMERIC(15,2)), else 0.
    virtual int columnScale(int column) const { return 0; }
    // -1 when there is no such column; letter case is ignored.
    virtual int columnIndex(const QString& name) const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // The row a screen stands on, -1 for none: a reader that moved it puts it back.
    virtual int currentRow() const { return -1; }
    // Makes `row` the current row so that sources linked to this one as details read the
    // rows that belong to it before this call returns. Sources without details ignore it.
    virtual void selectRow(int row) {}

    // A reader that walks the rows over several turns of the event loop (a report laid out
    // while its preview shows) holds them: a re-read asked for meanwhile waits until the
    // last hold is released, so the rows keep their places under the reader.
    virtual void holdRows() {}
    virtual void releaseRows() {}
};

}  // namespace ortelan::db
