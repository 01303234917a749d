/*
 * Connects Qt item views to a Dataset and turns every failure into a report delivered on the next
 * event-loop turn. GridBinding owns the model and the one selection model that all attached views
 * share. Cell writes from the model go through write(); current-row changes go both ways through
 * viewMoved and followDataset, with syncing_ breaking the loop. A failed write or a refused input
 * leaves pendingIndex_ and pendingValue_ set, and restoreLater reopens that cell. GridDelegate
 * then puts the kept text into the reopened editor. A global counter records each report as it is
 * made.
 */
#include "GridBinding.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMetaProperty>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

#include "MessageService.h"

namespace ortelan::ui {

namespace {
// Counts reports when they are made, not when they are shown, so a caller comparing
// reportedErrors() before and after a step sees a refusal at once.
int reported = 0;
}  // namespace

int reportedErrors() { return reported; }
void noteReportedError() { ++reported; }

void reportLater(QWidget* parent, const db::DbError& error, std::function<void()> before) {
    noteReportedError();
    QPointer<QWidget> guard(parent);
    // With the parent as context, the queued call is dropped if the parent is deleted first;
    // without one it runs on the application object.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    QTimer::singleShot(0, context, [guard, error, before = std::move(before)] {
        if (before) before();
        showDatabaseError(guard, error);
    });
}

db::DbError asDbError(const std::exception& e) {
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) return *db;
    // Any other std::exception keeps only its what() text, read as UTF-8.
    return db::DbError(QString::fromUtf8(e.what()));
}

bool runGuarded(QWidget* parent, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        reportLater(parent, asDbError(e));
    }
    return false;
}

GridBinding::GridBinding(db::Dataset* dataset, QObject* parent)
    : QObject(parent), dataset_(dataset), model_(dataset), selection_(&model_) {
    model_.setWriter(
        [this](const QModelIndex& index, const QVariant& value) { return write(index, value); });
    connect(&selection_, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { viewMoved(current); });
    connect(dataset_, &db::Dataset::currentChanged, this, &GridBinding::datasetMoved);
    // After a reset the view has no current index, so the dataset's row is selected again.
    connect(&model_, &QAbstractItemModel::modelReset, this, &GridBinding::followDataset);
}

void GridBinding::attach(QAbstractItemView* view, GridDelegate* delegate) {
    QItemSelectionModel* own = view->selectionModel();
    view->setModel(&model_);
    // setModel gives the view a new selection model of its own; that one is swapped for the shared
    // one and deleted, unless it is the one the view already had.
    if (view->selectionModel() != &selection_) {
        QItemSelectionModel* created = view->selectionModel();
        view->setSelectionModel(&selection_);
        if (created != own) delete created;
    }
    // A default delegate is parented to the view, which then owns it.
    view->setItemDelegate(delegate ? delegate : new GridDelegate(this, view));
    views_.append(view);
    followDataset();
}

QWidget* GridBinding::window() const {
    for (const QPointer<QAbstractItemView>& view : views_)
        if (view) return view->window();
    return nullptr;
}

bool GridBinding::write(const QModelIndex& index, const QVariant& value) {
    try {
        if (autoPost_) {
            db::DatasetModel::writeAndPost(*dataset_, index, value);
        } else {
            dataset_->setCurrentRow(index.row());
            // The value is set only if the move really reached that row, so it never lands on
            // another row.
            if (dataset_->currentRow() == index.row()) dataset_->setValue(index.column(), value);
        }
        pendingIndex_ = QPersistentModelIndex();
        pendingValue_ = {};
        return true;
    } catch (const std::exception& e) {
        pendingIndex_ = index;
        pendingValue_ = value;
        // The failing cell itself is passed to report, so its editor reopens with what was typed.
        report(asDbError(e), pendingIndex_);
        return false;
    }
}

bool GridBinding::moveTo(int row) {
    // Staying on the same row is not a move, and a pending cell is kept.
    if (row == dataset_->currentRow()) return true;
    try {
        dataset_->setCurrentRow(row);
        pendingIndex_ = QPersistentModelIndex();
        pendingValue_ = {};
        return true;
    } catch (const std::exception& e) {
        // If an earlier write left a pending cell, that cell reopens with its text once the view
        // is back on the dataset's row.
        report(asDbError(e), pendingIndex_);
        return false;
    }
}

bool GridBinding::run(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        report(asDbError(e), {});
        return false;
    }
}

QVariant GridBinding::pendingValue(const QModelIndex& index) const {
    // A value is offered only for the exact cell that failed; every other cell reads from the
    // model.
    return pendingIndex_.isValid() && pendingIndex_ == index ? pendingValue_ : QVariant();
}

void GridBinding::viewMoved(const QModelIndex& current) {
    // syncing_ is set while followDataset moves the selection, so the binding's own moves are not
    // sent back to the dataset.
    if (syncing_ || dataset_->isChanging() || !current.isValid()) return;
    moveTo(current.row());
}

void GridBinding::datasetMoved(int) {
    if (!dataset_->isChanging()) followDataset();
}

// The view's current row is the dataset's; the column stays where the user is.
void GridBinding::followDataset() {
    const int row = dataset_->currentRow();
    const QModelIndex current = selection_.currentIndex();
    // If the view is already on that row, its column is left alone; with no current row there is
    // nothing to show.
    if (row < 0 || (current.isValid() && current.row() == row)) return;
    const int column = current.isValid() ? current.column() : 0;
    const QScopedValueRollback guard(syncing_, true);
    // For example, a view at row 2, column 3 follows a dataset that moved to row 5 by selecting
    // row 5, column 3.
    selection_.setCurrentIndex(model_.index(row, column), QItemSelectionModel::ClearAndSelect);
}

void GridBinding::report(const db::DbError& error, const QPersistentModelIndex& reopen) {
    noteReportedError();
    restoreLater(reopen, [error](QWidget* window) { showDatabaseError(window, error); });
    // The signal goes out at once, while the message box waits for the next turn.
    emit errorReported(error.message());
}

void GridBinding::refuse(const QModelIndex& index, const QVariant& typed, const QString& message) {
    // Nothing reaches the dataset; the text is only kept so the reopened editor shows it.
    pendingIndex_ = index;
    pendingValue_ = typed;
    noteReportedError();
    restoreLater(pendingIndex_, [message](QWidget* window) { warn(window, message); });
    emit errorReported(message);
}

// On the next turn: the view back on the dataset's row, the message, then the refused
// cell's editor open again with what was typed and the focus in it. The message comes
// first: an editor open under a modal box would lose its focus and be written again.
void GridBinding::restoreLater(const QPersistentModelIndex& reopen,
                               std::function<void(QWidget*)> show) {
    // The window is taken now, while the views are still live.
    QPointer<QWidget> shownOver = window();
    QTimer::singleShot(0, this, [this, reopen, shownOver, show = std::move(show)] {
        followDataset();
        show(shownOver);
        QAbstractItemView* view = reopen.isValid() ? viewShowing(reopen.column()) : nullptr;
        // The editor reopens only if some view shows the column and the dataset is still on the
        // row of the refused cell.
        if (!view || reopen.row() != dataset_->currentRow()) return;
        // An editor already open there keeps its text; taking the focus from it would
        // write it once more.
        if (!view->indexWidget(reopen)) {
            view->setCurrentIndex(reopen);
            view->edit(reopen);
        }
        // Whether the editor is new or was already open, the focus goes into it.
        if (QWidget* editor = view->indexWidget(reopen)) editor->setFocus();
    });
}

QAbstractItemView* GridBinding::viewShowing(int column) const {
    for (const QPointer<QAbstractItemView>& view : views_) {
        auto* table = qobject_cast<QTableView*>(view.data());
        // A view that is not a table counts as showing every column; table views in other bands
        // hide the columns they do not show.
        if (view && (!table || !table->isColumnHidden(column))) return view;
    }
    return nullptr;
}

GridDelegate::GridDelegate(GridBinding* binding, QObject* parent)
    : QStyledItemDelegate(parent), binding_(binding) {}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    static const char* const kFilled = "ortelanFilled";
    // Marked on the first fill; later calls, such as when the row is re-read while the editor is
    // open, leave what is being typed untouched.
    if (editor->property(kFilled).toBool()) return;  // the user is typing in it
    editor->setProperty(kFilled, true);
    const QVariant pending = binding_->pendingValue(index);
    if (!pending.isValid()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QMetaProperty user = editor->metaObject()->userProperty();
    // The kept text is written through the editor's user property, the same property the base
    // class fills from the model.
    if (user.isValid()) user.write(editor, pending);
}

}  // namespace ortelan::ui
