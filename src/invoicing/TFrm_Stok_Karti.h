#pragma once

#include "data/Frm_DataModule.h"
#include "ui/EntryScreen.h"

namespace ortelan::invoicing {

// "Fatura Satır Tanımları": the goods and services invoice lines are picked from. Typed
// into the stock cards' own transaction, so its F2 and F3 end nothing of the invoice
// being written beside it; the invoice's pick list reads the cards again when it closes.
class TFrm_Stok_Karti : public ui::EntryScreen {
    Q_OBJECT
  public:
    enum Command { AddRow = kOwnCommands, DeleteRow };

    TFrm_Stok_Karti(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                    QWidget* parent = nullptr);

    void addRow();
    void deleteRow();

  protected:
    void openData() override;
    void lockSaved(db::Query&) override {}
    void closeData() override;

  private:
    data::Frm_DataModule& dm_;
};

}  // namespace ortelan::invoicing
