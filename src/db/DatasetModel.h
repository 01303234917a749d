#pragma once

#include "Dataset.h"

#include <QAbstractTableModel>

namespace ortelan::db {

// Shows a dataset's visible rows to Qt views. Editing a cell makes its row current,
// sets the value and, with auto-post on, posts it at once so the database's derived
// values appear in the same step.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    void setAutoPost(bool on) { autoPost_ = on; }
    void setCaption(const QString& column, const QString& caption);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Dataset* dataset_;
    bool autoPost_ = true;
    QHash<QString, QString> captions_;
    int columns_ = 0;
};

}  // namespace ortelan::db
