#pragma once

#include <QStyle>

#include "data/Frm_DataModule.h"
#include "ui/EntryScreen.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QVBoxLayout;

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::movements {

// What the movement entry screens share: a grid of account movements typed straight into
// the database inside IBTransaction (an entry screen: F2 commits and locks, F3 drops), a
// read-only header of one account with its totals, the suggestion lists of five columns,
// and the commands around them.
class MovementEntry : public ui::EntryScreen {
    Q_OBJECT
  public:
    enum Command {
        Reopen = kOwnCommands,
        AddMovement,
        DeleteMovement,
        CancelSort,
        ChooseColumns,
        kEntryCommands
    };
    static constexpr int S = kSeparator;

    ~MovementEntry() override;

    ui::PropertyGrid* totals() const { return totals_; }

    void cancelSort();
    void applyStoredSort();
    // The button of a suggestion cell: edit the column's list file, then type on.
    void pickSuggestion(const QString& field);
    // The entries the suggestion column of `field` offers now.
    QStringList suggestionsOf(const QString& field) const;

  protected:
    // The datasets a screen works on and the flag that tells the data module it is open.
    struct Data {
        db::Dataset& movements;
        db::Dataset& account;
        std::vector<db::Dataset*> accountRereads;  // re-read when accounts change, with `account`
        QString layoutFile;
    };
    MovementEntry(data::Frm_DataModule& dm, const ui::ScreenContext& context, Data data,
                  QWidget* parent);

    // Construction, in this order: the columns (the shared ones, with the screen's own
    // added), the commands, the menus and toolbar, then arrange() with the header.
    std::vector<ui::GridColumn> movementColumns();
    // Every field column but the marker takes the colour of its row's debit/credit flag;
    // the user types in all but the computed ones.
    void buildGrid(std::vector<ui::GridColumn> columns);
    void addSharedCommands();
    void addButton(int id, QStyle::StandardPixmap icon);
    void addSharedButtons();
    QWidget* accountBlocks(QWidget* parent);
    static constexpr int kHeaderHeight = 90;  // the account's blocks
    void arrange(QWidget* header);

    void afterSave() override;

    data::Frm_DataModule& dm_;
    db::Dataset& movements_;
    db::Dataset& account_;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    ui::ScreenStatusBar* statusBar_ = nullptr;

  private:
    void loadSuggestions();
    void saveSuggestions() const;

    ui::PropertyGrid* totals_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    // The suggestion columns: field, list number and the entries their editors offer.
    struct Suggestions {
        QString field;
        int list;
        std::shared_ptr<QStringList> entries;
    };
    std::vector<Suggestions> suggestions_;
};

}  // namespace ortelan::movements
