#pragma once

#include "Query.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace ortelan::db {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// What an editable dataset writes: the standard insert/update/delete statements over a
// column list, and the generator that gives a new row its key.
struct Modify {
    QString table;
    QStringList columns;
    QStringList updateColumns;  // empty: the same as columns
    QString key = QStringLiteral("ID");
    QString generator;          // empty: the dataset never inserts rows
};

// Read access to one held row, for filters.
class RecordView {
public:
    RecordView(const Fields& fields, const PackedRow& row) : fields_(fields), row_(row) {}
    QVariant value(const QString& column) const { return row_.value(fields_, fields_.require(column)); }
    QVariant value(int column) const { return row_.value(fields_, column); }

private:
    const Fields& fields_;
    const PackedRow& row_;
};

// The rows of one select, held in memory, with a current row, edit states, generated
// modification statements and an optional master. Rows are addressed by their visible
// position: a filter or a sort changes what every walker and every view sees.
class Dataset : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<bool(const RecordView&)>;
    using Hook = std::function<void(Dataset&)>;

    Dataset(const QString& name, Transaction* transaction, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return name_; }
    Transaction* transaction() const { return transaction_; }
    void setTransaction(Transaction* transaction);

    void setSelectSql(const QString& sql);  // closes the dataset
    const QString& selectSql() const { return selectSql_; }
    void setRefreshSql(const QString& sql);
    void setModify(const Modify& modify);
    const Modify& modify() const { return modify_; }
    bool isReadOnly() const { return modify_.table.isEmpty(); }
    bool canInsert() const { return !isReadOnly() && !modify_.generator.isEmpty(); }

    // The select parameter `param` takes the master's current value of the column of the
    // same name; the dataset re-reads when that value changes.
    void setMaster(Dataset* master, const QString& param, bool refreshesMaster = false,
                   bool waitsForMaster = false);
    Dataset* master() const { return master_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    void setInsertDefaults(Hook hook) { insertDefaults_ = std::move(hook); }
    void setAfterRowRefresh(Hook hook) { afterRowRefresh_ = std::move(hook); }

    void open();
    void close();
    bool isOpen() const { return state_ != DatasetState::Inactive; }
    void refresh();     // every row read again; the current row is kept by its key
    void refreshRow();  // the current row read again
    DatasetState state() const { return state_; }
    bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }

    int rowCount() const { return int(visible_.size()); }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    bool first();
    bool next();  // false when there is no next row; the current row stays the last
    bool prior();
    bool last();
    bool isEmpty() const { return visible_.empty(); }
    bool locate(const QString& column, const QVariant& value);

    const Fields& fields() const { return fields_; }
    bool isReadOnlyField(int column) const;
    QVariant value(const QString& column) const;
    QVariant value(int row, int column) const;
    void setValue(const QString& column, const QVariant& value);
    void setValue(int column, const QVariant& value);

    void append();
    void edit();
    void post();
    void cancel();
    void remove();

    void setFilter(Filter filter);
    bool isFiltered() const { return bool(filter_); }
    void sortBy(const QString& column, Qt::SortOrder order = Qt::AscendingOrder);

signals:
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(DatasetState state);

private:
    int storageIndex(int row) const;
    void requireCurrent() const;
    void setState(DatasetState state);
    void readAll(const QVariant& keepKey = {}, int fallbackRow = 0);
    void prepareToMove();
    void rebuildVisible();
    void applyMaster();
    void masterMoved();
    QVariant masterValue() const;
    QVariant keyValue(const PackedRow& row) const;
    void bindRowParams(Query& q, const PackedRow& row, const QVariant& oldKey);
    bool rereadRow(int storage, const QVariant& key);  // false: the row is gone
    void dropStorageRow(int storage);
    QVariant nextGeneratorValue();
    void checkBrowse();

    QString name_;
    Transaction* transaction_;
    QString selectSql_;
    QString refreshSqlOverride_;
    Modify modify_;
    std::unique_ptr<Query> select_, refresh_, insert_, update_, delete_;

    Dataset* master_ = nullptr;
    QList<QPointer<Dataset>> details_;
    QString masterParam_;
    bool refreshesMaster_ = false;
    bool waitsForMaster_ = false;
    QTimer masterTimer_;
    QHash<QString, QVariant> params_;

    Hook insertDefaults_, afterRowRefresh_;

    Fields fields_;
    std::vector<PackedRow> rows_;
    std::vector<int> visible_;
    int current_ = -1;
    DatasetState state_ = DatasetState::Inactive;
    PackedRow backup_;  // the row as it was before edit, for cancel and the old key
    Filter filter_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace ortelan::db
