/*
 * Implements the entry-screen life cycle: commands are registered by id, the first show starts the
 * change-event interest, restores the grid layout and opens the data, and done() is the single
 * exit, which tears all of that down. save() and cancel() are the only places that set leaving_.
 * closeEvent and done refuse to close until one of them has run. Row edits go through rows_ and
 * are marked by writing EDIT_RECORD and posting straight away.
 */
#include "EntryScreen.h"

#include <QCloseEvent>
#include <QMenu>

#include "MessageService.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace ortelan::ui {

EntryScreen::EntryScreen(const ScreenContext& context, Data data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      context_(context),
      rows_(data.rows),
      header_(data.header),
      transaction_(data.transaction),
      dm_(data.dm),
      rereads_(std::move(data.rereads)),
      layoutFile_(std::move(data.layoutFile)),
      binding_(&data.rows) {}

EntryScreen::~EntryScreen() = default;

QAction* EntryScreen::add(int id, const QString& caption, const QKeySequence& key,
                          std::function<void()> run, Before before) {
    QAction* a = addCommand(this, caption, key, std::move(run), before);
    // A second add with the same id replaces the stored action; command() returns nullptr for an
    // id never added.
    commands_.insert(id, a);
    return a;
}

void EntryScreen::fill(QMenu* menu, std::initializer_list<int> ids) const {
    for (int id : ids) {
        if (id == kSeparator)
            menu->addSeparator();
        else
            menu->addAction(command(id));
    }
}

void EntryScreen::addSaveAndCancel() {
    add(
        Save, QStringLiteral("F2 Kaydet"), Qt::Key_F2, [this] { save(); }, Before::CommitEdits);
    add(Cancel, QStringLiteral("F3 Vazgeç"), Qt::Key_F3, [this] { cancel(); });
    swallowKey(this, Qt::Key_Escape);
}

void EntryScreen::appendRow() {
    // Moving to the last row first is what places the appended row at the end of the rows.
    rows_.last();
    rows_.append();
    rows_.setValue(QStringLiteral("EDIT_RECORD"), QStringLiteral("I"));
    rows_.post();
    grid_->focusColumn(grid_->columnOfField(QStringLiteral("TARIH")));
    grid_->setFocus();
}

bool EntryScreen::reopenCurrentRow() {
    if (rows_.isEmpty()) return false;
    rows_.edit();
    rows_.setValue(QStringLiteral("EDIT_RECORD"), QStringLiteral("E"));
    rows_.post();
    return true;
}

void EntryScreen::deleteCurrentRow() {
    if (rows_.isEmpty()) {
        warn(this, QStringLiteral("Silinecek kayıt bulunamadı."), QStringLiteral("Dikkat"));
        return;
    }
    const QString question =
        formatValue(rows_.value(QStringLiteral("TARIH")), ValueFormat::Plain) +
        QStringLiteral("\n\r") + rows_.value(QStringLiteral("ACIKLAMA")).toString() +
        QStringLiteral("\n\r") + QStringLiteral("bu kaydı silmek istiyor musunuz?");
    if (!askYesNo(this, question, QStringLiteral("Dikkat"), MessageIcon::Warning)) return;
    rows_.remove();
}

BandedGrid* EntryScreen::buildGrid(std::vector<GridColumn> columns) {
    grid_ = new BandedGrid(&binding_, std::move(columns), this);
    return grid_;
}

void EntryScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Change events start re-reading the rows only from the first show on, and done() stops them
    // before the datasets close.
    interest_.emplace(dm_, rereads_);
    grid_->restoreLayout(context_.settingsFile(layoutFile_));
    // A failed open is reported on the next turn rather than thrown, so the layout stays restored
    // and the grid still takes the focus.
    runGuarded(this, [this] { openData(); });
    grid_->setFocus();
}

void EntryScreen::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; only a close that follows F2 or F3 gets through.
    if (!leaving_) event->ignore();
}

void EntryScreen::done(int result) {
    // Any accept or reject other than the ones in save() and cancel() is swallowed here, because
    // leaving_ is still false.
    if (!leaving_) return;
    interest_.reset();
    grid_->saveLayout(context_.settingsFile(layoutFile_));
    // The grid layout is saved while the grid still shows its columns; the rows and header close
    // before closeData, as its contract states.
    rows_.close();
    header_.close();
    closeData();
    QDialog::done(result);
}

// Saved rows are locked, the ones a filter hid included, in the same commit as the rows
// themselves: either all of it is saved and locked, or nothing is and it all stays here.
void EntryScreen::save() {
    rows_.clearFilter();
    rows_.post();
    header_.post();
    // The rows and header are posted before locking, so lockSaved sees every row the commit will
    // write.
    lockAll();
    transaction_.commitRetaining();
    afterSave();
    // leaving_ is set only after every step has succeeded, so an exception thrown above leaves the
    // window open with everything pending and goes on to the caller.
    leaving_ = true;
    accept();
}

void EntryScreen::lockAll() {
    try {
        // The savepoint is released only when lockSaved returns; if lockSaved throws, it is left
        // unreleased and the locking is undone.
        db::Savepoint locking(transaction_);
        db::Query lock(&transaction_);
        lockSaved(lock);
        locking.release();
    } catch (const db::DbError& e) {
        using Kind = db::DbError::Kind;
        // Only the two conflict kinds are rewritten with advice for the user; any other error is
        // rethrown as it was.
        if (e.kind() != Kind::RowInUse && e.kind() != Kind::LockConflict) throw;
        throw db::DbError(
            QStringLiteral("Kaydedilemedi: kayıtlar kilitlenirken başka bir iş istasyonu ile "
                           "çakışıldı. Hiçbir şey kaydedilmedi; girdikleriniz ekranda duruyor. "
                           "Biraz sonra F2 ile yeniden kaydedin ya da F3 ile vazgeçin.\n\n") +
            e.message());
    }
}

// The rows are dropped before the filter is lifted: lifting it would first post a row
// that perhaps cannot be posted, and F3 must always get out.
void EntryScreen::cancel() {
    rows_.cancel();
    header_.cancel();
    rows_.clearFilter();
    // leaving_ follows the rollback, so a rollback that throws keeps the screen open.
    transaction_.rollbackRetaining();
    leaving_ = true;
    reject();
}

}  // namespace ortelan::ui
