#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"

namespace ortelan::ui {
class PropertyGrid;
}

namespace ortelan::invoicing {

// "Tanımlar": the invoice counter, two footnotes and the general note the invoices print.
// Only what the user changed is written, and only over the values read when the window
// opened: the counter moves with every new invoice on any workstation, so a counter
// changed underneath is refused, and saving the footnotes never sets it back.
class TFrm_Tanimlar : public QDialog {
    Q_OBJECT
  public:
    explicit TFrm_Tanimlar(data::Frm_DataModule& dm, QWidget* parent = nullptr);
    ~TFrm_Tanimlar() override;

    ui::PropertyGrid* properties() const { return properties_; }

    void save();    // F2
    void cancel();  // F3

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void finish(int result);

    data::Frm_DataModule& dm_;
    ui::PropertyGrid* properties_ = nullptr;
    bool shownOnce_ = false;
    bool finishing_ = false;
};

}  // namespace ortelan::invoicing
