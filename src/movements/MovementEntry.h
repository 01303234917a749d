#pragma once

#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

#include <QDialog>
#include <QHash>
#include <QStyle>

#include <optional>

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
// the database inside IBTransaction, a read-only header of one account with its totals,
// the suggestion lists of five columns, and the commands around them. Everything typed
// stays pending until "F2 Kaydet" commits it (and locks the saved movements) or
// "F3 Vazgeç" rolls it back; those are the only ways out.
class MovementEntry : public QDialog {
    Q_OBJECT
public:
    ~MovementEntry() override;

    ui::BandedGrid* grid() const { return grid_; }
    ui::PropertyGrid* totals() const { return totals_; }
    QAction* action(const QString& caption) const { return actions_.value(caption); }

    void save();
    void cancel();
    void reopenRow();
    void addMovement();
    void deleteMovement();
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
        bool& openFlag;
        QString layoutFile;
    };
    MovementEntry(data::Frm_DataModule& dm, const ui::ScreenContext& context, Data data, QWidget* parent);

    // Construction, in this order: the columns (the shared ones, with the screen's own
    // added), the commands, the menus and toolbar, then arrange() with the header.
    std::vector<ui::GridColumn> movementColumns();
    // Every field column but the marker takes the colour of its row's debit/credit flag.
    void buildGrid(std::vector<ui::GridColumn> columns);
    void addSharedCommands();
    QAction* add(const QString& caption, const QKeySequence& key, std::function<void()> run);
    // Items by caption, a null for a separator.
    void fill(QMenu* menu, std::initializer_list<const char*> items) const;
    void addButton(const char* caption, QStyle::StandardPixmap icon);
    void addSharedButtons();
    QWidget* accountBlocks(QWidget* parent);
    static constexpr int kHeaderHeight = 90;  // the account's blocks
    void arrange(QWidget* header);

    // On the first show: open what the grid and the header read.
    virtual void openData() = 0;
    // At F2, after the pending work is committed: mark the saved movements "P".
    virtual void lockSaved(db::Query& lock) = 0;
    // On leaving, after the common datasets are closed.
    virtual void closeData() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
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

    bool& openFlag_;
    QString layoutFile_;
    std::optional<data::Frm_DataModule::ScreenOpen> open_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    ui::PropertyGrid* totals_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QHash<QString, QAction*> actions_;
    // The suggestion columns: field, list number and the entries their editors offer.
    struct Suggestions {
        QString field;
        int list;
        std::shared_ptr<QStringList> entries;
    };
    std::vector<Suggestions> suggestions_;
    bool shownOnce_ = false;
    bool leaving_ = false;  // set by F2/F3: nothing else closes the window
};

}  // namespace ortelan::movements
