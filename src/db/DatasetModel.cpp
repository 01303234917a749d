/*
 * Adapts a Dataset to Qt's table model. The constructor forwards each dataset signal to the
 * matching begin/end call, so views see inserts, removals and cell changes as they happen. Layout
 * changes go through beginLayout and endLayout, which remember persistent indexes by row id and
 * move them to their rows' new positions. Cells are read straight from the dataset. An edit goes
 * to the installed writer, or else through writeAndPost, whose exceptions are caught and turned
 * into a refused edit. The column count is the dataset's fields plus the extra columns, and it is
 * recomputed on reset and when the extras change.
 */
#include "DatasetModel.h"

#include <QDebug>

namespace ortelan::db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(dataset->fields().size()) {
    connect(dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::reset, this, [this] {
        // The count is recomputed before endResetModel, so views ask again with it: a new select
        // may bring other fields, and the extras keep their places behind them.
        columns_ = dataset_->fields().size() + int(extras_.size());
        endResetModel();
    });
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(dataset, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::layoutAboutToChange, this, &DatasetModel::beginLayout);
    connect(dataset, &Dataset::layoutChanged, this, &DatasetModel::endLayout);
    connect(dataset, &Dataset::rowsChanged, this, [this](int first, int last) {
        // With no columns, columns_ - 1 would be -1, so nothing is emitted.
        if (columns_ > 0) emit dataChanged(index(first, 0), index(last, columns_ - 1));
    });
}

void DatasetModel::beginLayout() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes are captured while the rows are still at their old positions. Their ids are
    // taken now because afterwards the row numbers point at other rows.
    layoutFrom_ = persistentIndexList();
    layoutIds_.clear();
    for (const QModelIndex& i : layoutFrom_) layoutIds_.push_back(dataset_->rowId(i.row()));
}

void DatasetModel::endLayout() {
    // Example: a persistent index on row 3, whose row has id 42 and sorts to the top, moves to (0,
    // same column). An id that is no longer shown comes back as -1, and its index becomes invalid.
    const std::vector<int> rows = dataset_->rowsOfIds(layoutIds_);
    QModelIndexList to;
    to.reserve(layoutFrom_.size());
    for (qsizetype i = 0; i < layoutFrom_.size(); ++i)
        to << (rows[size_t(i)] < 0 ? QModelIndex()
                                   : index(rows[size_t(i)], layoutFrom_[i].column()));
    changePersistentIndexList(layoutFrom_, to);
    layoutFrom_.clear();
    layoutIds_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DatasetModel::setCaption(const QString& column, const QString& caption) {
    // The key is upper-cased, and headerData looks it up by the field's stored name, so a caption
    // is found only when that name is upper-case.
    captions_[column.toUpper()] = caption;
    const int c = dataset_->fields().indexOf(column);
    // A column the dataset lacks still stores its caption but updates no header.
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

void DatasetModel::setExtraColumns(const QStringList& names) {
    // A reset, because the column count changes.
    beginResetModel();
    extras_ = names;
    columns_ = dataset_->fields().size() + int(extras_.size());
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dataset_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return dataset_->value(index.row(), index.column());  // nothing for the extra columns
}

void DatasetModel::writeAndPost(Dataset& dataset, const QModelIndex& index, const QVariant& value) {
    // The row is made current first, so that setValue and post act on the row of the index.
    dataset.setCurrentRow(index.row());
    if (dataset.currentRow() != index.row()) return;  // the row went while the previous one posted
    dataset.setValue(index.column(), value);
    dataset.post();
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !flags(index).testFlag(Qt::ItemIsEditable))
        return false;
    // The writer takes over completely, including its own error handling. The flags check above
    // has already passed.
    if (writer_) return writer_(index, value);
    try {
        writeAndPost(*dataset_, index, value);
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << dataset_->name() << e.what();
        return false;
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columns_) return {};
    if (section >= fieldCount()) return extras_[section - fieldCount()];
    const QString name = dataset_->fields()[section].name;
    return captions_.value(name, name);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Extra columns are never editable.
    if (index.column() >= fieldCount()) return f;
    // All four conditions must hold, so without an editable_ callback no cell is editable.
    if (editable_ && editable_(index.column()) && !dataset_->isReadOnlyField(index.column()) &&
        dataset_->isRowEditable(index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace ortelan::db
