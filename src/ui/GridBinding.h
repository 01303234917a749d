#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

#include "db/DatasetModel.h"

class QAbstractItemView;
class QWidget;

namespace ortelan::ui {

class GridDelegate;

// Any exception as the error the screens show.
db::DbError asDbError(const std::exception& e);
// Shows a database error on the next turn of the event loop, after `before` (which puts
// the screen back the way the user left it). Nothing is thrown through Qt.
void reportLater(QWidget* parent, const db::DbError& error, std::function<void()> before = {});
// Runs a command of a screen; false when it failed and its error was reported. Every
// exception is caught here: nothing a command throws reaches Qt's own frames.
bool runGuarded(QWidget* parent, const std::function<void()>& command);
// How many errors and refused inputs were reported so far: a save compares it around the
// writing of open editors to learn whether one was refused.
int reportedErrors();
void noteReportedError();

// The one place where a view meets its dataset: it owns the model and the selection
// model, and it is the only caller of moves and cell writes for the view. A failed write
// keeps the row in edit with what was typed and reopens the cell's editor with that text;
// a failed move puts the view back on the dataset's row. Both report on the next turn.
class GridBinding : public QObject {
    Q_OBJECT
  public:
    explicit GridBinding(db::Dataset* dataset, QObject* parent = nullptr);

    db::Dataset* dataset() const { return dataset_; }
    db::DatasetModel* model() { return &model_; }
    QItemSelectionModel* selectionModel() { return &selection_; }

    // Several views may share the binding (the fixed bands of a grid); a refused cell's
    // editor reopens in the view that shows its column. Without a delegate the view gets
    // a plain GridDelegate.
    void attach(QAbstractItemView* view, GridDelegate* delegate = nullptr);
    void setAutoPost(bool on) { autoPost_ = on; }
    // The model columns the user may type in (see DatasetModel); nothing else is editable.
    void setEditableColumns(std::function<bool(int modelColumn)> editable) {
        model_.setEditableColumns(std::move(editable));
    }

    bool write(const QModelIndex& index, const QVariant& value);
    bool moveTo(int row);
    // A command on the dataset (append, delete, post, cancel, refresh).
    bool run(const std::function<void()>& command);

    // What the user typed into a cell whose write failed, until it is written or left.
    QVariant pendingValue(const QModelIndex& index) const;
    // An editor's text that is not a value of its column (a bad date): kept and offered
    // again with the message, nothing written.
    void refuse(const QModelIndex& index, const QVariant& typed, const QString& message);

  signals:
    void errorReported(const QString& message);

  private:
    void viewMoved(const QModelIndex& current);
    void datasetMoved(int row);
    void followDataset();
    void report(const db::DbError& error, const QPersistentModelIndex& reopen);
    void restoreLater(const QPersistentModelIndex& reopen, std::function<void(QWidget*)> show);
    QAbstractItemView* viewShowing(int column) const;
    QWidget* window() const;

    db::Dataset* dataset_;
    db::DatasetModel model_;
    QItemSelectionModel selection_;
    QList<QPointer<QAbstractItemView>> views_;
    bool autoPost_ = true;
    bool syncing_ = false;
    QPersistentModelIndex pendingIndex_;
    QVariant pendingValue_;
};

// The delegate of bound grids: an open editor keeps what is typed when its row is re-read
// underneath it, and an editor reopened after a failed write shows the text that failed.
// Per-column editors derive from it.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    GridDelegate(GridBinding* binding, QObject* parent = nullptr);
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

  protected:
    GridBinding* binding_;
};

}  // namespace ortelan::ui
