#pragma once

#include <QDialog>
#include <QHash>
#include <memory>
#include <optional>

#include "AccountReports.h"
#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

class QAction;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::accounts {

// "Cari Hesaplar": the group tree with the current account's summary on the left, the
// accounts of the selected group on the right; new, change and delete, search, the
// group editor, the phone and balance views and the balance recalculation.
class TFrm_Cari_Liste : public QDialog {
    Q_OBJECT
  public:
    TFrm_Cari_Liste(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                    QWidget* parent = nullptr);
    // With the report module the "Raporlar" items print; without it they stay disabled.
    TFrm_Cari_Liste(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                    const ReportAccess& reports, QWidget* parent = nullptr);
    ~TFrm_Cari_Liste() override;

    ui::BandedGrid* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }
    ui::PropertyGrid* summary() const { return summary_; }
    enum class Command {
        NewAccount,
        ChangeAccount,
        DeleteAccount,
        Groups,
        Notes,
        Back,
        Search,
        SearchByCode,
        SearchByName,
        GroupPanel,
        FullScreen,
        Phones,
        Balances,
        Ledger,
        JobCards,
        JobReport,
        ChooseColumns,
        Recalculate
    };
    QAction* command(Command id) const { return commands_[id]; }
    // The items of "Raporlar" by their caption, which names the report.
    QAction* reportCommand(const QString& caption) const { return reportCommands_.value(caption); }

    void newAccount();
    void changeAccount();
    void deleteAccount();
    void toggleBalances();
    void togglePhones();
    void recalculate();
    void searchBy(const QString& field);
    void openSearch();
    void showNotes();
    void openGroups();
    void runReport(const QString& caption);
    void openLedger();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    void buildActions();
    void buildMenus(QMenuBar* bar);
    QWidget* buildLeftPanel();
    std::vector<ui::GridColumn> gridColumns() const;
    void rebuildTree();
    void followTree(QTreeWidgetItem* item);
    void followGroupRow();
    void showColumns(std::initializer_list<const char*> fields, bool visible);
    bool emptyGridSays(const QString& text);
    void showFooterBalance(ui::BandedGrid& grid);
    QAction* add(Command id, const QString& caption, const QKeySequence& key,
                 std::function<void()> run);
    void runCommand(const std::function<void()>& command);

    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    ReportAccess reports_;
    std::optional<data::EventInterest> interest_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    ui::PropertyGrid* summary_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* gridPopup_ = nullptr;
    QMenu* treePopup_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    ui::Commands<Command> commands_;
    QHash<QString, QAction*> reportCommands_;
    bool rebuildingTree_ = false;
    bool shownOnce_ = false;
};

}  // namespace ortelan::accounts
