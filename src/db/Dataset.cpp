#include "Dataset.h"

#include "DbError.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace ortelan::db {

namespace {
constexpr int kMasterSettleMs = 150;

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}
}  // namespace

Dataset::Dataset(const QString& name, Transaction* transaction, QObject* parent)
    : QObject(parent), name_(name), transaction_(transaction) {
    setObjectName(name);
    masterTimer_.setSingleShot(true);
    masterTimer_.setInterval(kMasterSettleMs);
    connect(&masterTimer_, &QTimer::timeout, this, &Dataset::applyMaster);
}

Dataset::~Dataset() = default;

void Dataset::setTransaction(Transaction* transaction) {
    transaction_ = transaction;
    for (auto* q : {select_.get(), refresh_.get(), insert_.get(), update_.get(), delete_.get()})
        if (q) q->setTransaction(transaction);
}

void Dataset::setSelectSql(const QString& sql) {
    close();
    selectSql_ = sql;
    select_.reset();
    refresh_.reset();
}

void Dataset::setRefreshSql(const QString& sql) {
    refreshSqlOverride_ = sql;
    refresh_.reset();
}

void Dataset::setModify(const Modify& modify) {
    modify_ = modify;
    insert_.reset();
    update_.reset();
    delete_.reset();
    refresh_.reset();
}

void Dataset::setMaster(Dataset* master, const QString& param, bool refreshesMaster,
                        bool waitsForMaster) {
    if (master_) {
        master_->disconnect(this);
        master_->details_.removeAll(this);
    }
    master_ = master;
    masterParam_ = param.toUpper();
    refreshesMaster_ = refreshesMaster;
    waitsForMaster_ = waitsForMaster;
    if (!master_) return;
    master_->details_ << this;
    auto moved = [this] { masterMoved(); };
    connect(master_, &Dataset::currentChanged, this, moved);
    connect(master_, &Dataset::reset, this, moved);
}

void Dataset::setParam(const QString& name, const QVariant& value) { params_[name.toUpper()] = value; }

QVariant Dataset::param(const QString& name) const { return params_.value(name.toUpper()); }

// ---- reading ---------------------------------------------------------------------------

void Dataset::open() {
    if (isOpen()) return;
    if (master_) params_[masterParam_] = masterValue();
    readAll();
    setState(DatasetState::Browse);
}

void Dataset::readAll(const QVariant& keepKey, int fallbackRow) {
    if (!select_) select_ = std::make_unique<Query>(transaction_);
    select_->setSql(selectSql_);
    select_->prepare();
    for (const QString& p : select_->paramNames()) select_->setParam(p, params_.value(p));
    select_->execute();

    std::vector<PackedRow> rows;
    while (select_->next()) rows.push_back(select_->row());

    emit aboutToReset();
    fields_ = select_->fields();
    rows_ = std::move(rows);
    rebuildVisible();
    current_ = visible_.empty() ? -1 : std::clamp(fallbackRow, 0, rowCount() - 1);
    const int keyColumn = keepKey.isNull() ? -1 : fields_.indexOf(modify_.key);
    if (keyColumn >= 0) {
        for (int row = 0; row < rowCount(); ++row) {
            if (sameValue(value(row, keyColumn), keepKey)) {
                current_ = row;
                break;
            }
        }
    }
    emit reset();
    emit currentChanged(current_);
}

void Dataset::close() {
    masterTimer_.stop();
    if (!isOpen()) return;
    if (isEditing()) cancel();
    emit aboutToReset();
    rows_.clear();
    visible_.clear();
    current_ = -1;
    setState(DatasetState::Inactive);
    emit reset();
    emit currentChanged(current_);
}

void Dataset::refresh() {
    if (!isOpen()) return;
    prepareToMove();
    const QVariant key = current_ >= 0 && fields_.indexOf(modify_.key) >= 0 ? value(modify_.key) : QVariant();
    if (master_) params_[masterParam_] = masterValue();
    readAll(key, current_);
}

void Dataset::refreshRow() {
    if (!isOpen() || current_ < 0) return;
    if (isReadOnly() && refreshSqlOverride_.isEmpty()) {
        refresh();  // no table to find the row in: read them all
        return;
    }
    checkBrowse();
    const int storage = storageIndex(current_);
    if (rereadRow(storage, keyValue(rows_[size_t(storage)])) && afterRowRefresh_) afterRowRefresh_(*this);
}

bool Dataset::rereadRow(int storage, const QVariant& key) {
    if (!refresh_) {
        const QString sql = !refreshSqlOverride_.isEmpty()
                                ? refreshSqlOverride_
                                : refreshSql(selectSql_, modify_.table.isEmpty() ? QString() : modify_.table,
                                             modify_.key);
        refresh_ = std::make_unique<Query>(transaction_);
        refresh_->setSql(sql);
    }
    refresh_->prepare();
    for (const QString& p : refresh_->paramNames())
        refresh_->setParam(p, p == QStringLiteral("OLD_") + modify_.key.toUpper() ? key : params_.value(p));
    refresh_->execute();
    if (!refresh_->next()) {
        dropStorageRow(storage);
        return false;
    }
    rows_[size_t(storage)] = refresh_->row();
    refresh_->close();
    const auto it = std::find(visible_.begin(), visible_.end(), storage);
    if (it != visible_.end()) emit rowChanged(int(it - visible_.begin()));
    return true;
}

// ---- master link -----------------------------------------------------------------------

QVariant Dataset::masterValue() const {
    if (!master_ || !master_->isOpen() || master_->currentRow() < 0) return {};
    const int column = master_->fields().indexOf(masterParam_);
    return column < 0 ? QVariant() : master_->value(master_->currentRow(), column);
}

void Dataset::masterMoved() {
    if (!isOpen()) return;
    if (waitsForMaster_)
        masterTimer_.start();
    else
        applyMaster();
}

void Dataset::applyMaster() {
    if (!isOpen()) return;
    const QVariant value = masterValue();
    if (sameValue(value, params_.value(masterParam_))) return;
    checkBrowse();
    const QVariant previous = params_.value(masterParam_);
    params_[masterParam_] = value;
    try {
        readAll();
    } catch (...) {
        params_[masterParam_] = previous;  // so the next move tries again
        throw;
    }
}

// ---- navigation ------------------------------------------------------------------------

int Dataset::storageIndex(int row) const { return visible_[size_t(row)]; }

void Dataset::requireCurrent() const {
    if (current_ < 0) throw DbError(QStringLiteral("%1: kayıt yok.").arg(name_));
}

void Dataset::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount() || row == current_) return;
    if (isEditing()) {
        // Posting may drop the edited row (it no longer matches the select): find the
        // target again by where it is held.
        const int target = storageIndex(row);
        const int edited = storageIndex(current_);
        const size_t held = rows_.size();
        post();
        const int storage = rows_.size() < held && edited < target ? target - 1 : target;
        const auto it = std::find(visible_.begin(), visible_.end(), storage);
        if (it == visible_.end()) return;
        row = int(it - visible_.begin());
        if (row == current_) return;
    }
    prepareToMove();
    current_ = row;
    emit currentChanged(current_);
}

// A master whose detail cannot save its pending row must not move away from it.
void Dataset::prepareToMove() {
    checkBrowse();
    for (const QPointer<Dataset>& detail : details_)
        if (detail && detail->isOpen()) detail->prepareToMove();
}

bool Dataset::first() {
    if (visible_.empty()) return false;
    setCurrentRow(0);
    return true;
}

bool Dataset::next() {
    if (current_ + 1 >= rowCount()) return false;
    setCurrentRow(current_ + 1);
    return true;
}

bool Dataset::prior() {
    if (current_ <= 0) return false;
    setCurrentRow(current_ - 1);
    return true;
}

bool Dataset::last() {
    if (visible_.empty()) return false;
    setCurrentRow(rowCount() - 1);
    return true;
}

bool Dataset::locate(const QString& column, const QVariant& value) {
    const int c = fields_.indexOf(column);
    if (c < 0) return false;
    for (int row = 0; row < rowCount(); ++row) {
        if (sameValue(this->value(row, c), value)) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// ---- values ----------------------------------------------------------------------------

bool Dataset::isReadOnlyField(int column) const {
    if (isReadOnly()) return true;
    return !modify_.columns.contains(fields_[column].name, Qt::CaseInsensitive);
}

QVariant Dataset::value(const QString& column) const {
    if (current_ < 0) return {};
    return value(current_, fields_.require(column));
}

QVariant Dataset::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= fields_.size()) return {};
    return rows_[size_t(storageIndex(row))].value(fields_, column);
}

void Dataset::setValue(const QString& column, const QVariant& value) {
    setValue(fields_.require(column), value);
}

void Dataset::setValue(int column, const QVariant& value) {
    requireCurrent();
    if (!isEditing()) edit();
    PackedRow& row = rows_[size_t(storageIndex(current_))];
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() &&
        fields_[column].type != FieldType::Text && fields_[column].type != FieldType::Memo)
        v = QVariant();  // an emptied number or date cell means "no value"
    row = row.with(fields_, column, v);
    emit rowChanged(current_);
}

QVariant Dataset::keyValue(const PackedRow& row) const {
    const int c = fields_.indexOf(modify_.key);
    return c < 0 ? QVariant() : row.value(fields_, c);
}

// ---- editing ---------------------------------------------------------------------------

void Dataset::setState(DatasetState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

void Dataset::checkBrowse() {
    if (isEditing()) post();
}

QVariant Dataset::nextGeneratorValue() {
    Query q(transaction_);
    q.setSql(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(modify_.generator));
    q.execute();
    q.next();
    const QVariant v = q.value(0);
    q.close();
    return v;
}

void Dataset::append() {
    if (!isOpen()) throw DbError(QStringLiteral("%1 açık değil.").arg(name_));
    if (!canInsert()) throw DbError(QStringLiteral("%1 kayıt eklemeye kapalı.").arg(name_));
    checkBrowse();
    const QVariant key = nextGeneratorValue();
    const PackedRow row =
        PackedRow::empty(fields_.size()).with(fields_, fields_.require(modify_.key), key);
    const int position = rowCount();
    emit aboutToInsertRow(position);
    rows_.push_back(row);
    visible_.push_back(int(rows_.size()) - 1);
    emit rowInserted(position);
    backup_ = PackedRow();
    current_ = position;
    setState(DatasetState::Insert);
    emit currentChanged(current_);
    if (insertDefaults_) insertDefaults_(*this);
}

void Dataset::edit() {
    requireCurrent();
    if (isEditing()) return;
    if (isReadOnly()) throw DbError(QStringLiteral("%1 salt okunur.").arg(name_));
    backup_ = rows_[size_t(storageIndex(current_))];
    setState(DatasetState::Edit);
}

void Dataset::bindRowParams(Query& q, const PackedRow& row, const QVariant& oldKey) {
    q.prepare();
    const QString oldName = QStringLiteral("OLD_") + modify_.key.toUpper();
    for (const QString& p : q.paramNames()) {
        if (p == oldName) {
            q.setParam(p, oldKey);
            continue;
        }
        const int c = fields_.indexOf(p);
        q.setParam(p, c >= 0 ? row.value(fields_, c) : params_.value(p));
    }
}

void Dataset::post() {
    if (!isEditing()) return;
    const int storage = storageIndex(current_);
    const PackedRow& row = rows_[size_t(storage)];
    const bool inserting = state_ == DatasetState::Insert;
    const QVariant key = keyValue(row);
    if (inserting) {
        if (!insert_) {
            insert_ = std::make_unique<Query>(transaction_);
            insert_->setSql(insertSql(modify_.table, modify_.columns));
        }
        bindRowParams(*insert_, row, key);
        insert_->execute();
    } else {
        if (!update_) {
            update_ = std::make_unique<Query>(transaction_);
            const QStringList& cols =
                modify_.updateColumns.isEmpty() ? modify_.columns : modify_.updateColumns;
            update_->setSql(updateSql(modify_.table, cols, modify_.key));
        }
        bindRowParams(*update_, row, keyValue(backup_));
        update_->execute();
    }
    // Written: from here on the row is the database's, derived values included.
    backup_ = PackedRow();
    setState(DatasetState::Browse);
    rereadRow(storage, key);
    if (refreshesMaster_ && master_) master_->refreshRow();
}

void Dataset::cancel() {
    if (!isEditing()) return;
    const int storage = storageIndex(current_);
    if (state_ == DatasetState::Insert) {
        setState(DatasetState::Browse);
        dropStorageRow(storage);
        return;
    }
    rows_[size_t(storage)] = backup_;
    backup_ = PackedRow();
    setState(DatasetState::Browse);
    emit rowChanged(current_);
}

void Dataset::remove() {
    requireCurrent();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (isReadOnly()) throw DbError(QStringLiteral("%1 salt okunur.").arg(name_));
    const int storage = storageIndex(current_);
    const QVariant key = state_ == DatasetState::Edit ? keyValue(backup_) : keyValue(rows_[size_t(storage)]);
    if (!delete_) {
        delete_ = std::make_unique<Query>(transaction_);
        delete_->setSql(deleteSql(modify_.table, modify_.key));
    }
    delete_->prepare();
    delete_->setParam(QStringLiteral("OLD_") + modify_.key, key);
    delete_->execute();
    if (state_ == DatasetState::Edit) {
        backup_ = PackedRow();
        setState(DatasetState::Browse);
    }
    dropStorageRow(storage);
    if (refreshesMaster_ && master_) master_->refreshRow();
}

void Dataset::dropStorageRow(int storage) {
    const auto it = std::find(visible_.begin(), visible_.end(), storage);
    const int row = it == visible_.end() ? -1 : int(it - visible_.begin());
    if (row >= 0) emit aboutToRemoveRow(row);
    rows_.erase(rows_.begin() + storage);
    if (row >= 0) visible_.erase(visible_.begin() + row);
    for (int& v : visible_)
        if (v > storage) --v;
    if (row >= 0) emit rowRemoved(row);
    const int before = current_;
    if (current_ >= rowCount()) current_ = rowCount() - 1;
    if (row >= 0 && row <= before) emit currentChanged(current_);
}

// ---- filter and sort -------------------------------------------------------------------

void Dataset::setFilter(Filter filter) {
    checkBrowse();
    emit aboutToReset();
    filter_ = std::move(filter);
    rebuildVisible();
    current_ = visible_.empty() ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
}

void Dataset::sortBy(const QString& column, Qt::SortOrder order) {
    checkBrowse();
    sortColumn_ = fields_.require(column);
    sortOrder_ = order;
    emit aboutToReset();
    rebuildVisible();
    current_ = visible_.empty() ? -1 : 0;
    emit reset();
    emit currentChanged(current_);
}

void Dataset::rebuildVisible() {
    visible_.clear();
    visible_.reserve(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i)
        if (!filter_ || filter_(RecordView(fields_, rows_[size_t(i)]))) visible_.push_back(i);
    if (sortColumn_ < 0 || sortColumn_ >= fields_.size()) return;

    std::vector<QVariant> keys(rows_.size());
    for (int i : visible_) keys[size_t(i)] = rows_[size_t(i)].value(fields_, sortColumn_);
    QCollator collator{QLocale(QLocale::Turkish, QLocale::Turkey)};
    const bool text = fields_[sortColumn_].type == FieldType::Text;
    auto less = [&](int a, int b) {
        const QVariant &x = keys[size_t(a)], &y = keys[size_t(b)];
        if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
        if (text) return collator.compare(x.toString(), y.toString()) < 0;
        return QVariant::compare(x, y) == QPartialOrdering::Less;
    };
    std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
        return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
}

}  // namespace ortelan::db
