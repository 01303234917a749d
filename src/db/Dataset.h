#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "DbError.h"
#include "Query.h"
#include "RowFilter.h"
#include "RowOrder.h"
#include "RowSource.h"

namespace ortelan::db {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// What an editable dataset writes: the standard insert/update/delete statements over a
// column list, and the generator that gives a new row its key. A read-only dataset has no
// table but may still name its key, so re-reads recognise its rows.
struct Modify {
    QString table;
    QStringList columns;
    QStringList updateColumns;  // empty: the same as columns
    QString key = QStringLiteral("ID");
    QString generator;  // empty: the dataset never inserts rows
};

// The rows of one select, held in memory, with a current row, edit states, generated
// modification statements and an optional master. Rows are addressed by their visible
// position: the filter and the sort decide what every walker and every view sees.
//
// Views are told about changes row by row: a re-read merges by key (changed, inserted and
// removed rows), a filter or a sort is a layout change; only a new select resets. Details
// follow their master through direct calls, so an error of a detail reaches whoever moved
// the master. Nothing here catches a database error except the deferred re-reads, which
// have no caller and report through backgroundError().
class Dataset : public QObject, public RowSource {
    Q_OBJECT
  public:
    using RowRule = std::function<bool(const QVariant& value)>;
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
    // Prepares every statement the dataset may run (select, refresh, insert, update,
    // delete), so a catalogue can be checked against its schema.
    void prepareStatements();

    // The select parameter `param` takes the master's current value of the column of the
    // same name; the dataset re-reads when that value changes.
    void setMaster(Dataset* master, const QString& param, bool refreshesMaster = false,
                   bool waitsForMaster = false);
    Dataset* master() const { return master_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    // Memo columns are read when a value of them is asked for, not while the rows are
    // read: a list of 10,000 movements fetches no note that nobody looks at (each is a
    // round trip of its own through a server). Needs a key to find the row again.
    void setMemosOnDemand(bool on) { memosOnDemand_ = on; }

    void setInsertDefaults(Hook hook) { insertDefaults_ = std::move(hook); }
    void setAfterRowRefresh(Hook hook) { afterRowRefresh_ = std::move(hook); }
    // Rows the user may edit in a grid, decided by the value of one column (a saved "P"
    // movement is locked); an empty rule lifts it. The column is found once, when the rows
    // are read: a select without it fails to open, never a view asking while it paints.
    // Code may still change any row.
    void setRowEditable(const QString& column, RowRule rule);
    bool isRowEditable(int row) const;

    void open();
    void close();
    bool isOpen() const { return state_ != DatasetState::Inactive; }
    void refresh();     // every row read again and merged by key; the current row is kept
    void refreshRow();  // the current row read again
    // A re-read asked for by a change event: bursts become one re-read, and it waits while
    // this dataset, a master above it or a detail below it has a row being typed.
    void requestRefresh();
    bool isRefreshPending() const { return refreshPending_; }
    DatasetState state() const { return state_; }
    bool isEditing() const {
        return state_ == DatasetState::Edit || state_ == DatasetState::Insert;
    }
    // True while rows are being added, removed or reordered: views must not move then.
    bool isChanging() const { return changing_; }

    int rowCount() const override { return int(visible_.size()); }
    int currentRow() const override { return current_; }
    void setCurrentRow(int row);
    bool first();
    bool next();  // false when there is no next row; the current row stays the last
    bool prior();
    bool last();
    bool isEmpty() const { return visible_.empty(); }
    bool locate(const QString& column, const QVariant& value);
    // A held row keeps its id through re-reads, filters and sorts.
    quint64 rowId(int row) const;
    std::vector<int> rowsOfIds(const std::vector<quint64>& ids) const;  // -1 for ids not shown

    const Fields& fields() const { return fields_; }
    bool isReadOnlyField(int column) const;
    QVariant value(const QString& column) const;
    QVariant value(int row, int column) const override;
    // An unchanged value changes nothing; an empty number or date is no value (NULL).
    void setValue(const QString& column, const QVariant& value);
    void setValue(int column, const QVariant& value);

    void append();
    void edit();
    void post();
    void cancel();
    void remove();

    void setFilter(const RowFilter& filter);
    void clearFilter() { setFilter({}); }
    const RowFilter& filter() const { return filter_; }
    bool isFiltered() const { return !filter_.isEmpty(); }
    void setSort(const std::vector<SortKey>& keys);
    void clearSort() { setSort({}); }  // back to the select's own order
    const std::vector<SortKey>& sort() const { return sort_; }

    // RowSource
    QString sourceName() const override { return name_; }
    int columnCount() const override { return fields_.size(); }
    QString columnName(int column) const override { return fields_[column].name; }
    FieldType columnType(int column) const override { return fields_[column].type; }
    int columnScale(int column) const override { return fields_[column].scale; }
    int columnIndex(const QString& name) const override { return fields_.indexOf(name); }
    void selectRow(int row) override;
    void holdRows() override { ++holds_; }
    void releaseRows() override;

  signals:
    void aboutToReset();
    void reset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void layoutAboutToChange();
    void layoutChanged();
    void rowsChanged(int first, int last);
    void currentChanged(int row);
    void reread();         // after every full read of the select (open, refresh, master change)
    void filterChanged();  // a filter was set or cleared, whether or not the shown rows changed
    void stateChanged(ortelan::db::DatasetState state);
    // A re-read that ran later (change event, master that settled) failed.
    void backgroundError(const ortelan::db::DbError& error);

  private:
    struct Held {
        const char* data = nullptr;  // in arena_
        quint64 id = 0;
    };

    int storageIndex(int row) const { return visible_[size_t(row)]; }
    void requireCurrent() const;
    void setState(DatasetState state);
    void readAll();
    using Index = std::vector<Held, LargeAllocator<Held>>;
    Index fetch(Fields& fields, RowArena& arena);
    void replaceAll(Index rows, const Fields& fields, RowArena arena);
    void keepSpare(RowArena old);
    PackedRow stored(int storage) const;
    void store(int storage, const PackedRow& row);
    void resolveRowRule();
    void merge(Index fresh, RowArena arena);
    void adopt(Index fresh, std::vector<int> newIndexOfOld, const std::vector<int>& changed);
    bool mergeChanges();
    bool prepareChangeQueries();
    void bindSelectParams(Query& q);
    qint64 countRows();
    std::vector<int> computeVisible(int storageRows) const;
    void showRows(const std::vector<int>& target, const std::vector<int>& changedStorage);
    void emitChanged(const std::vector<int>& positions);
    void prepareToMove();
    void notifyDetails();
    void masterMoved();
    void applyMaster();
    void runLater(const std::function<void()>& work);
    QVariant masterValue() const;
    QVariant keyValue(const PackedRow& row) const;
    void bindRowParams(Query& q, const PackedRow& row, const QVariant& oldKey);
    std::vector<int> changedColumns(const PackedRow& row) const;
    Query& updateQuery(const std::vector<int>& columns);
    void postUpdate(int storage, const QVariant& key);
    bool startedFrom(const PackedRow& stored, const std::vector<int>& columns) const;
    QString overlongText(const PackedRow& row) const;  // a text column holding more than it may
    Query& refreshQuery();
    bool fetchRow(const QVariant& key);
    bool rereadRow(int storage, const QVariant& key);  // false: the row is gone
    bool canRereadRows() const;
    void readMemos(int storage) const;
    void readMemosOf(const std::vector<int>& columns) const;
    void dropStorageRow(int storage);
    QVariant nextGeneratorValue();
    void checkBrowse();
    void editEnded();
    bool editingNearby() const;
    bool detailEditing() const;
    void runPendingRefresh();
    std::vector<SortColumn> sortColumns() const;

    QString name_;
    Transaction* transaction_;
    QString selectSql_;
    QString refreshSqlOverride_;
    Modify modify_;
    std::unique_ptr<Query> select_, refresh_, insert_, delete_;
    struct ChangeQueries {
        std::unique_ptr<Query> changed, count, keys;
        bool ordered = false;
        bool anyChangeMoves = false;
        std::vector<int> orderColumns;
    };
    std::unique_ptr<ChangeQueries> changes_;
    bool changesChecked_ = false;  // for the select as it is now
    qint64 since_ = -1;            // the oldest transaction running when the rows were last read
    quint64 undosSeen_ = 0;
    qsizetype freshBytes_ = 0;                           // what the last full read packed
    std::map<QString, std::unique_ptr<Query>> updates_;  // by the columns they write

    QPointer<Dataset> master_;
    QList<QPointer<Dataset>> details_;
    QString masterParam_;
    bool refreshesMaster_ = false;
    bool waitsForMaster_ = false;
    bool masterPending_ = false;
    QTimer masterTimer_;
    QTimer refreshTimer_;
    bool refreshPending_ = false;
    int holds_ = 0;  // readers walking the rows: requested re-reads wait
    QHash<QString, QVariant> params_;

    bool memosOnDemand_ = false;
    Hook insertDefaults_, afterRowRefresh_;
    RowRule rowEditable_;
    QString rowRuleColumn_;
    int rowRuleIndex_ = -1;

    Fields fields_;
    const RowLayout* layout_ = nullptr;
    RowArena arena_, spareArena_;
    Index rows_;  // in the select's order; new rows at the end
    std::vector<int> visible_;
    quint64 nextId_ = 1;
    int current_ = -1;
    bool changing_ = false;
    DatasetState state_ = DatasetState::Inactive;
    PackedRow backup_;  // the row as it was before edit, for cancel and the old key
    RowFilter filter_;
    CompiledFilter compiledFilter_;
    std::vector<SortKey> sort_;
};

}  // namespace ortelan::db
