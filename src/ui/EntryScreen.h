#pragma once

#include <QDialog>
#include <QHash>
#include <optional>

#include "BandedGrid.h"
#include "GridScreen.h"
#include "data/Frm_DataModule.h"

namespace ortelan::db {
class Query;
class Transaction;
}  // namespace ortelan::db

namespace ortelan::ui {

// A screen whose rows are typed straight into the database inside one transaction: every
// cell is posted as it is left, nothing is committed until "F2 Kaydet" commits it and
// locks the saved rows ("P"), or "F3 Vazgeç" rolls it all back. Those are the only ways
// out; Esc and the window's close button do nothing, so no work is left pending in the
// transaction. The base owns the grid's binding, the commands F2/F3, the layout file of
// the grid and the first-show and closing sequence; a screen adds its columns, header,
// commands and how its saved rows are locked.
class EntryScreen : public QDialog {
    Q_OBJECT
  public:
    ~EntryScreen() override;

    // The commands of every entry screen; a screen numbers its own from kOwnCommands on.
    enum Command { Save, Cancel, kOwnCommands };
    static constexpr int kSeparator = -1;  // in a list of commands for a menu

    BandedGrid* grid() const { return grid_; }
    QAction* command(int id) const { return commands_.value(id); }

    // F2: the open editor was written by the command; rows, header and locks are then
    // committed together, or nothing is and everything stays on screen.
    void save();
    // F3: everything pending is dropped.
    void cancel();

  protected:
    struct Data {
        db::Dataset& rows;    // the grid's rows
        db::Dataset& header;  // the row the screen's header shows (posted with the rows)
        db::Transaction& transaction;
        data::Frm_DataModule& dm;
        std::vector<data::EventInterest::Rule> rereads;  // what change events re-read while open
        QString layoutFile;                              // under Ayarlar/
    };
    EntryScreen(const ScreenContext& context, Data data, QWidget* parent);

    QAction* add(int id, const QString& caption, const QKeySequence& key, std::function<void()> run,
                 Before before = Before::Nothing);
    // Adds commands to `menu` in order, kSeparator between groups.
    void fill(QMenu* menu, std::initializer_list<int> ids) const;
    // "F2 Kaydet" and "F3 Vazgeç"; Esc is taken so it cannot close the window.
    void addSaveAndCancel();
    // A row at the end, marked "I" and written at once (the data module fills its
    // defaults), its date cell focused.
    void appendRow();
    // F5: the current row unlocked ("E") and written; false when the view shows none.
    bool reopenCurrentRow();
    // Deletes the current row, a locked one too, once the user agrees to the question
    // naming its date and description.
    void deleteCurrentRow();
    BandedGrid* buildGrid(std::vector<GridColumn> columns);

    // On the first show, after the layout file is read: open what the grid and header read.
    virtual void openData() = 0;
    // Inside F2's transaction, before the commit: mark the saved rows "P" (only those not
    // already "P"). Runs under a savepoint; a failure undoes it and keeps everything pending.
    virtual void lockSaved(db::Query& lock) = 0;
    // After a save was committed (lists kept in files...).
    virtual void afterSave() {}
    // On leaving, after the rows and header are closed.
    virtual void closeData() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

    ScreenContext context_;
    db::Dataset& rows_;
    db::Dataset& header_;
    db::Transaction& transaction_;

  private:
    void lockAll();

    data::Frm_DataModule& dm_;
    std::vector<data::EventInterest::Rule> rereads_;
    QString layoutFile_;
    std::optional<data::EventInterest> interest_;
    GridBinding binding_;
    BandedGrid* grid_ = nullptr;
    QHash<int, QAction*> commands_;
    bool shownOnce_ = false;
    bool leaving_ = false;  // set by F2/F3: nothing else closes the window
};

}  // namespace ortelan::ui
