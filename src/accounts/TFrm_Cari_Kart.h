#pragma once

#include <QDialog>
#include <optional>

#include "data/Frm_DataModule.h"

namespace ortelan::ui {
class PanelStatusBar;
class PropertyGrid;
}  // namespace ortelan::ui

namespace ortelan::accounts {

// A new account, written at once so it has its key, then completed or dropped in its
// card. The group list the card picks from is opened for it when no screen holds it open.
void defineNewAccount(QWidget* parent, data::Frm_DataModule& dm);

// "Cari Kart": one account in a property list, saved by committing or dropped by rolling
// back the card's own transaction. The caller has put Tbl_Cari_Kart on the account.
class TFrm_Cari_Kart : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { New, Change };
    TFrm_Cari_Kart(data::Frm_DataModule& dm, Mode mode, QWidget* parent = nullptr);
    ~TFrm_Cari_Kart() override;

    ui::PropertyGrid* properties() const { return properties_; }
    QString lastCodeHint() const;

    bool save();    // F2; false when the card stays open
    void cancel();  // F3

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void writeBack();
    void finish(int result);

    data::Frm_DataModule& dm_;
    Mode mode_;
    std::optional<data::EventInterest> interest_;
    ui::PropertyGrid* properties_ = nullptr;
    ui::PanelStatusBar* status_ = nullptr;
    bool shownOnce_ = false;
    bool finishing_ = false;
};

}  // namespace ortelan::accounts
