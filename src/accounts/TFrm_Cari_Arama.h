#pragma once

#include <QDialog>

#include "data/Frm_DataModule.h"
#include "ui/BandedGrid.h"

class QLineEdit;
class QPushButton;

namespace ortelan::accounts {

// "Cari Hesap Arama": accounts whose title begins with the typed text, handed to the
// account list (AccountList) or made the account of the job cards (JobCards).
class TFrm_Cari_Arama : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { AccountList = 1, JobCards = 2 };
    TFrm_Cari_Arama(data::Frm_DataModule& dm, Mode mode, QWidget* parent = nullptr);
    ~TFrm_Cari_Arama() override;

    QLineEdit* searchBox() const { return search_; }
    QPushButton* pickButton() const { return pick_; }
    ui::BandedGrid* grid() const { return grid_; }
    bool picked() const { return picked_; }

    void find(const QString& prefix);
    void pick();

  protected:
    void done(int result) override;

  private:
    data::Frm_DataModule& dm_;
    Mode mode_;
    ui::GridBinding binding_;
    ui::BandedGrid* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* pick_ = nullptr;
    bool picked_ = false;
};

}  // namespace ortelan::accounts
