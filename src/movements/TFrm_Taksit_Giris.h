#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"
#include "movements/InstalmentPlan.h"
#include "ui/GridScreen.h"

class QAction;
class QLabel;
class QTreeWidget;

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::movements {

// "Taksit Girişi": splits an amount of the ledger's account into instalments and writes
// them, with the main row and the down payment, as uncommitted movements of the ledger.
// The ledger's own F2/F3 keep or discard them; nothing is committed here.
class TFrm_Taksit_Giris : public QDialog {
    Q_OBJECT
  public:
    explicit TFrm_Taksit_Giris(data::Frm_DataModule& dm, QWidget* parent = nullptr);

    ui::PropertyGrid* parameters() const { return parameters_; }
    QTreeWidget* planView() const { return planView_; }
    enum class Command { Save, Cancel, MakePlan };
    QAction* command(Command id) const { return commands_[id]; }

    // "Taksitlendir": false when the plan could not be made (the plan shown stays as it was).
    bool makePlan();
    void save();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showPlan();
    void writeAll(const QString& flag, const QString& kind);
    void writePlan(const QString& flag, const QString& kind);
    void writeMovement(const QHash<QString, QVariant>& values, double amount);

    data::Frm_DataModule& dm_;
    ui::PropertyGrid* parameters_ = nullptr;
    QTreeWidget* planView_ = nullptr;
    QLabel* countFooter_ = nullptr;
    QLabel* sumFooter_ = nullptr;
    std::vector<InstalmentLine> plan_;
    ui::Commands<Command> commands_;
};

}  // namespace ortelan::movements
