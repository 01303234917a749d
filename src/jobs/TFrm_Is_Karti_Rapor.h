#pragma once

#include <QDialog>
#include <optional>

#include "JobReports.h"
#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"
#include "ui/GridScreen.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ortelan::jobs {

// "İş Kartı Raporlar": the job cards of every account narrowed by dates, names and special
// codes, read-only, with their count and amount; printed, exported, and opened in the job
// cards of the selected row's account.
class TFrm_Is_Karti_Rapor : public QDialog {
    Q_OBJECT
  public:
    enum class Command { Run, Print, JobCards, Close, CancelSort, Design };
    enum class Field {
        FirstDate,
        LastDate,
        Account,
        Plate,
        Worksite,
        Work,
        Material,
        Supplier,
        Code1,
        Code2,
        Code3
    };

    // Without the report module "Yazdır" stays disabled.
    TFrm_Is_Karti_Rapor(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                        const reports::ReportAccess& reports = {}, QWidget* parent = nullptr);
    ~TFrm_Is_Karti_Rapor() override;

    ui::BandedGrid* grid() const { return grid_; }
    QAction* command(Command id) const { return commands_[id]; }
    QPushButton* button(Command id) const;
    // The text of a filter field (of the editable list, for the drop-down ones).
    QLineEdit* field(Field id) const;
    // The entries a drop-down filter field offers.
    QStringList choices(Field id) const;
    QMenu* filterMenu() const { return filterMenu_; }

    void run();
    void openJobCards();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    std::vector<ui::GridColumn> columns() const;
    void buildCommands();
    void buildMenus();
    QWidget* buildFilters();
    void fillChoices();
    // What the fields ask for; nothing when a date cannot be read (said, and its field focused).
    std::optional<JobReportFilter> filter();
    void updateButtons();

    data::Frm_DataModule& dm_;
    ui::ScreenContext context_;
    reports::ReportAccess reports_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    ui::Commands<Command> commands_;
    QHash<int, QPushButton*> buttons_;
    QHash<int, QLineEdit*> fields_;
    QHash<int, QComboBox*> lists_;
    QMenu* filterMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* popup_ = nullptr;
    bool shownOnce_ = false;
};

}  // namespace ortelan::jobs
