#include "DatasetModel.h"

namespace ortelan::db {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(dataset->fields().size()) {
    connect(dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::reset, this, [this] {
        columns_ = dataset_->fields().size();
        endResetModel();
    });
    connect(dataset, &Dataset::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataset, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (columns_ > 0) emit dataChanged(index(row, 0), index(row, columns_ - 1));
    });
}

void DatasetModel::setCaption(const QString& column, const QString& caption) {
    captions_[column.toUpper()] = caption;
    const int c = dataset_->fields().indexOf(column);
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dataset_->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return dataset_->value(index.row(), index.column());
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    dataset_->setCurrentRow(index.row());
    if (dataset_->currentRow() != index.row()) return false;  // the row moved while posting
    dataset_->setValue(index.column(), value);
    if (autoPost_) dataset_->post();
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columns_) return {};
    const QString name = dataset_->fields()[section].name;
    return captions_.value(name, name);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!dataset_->isReadOnlyField(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace ortelan::db
