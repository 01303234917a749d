#pragma once

#include "MovementEntry.h"

namespace ortelan::movements {

// "Cari Hareketler": the latest movements of every account in one grid, each row with its
// own account picked by title; the header follows the focused row's account.
class TFrm_Hizli_Cari_Hareket : public MovementEntry {
    Q_OBJECT
  public:
    // The listings run from the newest 10 rows to every row.
    enum Command { DefineAccount = kEntryCommands, FirstListing, AllRows = FirstListing + 5 };

    // "Cari Tanımla" defines an account through the navigator, when it offers that.
    TFrm_Hizli_Cari_Hareket(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                            QWidget* parent = nullptr);

    // Reloads the grid with the newest `count` movements (every one when count is 0),
    // oldest first; rows posted but not saved stay, being read in the same transaction.
    void list(int count);

  protected:
    void openData() override;
    void lockSaved(db::Query& lock) override;
    void closeData() override;

  private:
    void buildActions();
    void buildMenus();
    void buildToolbar();
};

}  // namespace ortelan::movements
