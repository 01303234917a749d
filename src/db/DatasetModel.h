#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "Dataset.h"

namespace ortelan::db {

// Shows a dataset's visible rows to Qt views. Row changes arrive as inserts, removals,
// layout changes (persistent indexes follow their rows by id) and data changes; only a
// new select resets. Writes go through the handler a grid binding installs; without one a
// failed write is refused, never thrown into the view.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using Writer = std::function<bool(const QModelIndex& index, const QVariant& value)>;

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    void setWriter(Writer writer) { writer_ = std::move(writer); }
    // Which columns the user may type in; without it every cell only shows.
    void setEditableColumns(std::function<bool(int column)> editable) {
        editable_ = std::move(editable);
    }
    void setCaption(const QString& column, const QString& caption);
    // Columns after the dataset's own that hold no field (a row number, a fixed icon);
    // the view draws them. They keep their places behind the fields across re-selects.
    void setExtraColumns(const QStringList& names);
    int extraColumn(int i) const { return fieldCount() + i; }
    int fieldCount() const { return columns_ - int(extras_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Sets the value and posts it at once, so the database's derived values show in the
    // same step. Throws what the dataset throws.
    static void writeAndPost(Dataset& dataset, const QModelIndex& index, const QVariant& value);

  private:
    void beginLayout();
    void endLayout();

    Dataset* dataset_;
    Writer writer_;
    std::function<bool(int)> editable_;
    QHash<QString, QString> captions_;
    QStringList extras_;
    int columns_ = 0;
    QModelIndexList layoutFrom_;
    std::vector<quint64> layoutIds_;
};

}  // namespace ortelan::db
