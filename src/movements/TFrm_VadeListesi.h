#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"
#include "reports/ReportAccess.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace ortelan::ui {
class FilterBar;
}

namespace ortelan::movements {

// "Vadesi Gelenler": every account's movements with their due dates, read-only, opened on
// the ones due today. From here the user filters by date, jumps to an account's ledger,
// prints or exports the list. The filter is the shared Tbl_Vade_Listesi's own, so the
// printout has exactly the rows shown; it is cleared when the window closes.
class TFrm_VadeListesi : public QDialog {
    Q_OBJECT
  public:
    // Without the report module the print items stay disabled.
    TFrm_VadeListesi(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                     const reports::ReportAccess& reports = {}, QWidget* parent = nullptr);
    ~TFrm_VadeListesi() override;

    ui::BandedGrid* grid() const { return grid_; }
    ui::FilterBar* filterBar() const { return filterBar_; }
    QToolBar* toolbar() const { return toolbar_; }
    QMenu* popupMenu() const { return popup_; }
    enum class Command { Ledger, Preview, Design, Print, Back };
    QAction* command(Command id) const { return commands_[id]; }
    // A date preset of the "Filtrele Uygula" menu by its caption ("Vade Tarihi : Bugün").
    QAction* preset(const QString& caption) const;

    void openLedger();
    void preview();
    void print();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    std::vector<ui::GridColumn> gridColumns() const;
    void buildActions();
    void buildMenus(QMenuBar* bar);
    void buildPopup();
    void buildToolbar();
    void showCount(ui::BandedGrid& grid);
    bool nothingToPrint();

    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    reports::ReportAccess reports_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    ui::FilterBar* filterBar_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* popup_ = nullptr;
    ui::Commands<Command> commands_;
    bool shownOnce_ = false;
};

}  // namespace ortelan::movements
