/*
 * Puts the ledger's account dataset on an account, then opens the modal ledger screen only if that
 * account row exists. openLedger runs openLedgerAccount first, so the emptiness check sees the
 * lookup's result.
 */
#include "OpenLedger.h"

#include "TFrm_Cari_Hareket.h"
#include "data/Frm_DataModule.h"
#include "ui/MessageService.h"

namespace ortelan::movements {

void openLedgerAccount(data::Frm_DataModule& dm, const QVariant& id) {
    data::openAccount(dm.Tbl_Cari_Hareket_Cari, id);
}

void openLedger(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                const reports::ReportAccess& reports, const QVariant& accountId, QWidget* parent) {
    openLedgerAccount(dm, accountId);
    // Whatever was typed in a ledger without its account would belong to no one.
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    if (account.isEmpty()) {
        // The empty account dataset is closed before the warning, and no ledger is built.
        account.close();
        ui::warn(parent, QStringLiteral(
                             "Bu kaydın cari hesabı yok ya da başka bir iş istasyonunda silinmiş; "
                             "cari hareketleri açılamaz."));
        return;
    }
    TFrm_Cari_Hareket ledger(dm, context, reports, parent);
    ledger.exec();
}

}  // namespace ortelan::movements
