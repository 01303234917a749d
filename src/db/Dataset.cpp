#include "Dataset.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <algorithm>

namespace ortelan::db {

namespace {
constexpr int kMasterSettleMs = 150;
constexpr qsizetype kCompactSlack = 1 << 20;
constexpr int kEventBurstMs = 30;

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

bool isEmptyText(const QVariant& v) {
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

// Qt keeps an invalid date apart from a null one; a cell means "no value" by both.
bool meansNoValue(const QVariant& v, FieldType type) {
    if (v.isNull() || !v.isValid()) return true;
    if (type == FieldType::Text || type == FieldType::Memo) return false;
    if (isEmptyText(v)) return true;
    switch (v.typeId()) {
        case QMetaType::QDate:
            return !v.toDate().isValid();
        case QMetaType::QDateTime:
            return !v.toDateTime().isValid();
        case QMetaType::QTime:
            return !v.toTime().isValid();
        default:
            return false;
    }
}
}  // namespace

Dataset::Dataset(const QString& name, Transaction* transaction, QObject* parent)
    : QObject(parent), name_(name), transaction_(transaction) {
    setObjectName(name);
    masterTimer_.setSingleShot(true);
    masterTimer_.setInterval(kMasterSettleMs);
    connect(&masterTimer_, &QTimer::timeout, this, [this] { runLater([this] { applyMaster(); }); });
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(kEventBurstMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &Dataset::runPendingRefresh);
}

Dataset::~Dataset() {
    if (master_) master_->details_.removeAll(this);
    for (const QPointer<Dataset>& detail : details_)
        if (detail) detail->master_ = nullptr;
}

void Dataset::setTransaction(Transaction* transaction) {
    transaction_ = transaction;
    for (auto* q : {select_.get(), refresh_.get(), insert_.get(), delete_.get()})
        if (q) q->setTransaction(transaction);
    for (auto& [columns, q] : updates_) q->setTransaction(transaction);
    changes_.reset();
    changesChecked_ = false;
    since_ = -1;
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
    updates_.clear();
    delete_.reset();
    refresh_.reset();
    changes_.reset();
    changesChecked_ = false;
}

void Dataset::prepareStatements() {
    Query select(transaction_);
    select.setSql(selectSql_);
    select.prepare();
    if (canRereadRows()) refreshQuery().prepare();
    if (isReadOnly()) return;
    const QStringList& updated =
        modify_.updateColumns.isEmpty() ? modify_.columns : modify_.updateColumns;
    for (const QString& sql :
         {insertSql(modify_.table, modify_.columns), updateSql(modify_.table, updated, modify_.key),
          deleteSql(modify_.table, modify_.key)}) {
        Query q(transaction_);
        q.setSql(sql);
        q.prepare();
    }
}

void Dataset::setMaster(Dataset* master, const QString& param, bool refreshesMaster,
                        bool waitsForMaster) {
    if (master_) master_->details_.removeAll(this);
    master_ = master;
    masterParam_ = param.toUpper();
    refreshesMaster_ = refreshesMaster;
    waitsForMaster_ = waitsForMaster;
    if (master_) master_->details_ << this;
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    params_[name.toUpper()] = value;
}

QVariant Dataset::param(const QString& name) const { return params_.value(name.toUpper()); }

void Dataset::setRowEditable(const QString& column, RowRule rule) {
    rowRuleColumn_ = rule ? column : QString();
    rowEditable_ = std::move(rule);
    resolveRowRule();
}

void Dataset::resolveRowRule() {
    rowRuleIndex_ = rowEditable_ ? fields_.indexOf(rowRuleColumn_) : -1;
}

bool Dataset::isRowEditable(int row) const {
    if (row < 0 || row >= rowCount()) return false;
    if (!rowEditable_ || rowRuleIndex_ < 0) return true;
    return rowEditable_(stored(storageIndex(row)).value(fields_, rowRuleIndex_));
}

// ---- reading ---------------------------------------------------------------------------

void Dataset::open() {
    if (isOpen()) return;
    if (master_) params_[masterParam_] = masterValue();
    readAll();
}

Dataset::Index Dataset::fetch(Fields& fields, RowArena& arena) {
    if (!select_) select_ = std::make_unique<Query>(transaction_);
    select_->setSql(selectSql_);
    select_->prepare();
    for (const QString& p : select_->paramNames()) {
        if (!params_.contains(p))
            throw DbError(QStringLiteral("%1: :%2 parametresine değer verilmedi.").arg(name_, p));
        select_->setParam(p, params_.value(p));
    }
    select_->setDeferredBlobs(memosOnDemand_ && canRereadRows() &&
                              select_->fields().indexOf(modify_.key) >= 0);
    select_->execute();
    Index rows;
    rows.reserve(rows_.size());  // a re-read usually brings as many rows as the last one
    while (select_->next()) rows.push_back({select_->packInto(arena), 0});
    fields = select_->fields();
    return rows;
}

// The rows are packed into the blocks the read before the last one used, so a re-read
// touches no new memory; the blocks of the rows it replaces wait for the next one.
void Dataset::readAll() {
    // Whatever commits from here on is newer than this; a select over one table may later
    // re-read only that.
    const bool single = !splitTableSelect(selectSql_).table.isEmpty();
    const qint64 since = single ? transaction_->database()->oldestActiveTransaction() : -1;
    const quint64 undos = transaction_->undoCount();
    Fields fields;
    RowArena arena = std::move(spareArena_);
    arena.reset();
    Index rows;
    try {
        rows = fetch(fields, arena);  // nothing held changes if this throws
        if (rowEditable_ && fields.indexOf(rowRuleColumn_) < 0)
            throw DbError(
                QStringLiteral("%1: satır kuralının sütunu yok: %2").arg(name_, rowRuleColumn_));
    } catch (...) {
        spareArena_ = std::move(arena);
        throw;
    }
    if (isOpen() && fields_.sameShape(fields))
        merge(std::move(rows), std::move(arena));
    else
        replaceAll(std::move(rows), fields, std::move(arena));
    since_ = since;
    undosSeen_ = undos;
    emit reread();
}

void Dataset::keepSpare(RowArena old) {
    // A result much smaller than the last one gives the memory back.
    spareArena_ = old.capacity() > 2 * arena_.capacity() ? RowArena() : std::move(old);
}

PackedRow Dataset::stored(int storage) const {
    return PackedRow::view(layout_, rows_[size_t(storage)].data);
}

// Rows changed here (an edit, a re-read of one row) go after the others in the current
// blocks; the next full read leaves their old bytes behind.
void Dataset::store(int storage, const PackedRow& row) {
    if (row.layout() != layout_)
        throw DbError(QStringLiteral("%1: yeniden okunan satırın sütunları seçimdekilerden farklı.")
                          .arg(name_));
    rows_[size_t(storage)].data = arena_.add(row);
}

void Dataset::replaceAll(Index rows, const Fields& fields, RowArena arena) {
    emit aboutToReset();
    changing_ = true;
    fields_ = fields;
    layout_ = RowLayout::of(fields_);
    resolveRowRule();
    rows_ = std::move(rows);
    std::swap(arena_, arena);
    freshBytes_ = arena_.used();
    keepSpare(std::move(arena));
    changesChecked_ = false;
    changes_.reset();
    for (Held& h : rows_) h.id = nextId_++;
    bool filterDropped = false;
    try {
        compiledFilter_ = CompiledFilter(filter_, fields_);
    } catch (const DbError&) {
        filter_ = {};  // a filter on columns the new select lacks
        compiledFilter_ = {};
        filterDropped = true;
    }
    visible_ = computeVisible(int(rows_.size()));
    current_ = visible_.empty() ? -1 : 0;
    setState(DatasetState::Browse);
    changing_ = false;
    emit reset();
    if (filterDropped) emit filterChanged();
    emit currentChanged(current_);
    notifyDetails();
}

// Rows keep their identity by key (by their whole content when there is no key column),
// so views see exactly which rows changed, came or went, and keep their current cell.
void Dataset::merge(Index fresh, RowArena arena) {
    const int keyColumn = fields_.indexOf(modify_.key);
    auto identity = [&](const char* data) {
        const PackedRow r = PackedRow::view(layout_, data);
        return keyColumn >= 0 ? r.raw(keyColumn) : r.bytes();
    };
    QHash<QByteArrayView, int> firstFresh;
    firstFresh.reserve(qsizetype(fresh.size()));
    std::vector<int> nextSame(fresh.size(), -1);
    for (int j = int(fresh.size()) - 1; j >= 0; --j) {
        int& head = firstFresh[identity(fresh[size_t(j)].data)];
        nextSame[size_t(j)] = head - 1;  // heads are stored one up, so 0 means none yet
        head = j + 1;
    }
    std::vector<int> newIndexOfOld(rows_.size(), -1);
    std::vector<int> changed;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto it = firstFresh.find(identity(rows_[i].data));
        if (it == firstFresh.end() || *it == 0) continue;
        const int j = *it - 1;
        *it = nextSame[size_t(j)] + 1;
        newIndexOfOld[i] = j;
        fresh[size_t(j)].id = rows_[i].id;
        if (stored(int(i)).bytes() != PackedRow::view(layout_, fresh[size_t(j)].data).bytes())
            changed.push_back(j);
    }
    std::swap(arena_, arena);
    freshBytes_ = arena_.used();
    adopt(std::move(fresh), std::move(newIndexOfOld), changed);
    keepSpare(std::move(arena));  // the bytes of the rows that went were needed until now
}

// Makes `fresh` the held rows. `newIndexOfOld` says where each held row went (-1: gone),
// `changed` which fresh rows have new values. Rows that went stay at the end until the
// views have been told.
void Dataset::adopt(Index fresh, std::vector<int> newIndexOfOld, const std::vector<int>& changed) {
    const int kept = int(fresh.size());
    for (Held& h : fresh)
        if (h.id == 0) h.id = nextId_++;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (newIndexOfOld[i] >= 0) continue;
        newIndexOfOld[i] = int(fresh.size());
        fresh.push_back(rows_[i]);
    }
    for (int& v : visible_) v = newIndexOfOld[size_t(v)];
    rows_ = std::move(fresh);
    showRows(computeVisible(kept), changed);
    rows_.resize(size_t(kept));
    notifyDetails();
}

std::vector<int> Dataset::computeVisible(int storageRows) const {
    std::vector<int> read;
    compiledFilter_.addColumns(read);
    for (const SortColumn& k : sortColumns()) read.push_back(k.column);
    readMemosOf(read);
    std::vector<int> out;
    out.reserve(size_t(storageRows));
    for (int i = 0; i < storageRows; ++i)
        if (compiledFilter_.matches(fields_, stored(i))) out.push_back(i);
    sortRows(out, sortColumns(), [this](int r, int c) { return stored(r).value(fields_, c); });
    return out;
}

std::vector<SortColumn> Dataset::sortColumns() const {
    std::vector<SortColumn> out;
    for (const SortKey& k : sort_) {
        const int c = fields_.indexOf(k.column);
        if (c >= 0) out.push_back({c, fields_[c].type, k.order, k.shown});
    }
    return out;
}

// Brings the visible rows to `target` in three steps views can follow without a reset:
// rows that leave, a reorder of those that stay, rows that come; then changed contents.
void Dataset::showRows(const std::vector<int>& target, const std::vector<int>& changedStorage) {
    changing_ = true;
    const int oldCurrent = current_;
    const int currentStorage = current_ >= 0 ? storageIndex(current_) : -1;
    const size_t storage = rows_.size();

    std::vector<char> wanted(storage, 0);
    for (int s : target) wanted[size_t(s)] = 1;
    for (int p = int(visible_.size()) - 1; p >= 0; --p) {
        if (wanted[size_t(visible_[size_t(p)])]) continue;
        const int last = p;
        while (p > 0 && !wanted[size_t(visible_[size_t(p - 1)])]) --p;
        emit rowsAboutToBeRemoved(p, last);
        visible_.erase(visible_.begin() + p, visible_.begin() + last + 1);
        emit rowsRemoved(p, last);
    }

    std::vector<char> shown(storage, 0);
    for (int s : visible_) shown[size_t(s)] = 1;
    std::vector<int> stayers;
    stayers.reserve(visible_.size());
    for (int s : target)
        if (shown[size_t(s)]) stayers.push_back(s);
    if (stayers != visible_) {
        emit layoutAboutToChange();
        visible_ = std::move(stayers);
        emit layoutChanged();
    }

    for (size_t k = 0; k < target.size();) {
        if (k < visible_.size() && visible_[k] == target[k]) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < target.size() && !shown[size_t(target[end])]) ++end;
        emit rowsAboutToBeInserted(int(k), int(end) - 1);
        visible_.insert(visible_.begin() + qsizetype(k), target.begin() + qsizetype(k),
                        target.begin() + qsizetype(end));
        emit rowsInserted(int(k), int(end) - 1);
        k = end;
    }

    std::vector<int> positionOf(storage, -1);
    for (size_t p = 0; p < visible_.size(); ++p) positionOf[size_t(visible_[p])] = int(p);
    std::vector<int> changedPositions;
    for (int s : changedStorage)
        if (positionOf[size_t(s)] >= 0) changedPositions.push_back(positionOf[size_t(s)]);
    emitChanged(changedPositions);

    const int kept = currentStorage >= 0 ? positionOf[size_t(currentStorage)] : -1;
    current_ = kept >= 0 ? kept : std::min(std::max(oldCurrent, 0), rowCount() - 1);
    changing_ = false;
    if (current_ != oldCurrent || kept < 0) emit currentChanged(current_);
}

void Dataset::emitChanged(const std::vector<int>& positions) {
    std::vector<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1) ++end;
        emit rowsChanged(sorted[i], sorted[end]);
        i = end + 1;
    }
}

void Dataset::close() {
    masterTimer_.stop();
    refreshTimer_.stop();
    refreshPending_ = masterPending_ = false;
    if (!isOpen()) return;
    if (isEditing()) cancel();
    emit aboutToReset();
    rows_.clear();
    visible_.clear();
    arena_.clear();
    spareArena_.clear();
    since_ = -1;
    current_ = -1;
    setState(DatasetState::Inactive);
    emit reset();
    emit currentChanged(current_);
    for (const QPointer<Dataset>& detail : details_)
        if (detail) detail->masterMoved();
}

void Dataset::refresh() {
    if (!isOpen()) return;
    checkBrowse();
    if (mergeChanges())
        emit reread();
    else
        readAll();
}

// ---- re-reading what changed -----------------------------------------------------------

// For a select over one table with its key among the columns: the rows changed since a
// transaction number, how many rows the select has, and its keys in its order.
bool Dataset::prepareChangeQueries() {
    if (changesChecked_) return changes_ != nullptr;
    changesChecked_ = true;
    const TableSelect parts = splitTableSelect(selectSql_);
    if (parts.table.isEmpty() || fields_.indexOf(modify_.key) < 0) return false;
    auto query = [this](const QString& sql) {
        auto q = std::make_unique<Query>(transaction_);
        q->setSql(sql);
        return q;
    };
    const QString since = parts.alias + QStringLiteral(".RDB$RECORD_VERSION >= :CHANGED_SINCE");
    const QString where =
        parts.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.where;
    auto c = std::make_unique<ChangeQueries>();
    c->changed = query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(parts.list, parts.from,
                                parts.where.isEmpty()
                                    ? since
                                    : QStringLiteral("(%1) AND %2").arg(parts.where, since)));
    c->changed->setDeferredBlobs(memosOnDemand_ && canRereadRows());
    c->count = query(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(parts.from, where));
    c->keys = query(
        QStringLiteral("SELECT %1.%2 FROM %3%4%5")
            .arg(parts.alias, modify_.key, parts.from, where,
                 parts.order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.order));
    // A changed row keeps its place unless a column it is ordered by changed; an order
    // by anything but plain columns may move any changed row.
    c->ordered = !parts.order.isEmpty();
    for (const QString& item : parts.order.split(u',', Qt::SkipEmptyParts)) {
        const int column = fields_.indexOf(item.trimmed().section(u' ', 0, 0).section(u'.', -1));
        if (column < 0) c->anyChangeMoves = true;
        c->orderColumns.push_back(column);
    }
    changes_ = std::move(c);
    return true;
}

void Dataset::bindSelectParams(Query& q) {
    q.prepare();
    for (const QString& p : q.paramNames())
        q.setParam(p, p == u"CHANGED_SINCE" ? QVariant(since_) : params_.value(p));
}

qint64 Dataset::countRows() {
    Query& q = *changes_->count;
    bindSelectParams(q);
    q.execute();
    const qint64 count = q.next() ? q.value(0).toLongLong() : -1;
    q.close();
    return count;
}

// A re-read of only the rows changed since the last read: a 10,000-row ledger reads the
// one row another workstation changed, counts its rows, and reads its keys only when
// rows went or came into an ordered select. A row committed after a read has a record
// version at least the oldest transaction running when that read began. False when this
// cannot be done and every row must be read: a select over more than one table, work
// of the transaction undone since (its rows went back to older versions), or so many
// changes that reading them all costs no more.
bool Dataset::mergeChanges() {
    if (since_ < 0 || transaction_->undoCount() != undosSeen_ || !prepareChangeQueries())
        return false;
    if (arena_.used() > 2 * freshBytes_ + kCompactSlack)
        return false;  // the old copies of rows are let go
    const qint64 next = transaction_->database()->oldestActiveTransaction();
    ChangeQueries& c = *changes_;
    const qint64 count = countRows();
    Query& q = *c.changed;
    bindSelectParams(q);
    q.execute();
    if (q.layout() != layout_) {
        q.close();
        return false;
    }
    RowArena read;
    std::vector<const char*> fresh;
    const size_t limit = std::max<size_t>(64, rows_.size() / 2);
    while (q.next()) {
        if (fresh.size() == limit) {
            q.close();
            return false;
        }
        fresh.push_back(q.packInto(read));
    }

    const int keyColumn = fields_.indexOf(modify_.key);
    auto keyOf = [&](const char* data) { return PackedRow::view(layout_, data).raw(keyColumn); };
    QHash<QByteArrayView, int> held;
    held.reserve(qsizetype(rows_.size()));
    for (size_t s = 0; s < rows_.size(); ++s) held.insert(keyOf(rows_[s].data), int(s));
    std::vector<int> changed;
    QHash<QByteArrayView, const char*> arrived;
    bool moved = false;
    for (const char* data : fresh) {
        const auto it = held.constFind(keyOf(data));
        if (it == held.constEnd()) {
            arrived.insert(keyOf(data), data);
            continue;
        }
        const PackedRow now = PackedRow::view(layout_, data), was = stored(*it);
        if (now.bytes() == was.bytes()) continue;
        moved = moved || c.anyChangeMoves ||
                std::any_of(c.orderColumns.begin(), c.orderColumns.end(),
                            [&](int column) { return now.raw(column) != was.raw(column); });
        changed.push_back(*it);
        store(*it, now);  // `held` keeps pointing at the old bytes, which stay where they are
    }
    const bool gone = qint64(rows_.size()) + arrived.size() != count;
    if (changed.empty() && arrived.isEmpty() && !gone) {
        since_ = next;
        return true;
    }

    Index result;
    std::vector<int> newIndexOfOld(rows_.size(), -1);
    if (gone || (c.ordered && (moved || !arrived.isEmpty()))) {
        // The keys in the select's order place every row. A key neither held nor among the
        // changes came after them: the next re-read brings it.
        Query& keys = *c.keys;
        bindSelectParams(keys);
        keys.execute();
        while (keys.next()) {
            const QByteArrayView key = keys.row().raw(0);
            if (const auto it = held.constFind(key); it != held.constEnd()) {
                newIndexOfOld[size_t(*it)] = int(result.size());
                result.push_back(rows_[size_t(*it)]);
            } else if (const auto a = arrived.constFind(key); a != arrived.constEnd()) {
                result.push_back({arena_.add(PackedRow::view(layout_, *a)), 0});
            }
        }
    } else {
        result = rows_;
        for (size_t s = 0; s < rows_.size(); ++s) newIndexOfOld[s] = int(s);
        for (const char* data : fresh)
            if (arrived.contains(keyOf(data)))
                result.push_back({arena_.add(PackedRow::view(layout_, data)), 0});
    }
    std::vector<int> changedFresh;
    for (int s : changed)
        if (newIndexOfOld[size_t(s)] >= 0) changedFresh.push_back(newIndexOfOld[size_t(s)]);
    adopt(std::move(result), std::move(newIndexOfOld), changedFresh);
    since_ = next;
    return true;
}

void Dataset::requestRefresh() {
    if (!isOpen()) return;
    refreshPending_ = true;
    if (!refreshTimer_.isActive()) refreshTimer_.start();
}

void Dataset::runPendingRefresh() {
    if (!refreshPending_) return;
    if (!isOpen()) {
        refreshPending_ = false;
        return;
    }
    if (editingNearby() || holds_ > 0)
        return;  // editEnded() and releaseRows() start the timer again
    refreshPending_ = false;
    runLater([this] { refresh(); });
}

// Work that runs from a timer has no caller to raise to.
void Dataset::runLater(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        emit backgroundError(e);
    }
}

void Dataset::refreshRow() {
    if (!isOpen() || current_ < 0) return;
    if (!canRereadRows()) {
        refresh();  // no table to find the row in: read them all
        return;
    }
    checkBrowse();
    const int storage = storageIndex(current_);
    if (!rereadRow(storage, keyValue(stored(storage)))) return;
    if (afterRowRefresh_) afterRowRefresh_(*this);
    notifyDetails();
}

Query& Dataset::refreshQuery() {
    if (!refresh_) {
        const QString sql = !refreshSqlOverride_.isEmpty()
                                ? refreshSqlOverride_
                                : refreshSql(selectSql_, modify_.table, modify_.key);
        refresh_ = std::make_unique<Query>(transaction_);
        refresh_->setSql(sql);
    }
    return *refresh_;
}

bool Dataset::canRereadRows() const { return !isReadOnly() || !refreshSqlOverride_.isEmpty(); }

// The memos of a row that were left unread: the row is read again by its key and only its
// memos are taken, so nothing else changes under a view that is painting it. Logically
// const: the values were there all along. A memo that cannot be read stays unread (and
// shows nothing) until it is asked for again.
void Dataset::readMemos(int storage) const {
    auto& self = const_cast<Dataset&>(*this);
    PackedRow row = stored(storage);
    try {
        const bool found = self.fetchRow(keyValue(row));
        Query& q = self.refreshQuery();
        const PackedRow fresh = found ? q.row().owned() : PackedRow();
        q.close();
        const bool edited = isEditing() && storage == storageIndex(current_);
        for (int c = 0; c < fields_.size(); ++c) {
            if (!row.isDeferred(c)) continue;
            const QVariant note = fresh.value(fields_, c);
            row = row.with(fields_, c, note);
            // What the edit started from had it too: the note is no change of the user's.
            if (edited && backup_.isDeferred(c)) self.backup_ = backup_.with(fields_, c, note);
        }
        self.store(storage, row);
    } catch (const DbError& e) {
        qWarning().noquote() << name_ << e.message();
    }
}

void Dataset::readMemosOf(const std::vector<int>& columns) const {
    std::vector<int> memos;
    for (int c : columns)
        if (fields_[c].type == FieldType::Memo) memos.push_back(c);
    if (memos.empty()) return;
    for (int storage = 0; storage < int(rows_.size()); ++storage) {
        const PackedRow row = stored(storage);
        if (std::any_of(memos.begin(), memos.end(), [&](int c) { return row.isDeferred(c); }))
            readMemos(storage);
    }
}

// Runs the one-row statement for `key`; true when it stands on the row.
bool Dataset::fetchRow(const QVariant& key) {
    Query& q = refreshQuery();
    q.prepare();
    for (const QString& p : q.paramNames())
        q.setParam(p, p == QStringLiteral("OLD_") + modify_.key.toUpper() ? key : params_.value(p));
    q.execute();
    return q.next();
}

bool Dataset::rereadRow(int storage, const QVariant& key) {
    Query& q = refreshQuery();
    if (!fetchRow(key)) {
        dropStorageRow(storage);
        return false;
    }
    store(storage, q.row());
    q.close();
    const auto it = std::find(visible_.begin(), visible_.end(), storage);
    if (it != visible_.end()) emitChanged({int(it - visible_.begin())});
    return true;
}

// ---- master link -----------------------------------------------------------------------

QVariant Dataset::masterValue() const {
    if (!master_ || !master_->isOpen() || master_->currentRow() < 0) return {};
    const int column = master_->fields().indexOf(masterParam_);
    return column < 0 ? QVariant() : master_->value(master_->currentRow(), column);
}

void Dataset::notifyDetails() {
    for (const QPointer<Dataset>& detail : details_)
        if (detail) detail->masterMoved();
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
    if (isEditing()) {
        masterPending_ = true;  // the typed row is neither posted nor lost behind the user's back
        return;
    }
    const QVariant previous = params_.value(masterParam_);
    params_[masterParam_] = value;
    try {
        readAll();
    } catch (...) {
        params_[masterParam_] = previous;  // so the next move tries again
        throw;
    }
}

void Dataset::selectRow(int row) {
    setCurrentRow(row);
    for (const QPointer<Dataset>& detail : details_) {
        if (!detail || !detail->isOpen()) continue;
        detail->masterTimer_.stop();
        detail->applyMaster();
    }
}

// ---- navigation ------------------------------------------------------------------------

void Dataset::requireCurrent() const {
    if (current_ < 0) throw DbError(QStringLiteral("%1: kayıt yok.").arg(name_));
}

void Dataset::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount() || row == current_) return;
    if (isEditing()) {
        // Posting may drop the edited row (it no longer matches the select): find the
        // target again by its id.
        const quint64 target = rowId(row);
        post();
        row = rowsOfIds({target}).front();
        if (row < 0 || row == current_) return;
    }
    prepareToMove();
    const int previous = current_;
    current_ = row;
    emit currentChanged(current_);
    try {
        notifyDetails();
    } catch (...) {
        // A detail that cannot follow keeps the master where it was.
        current_ = previous;
        emit currentChanged(current_);
        try {
            notifyDetails();
        } catch (const DbError&) {
        }
        throw;
    }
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

quint64 Dataset::rowId(int row) const {
    return row < 0 || row >= rowCount() ? 0 : rows_[size_t(storageIndex(row))].id;
}

std::vector<int> Dataset::rowsOfIds(const std::vector<quint64>& ids) const {
    QHash<quint64, int> wanted;
    for (size_t i = 0; i < ids.size(); ++i) wanted.insert(ids[i], -1);
    for (int row = 0; row < rowCount(); ++row) {
        const auto it = wanted.find(rows_[size_t(storageIndex(row))].id);
        if (it != wanted.end()) *it = row;
    }
    std::vector<int> out;
    out.reserve(ids.size());
    for (quint64 id : ids) out.push_back(wanted.value(id, -1));
    return out;
}

// ---- values ----------------------------------------------------------------------------

bool Dataset::isReadOnlyField(int column) const {
    if (isReadOnly() || column < 0 || column >= fields_.size()) return true;
    const QString& name = fields_[column].name;
    if (name.compare(modify_.key, Qt::CaseInsensitive) == 0) return true;
    const QStringList& written =
        modify_.updateColumns.isEmpty() ? modify_.columns : modify_.updateColumns;
    return !written.contains(name, Qt::CaseInsensitive);
}

QVariant Dataset::value(const QString& column) const {
    if (current_ < 0) return {};
    return value(current_, fields_.require(column));
}

QVariant Dataset::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= fields_.size()) return {};
    const int storage = storageIndex(row);
    if (stored(storage).isDeferred(column)) readMemos(storage);
    return stored(storage).value(fields_, column);
}

void Dataset::setValue(const QString& column, const QVariant& value) {
    setValue(fields_.require(column), value);
}

void Dataset::setValue(int column, const QVariant& value) {
    requireCurrent();
    const FieldType type = fields_[column].type;
    const QVariant v = meansNoValue(value, type) ? QVariant() : value;
    const int storage = storageIndex(current_);
    const PackedRow row = stored(storage);
    const PackedRow changed = row.with(fields_, column, v);  // throws when the value does not fit
    // An empty text cell over a NULL is no change either: tabbing through sends nothing.
    const bool emptyOverNull = row.isNull(column) && isEmptyText(v);
    if (changed.bytes() == row.bytes() || emptyOverNull) return;
    if (!isEditing()) edit();
    store(storage, changed);
    emitChanged({current_});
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
    prepareToMove();
    const QVariant key = nextGeneratorValue();
    const PackedRow row =
        PackedRow::empty(layout_).with(fields_, fields_.require(modify_.key), key);
    const int position = rowCount();
    emit rowsAboutToBeInserted(position, position);
    rows_.push_back({arena_.add(row), nextId_++});
    visible_.push_back(int(rows_.size()) - 1);
    emit rowsInserted(position, position);
    backup_ = PackedRow();
    current_ = position;
    setState(DatasetState::Insert);
    emit currentChanged(current_);
    if (insertDefaults_) insertDefaults_(*this);
    notifyDetails();
}

void Dataset::edit() {
    requireCurrent();
    if (isEditing()) return;
    if (isReadOnly()) throw DbError(QStringLiteral("%1 salt okunur.").arg(name_));
    backup_ = stored(storageIndex(current_)).owned();
    setState(DatasetState::Edit);
}

// Row values by column name; OLD_<key> is the key the row had, OLD_<column> the value
// the column had when the edit began.
void Dataset::bindRowParams(Query& q, const PackedRow& row, const QVariant& oldKey) {
    q.prepare();
    const QString oldName = QStringLiteral("OLD_") + modify_.key.toUpper();
    for (const QString& p : q.paramNames()) {
        if (p == oldName) {
            q.setParam(p, oldKey);
            continue;
        }
        if (p.startsWith(u"OLD_")) {
            if (const int c = fields_.indexOf(p.mid(4)); c >= 0) {
                q.setParam(p, backup_.value(fields_, c));
                continue;
            }
        }
        const int c = fields_.indexOf(p);
        q.setParam(p, c >= 0 ? row.value(fields_, c) : params_.value(p));
    }
}

// The written columns whose value differs from the row as the edit found it.
std::vector<int> Dataset::changedColumns(const PackedRow& row) const {
    std::vector<int> changed;
    for (int c = 0; c < fields_.size(); ++c)
        if (!isReadOnlyField(c) && row.raw(c) != backup_.raw(c)) changed.push_back(c);
    return changed;
}

Query& Dataset::updateQuery(const std::vector<int>& columns) {
    QStringList names, checked;
    for (int c : columns) {
        names << fields_[c].name;
        if (fields_[c].type != FieldType::Memo)
            checked << fields_[c].name;  // a note is not compared
    }
    std::unique_ptr<Query>& q = updates_[names.join(u',')];
    if (!q) {
        q = std::make_unique<Query>(transaction_);
        q->setSql(guardedUpdateSql(modify_.table, names, checked, modify_.key));
    }
    return *q;
}

bool Dataset::startedFrom(const PackedRow& stored, const std::vector<int>& columns) const {
    return std::all_of(columns.begin(), columns.end(),
                       [&](int c) { return stored.raw(c) == backup_.raw(c); });
}

// Writes only the columns the user changed, and only over the values the user started
// from: a whole stale row is never written over another workstation's work. When the
// row is held or was changed elsewhere it is read again; the user's changes stay on it
// (still being edited) only if the stored row still has what they started from.
void Dataset::postUpdate(int storage, const QVariant& key) {
    const PackedRow row = stored(storage);
    const std::vector<int> changed = changedColumns(row);
    if (changed.empty()) return;
    Query& q = updateQuery(changed);
    bindRowParams(q, row, keyValue(backup_));
    bool held = false;
    try {
        q.execute();
        if (q.rowsAffected() > 0) return;
    } catch (const DbError& e) {
        if (!e.isUpdateConflict()) throw;
        held = true;
    }
    const PackedRow mine = row.owned();
    if (!rereadRow(storage, key)) {
        backup_ = PackedRow();
        setState(DatasetState::Browse);
        editEnded();
        throw DbError(QStringLiteral("Bu kayıt başka bir iş istasyonunda silinmiş."));
    }
    const PackedRow current = stored(storage);
    if (held && startedFrom(current, changed)) {
        backup_ = current.owned();
        PackedRow again = backup_;
        for (int c : changed) again = again.with(fields_, c, mine.value(fields_, c));
        store(storage, again);
        emitChanged({current_});
        throw DbError(QStringLiteral(
            "Bu kayıt başka bir iş istasyonunda değiştiriliyor; değişikliğiniz ekranda "
            "duruyor, o kayıt kaydedildiğinde tekrar deneyin."));
    }
    backup_ = PackedRow();
    setState(DatasetState::Browse);
    editEnded();
    throw DbError(QStringLiteral(
        "Bu kayıt başka bir iş istasyonunda değiştirildi; kayıtlı hali gösteriliyor. "
        "Değişikliğinizi yeniden yapın."));
}

// The engine does not say which column a text was too long for; the row does.
QString Dataset::overlongText(const PackedRow& row) const {
    for (int c = 0; c < fields_.size(); ++c) {
        const Field& f = fields_[c];
        if (f.type == FieldType::Text && f.length > 0 && !row.isNull(c) &&
            row.value(fields_, c).toString().size() > f.length)
            return f.name;
    }
    return {};
}

void Dataset::post() {
    if (!isEditing()) return;
    const int storage = storageIndex(current_);
    const PackedRow row = stored(storage);
    const QVariant key = keyValue(row);
    try {
        if (state_ == DatasetState::Insert) {
            if (!insert_) {
                insert_ = std::make_unique<Query>(transaction_);
                insert_->setSql(insertSql(modify_.table, modify_.columns));
            }
            bindRowParams(*insert_, row, key);
            insert_->execute();
        } else {
            postUpdate(storage, key);
        }
    } catch (DbError& e) {
        if (e.kind() == DbError::Kind::Truncation && e.field().isEmpty())
            e.setField(overlongText(row));
        throw;
    }
    // Written: from here on the row is the database's, derived values included.
    backup_ = PackedRow();
    setState(DatasetState::Browse);
    const bool found = rereadRow(storage, key);
    if (found && afterRowRefresh_) afterRowRefresh_(*this);
    if (refreshesMaster_ && master_) master_->refreshRow();
    notifyDetails();  // the post may have changed the value a detail reads
    editEnded();
}

void Dataset::cancel() {
    if (!isEditing()) return;
    const int storage = storageIndex(current_);
    if (state_ == DatasetState::Insert) {
        setState(DatasetState::Browse);
        dropStorageRow(storage);
    } else {
        store(storage, backup_);
        backup_ = PackedRow();
        setState(DatasetState::Browse);
        emitChanged({current_});
    }
    notifyDetails();
    editEnded();
}

void Dataset::remove() {
    requireCurrent();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (isReadOnly()) throw DbError(QStringLiteral("%1 salt okunur.").arg(name_));
    const int storage = storageIndex(current_);
    const bool editing = state_ == DatasetState::Edit;
    const QVariant key = editing ? keyValue(backup_) : keyValue(stored(storage));
    if (!delete_) {
        delete_ = std::make_unique<Query>(transaction_);
        delete_->setSql(deleteSql(modify_.table, modify_.key));
    }
    delete_->prepare();
    delete_->setParam(QStringLiteral("OLD_") + modify_.key, key);
    delete_->execute();
    if (editing) {
        backup_ = PackedRow();
        setState(DatasetState::Browse);
    }
    dropStorageRow(storage);
    if (refreshesMaster_ && master_) master_->refreshRow();
    notifyDetails();
    if (editing) editEnded();
}

// A view told of the removal must not move the dataset meanwhile: a row gone from the
// database while it was being posted would be posted again from inside its own post.
void Dataset::dropStorageRow(int storage) {
    const auto it = std::find(visible_.begin(), visible_.end(), storage);
    const int row = it == visible_.end() ? -1 : int(it - visible_.begin());
    changing_ = true;
    if (row >= 0) emit rowsAboutToBeRemoved(row, row);
    rows_.erase(rows_.begin() + storage);
    if (row >= 0) visible_.erase(visible_.begin() + row);
    for (int& v : visible_)
        if (v > storage) --v;
    if (row >= 0) emit rowsRemoved(row, row);
    changing_ = false;
    const int before = current_;
    if (current_ >= rowCount()) current_ = rowCount() - 1;
    if (row >= 0 && row <= before) emit currentChanged(current_);
}

// ---- deferred re-reads -----------------------------------------------------------------

bool Dataset::detailEditing() const {
    for (const QPointer<Dataset>& detail : details_)
        if (detail && (detail->isEditing() || detail->detailEditing())) return true;
    return false;
}

bool Dataset::editingNearby() const {
    for (const Dataset* d = this; d; d = d->master_)
        if (d->isEditing()) return true;
    return detailEditing();
}

void Dataset::releaseRows() {
    if (holds_ > 0 && --holds_ == 0 && refreshPending_ && !refreshTimer_.isActive())
        refreshTimer_.start();
}

// A re-read or a master change held back by this edit may run now.
void Dataset::editEnded() {
    std::vector<Dataset*> related;
    for (Dataset* d = master_; d; d = d->master_) related.push_back(d);
    std::function<void(Dataset*)> addTree = [&](Dataset* d) {
        related.push_back(d);
        for (const QPointer<Dataset>& detail : d->details_)
            if (detail) addTree(detail);
    };
    addTree(this);
    for (Dataset* d : related) {
        if (d->refreshPending_ && !d->refreshTimer_.isActive()) d->refreshTimer_.start();
        if (d->masterPending_) {
            d->masterPending_ = false;
            d->masterTimer_.start();
        }
    }
}

// ---- filter and sort -------------------------------------------------------------------

void Dataset::setFilter(const RowFilter& filter) {
    CompiledFilter compiled = isOpen() ? CompiledFilter(filter, fields_) : CompiledFilter();
    checkBrowse();
    filter_ = filter;
    compiledFilter_ = std::move(compiled);
    if (isOpen()) {
        showRows(computeVisible(int(rows_.size())), {});
        notifyDetails();
    }
    emit filterChanged();
}

void Dataset::setSort(const std::vector<SortKey>& keys) {
    for (const SortKey& k : keys)
        if (isOpen()) fields_.require(k.column);
    checkBrowse();
    sort_ = keys;
    if (!isOpen()) return;
    showRows(computeVisible(int(rows_.size())), {});
    notifyDetails();
}

}  // namespace ortelan::db
