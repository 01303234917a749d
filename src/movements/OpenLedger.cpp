#include "OpenLedger.h"

#include "TFrm_Cari_Hareket.h"
#include "data/Frm_DataModule.h"
#include "ui/MessageService.h"

#include <algorithm>

namespace ortelan::movements {

void openLedgerAccount(data::Frm_DataModule& dm, const QVariant& id) {
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    account.close();
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"), id);
    account.open();
}

void openLedgerFromList(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                        const reports::ReportAccess& reports, db::Dataset& list, const QString& accountColumn,
                        QWidget* parent) {
    const int row = list.currentRow();
    openLedgerAccount(dm, list.value(accountColumn));
    // A movement without an account (quick entry waits for one) or with an account deleted
    // meanwhile has no ledger: whatever was typed there would belong to no one.
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    if (account.isEmpty()) {
        account.close();
        ui::warn(parent, QStringLiteral("Bu kaydın cari hesabı yok ya da başka bir iş istasyonunda silinmiş; "
                                        "cari hareketleri açılamaz."));
        return;
    }
    {
        TFrm_Cari_Hareket ledger(dm, context, reports, parent);
        ledger.exec();
    }
    list.close();
    list.open();
    if (!list.isEmpty()) list.setCurrentRow(std::clamp(row, 0, list.rowCount() - 1));
}

}  // namespace ortelan::movements
