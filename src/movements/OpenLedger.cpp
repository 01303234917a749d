#include "OpenLedger.h"

#include "TFrm_Cari_Hareket.h"
#include "data/Frm_DataModule.h"
#include "ui/MessageService.h"

namespace ortelan::movements {

void openLedger(data::Frm_DataModule& dm, const ui::ScreenContext& context, const reports::ReportAccess& reports,
                const QVariant& accountId, QWidget* parent) {
    db::Dataset& account = dm.Tbl_Cari_Hareket_Cari;
    account.close();
    account.setSelectSql(QStringLiteral("Select * from CARI_KART where  ID = :ID"));
    account.setParam(QStringLiteral("ID"), accountId);
    account.open();
    // Whatever was typed in a ledger without its account would belong to no one.
    if (account.isEmpty()) {
        account.close();
        ui::warn(parent, QStringLiteral("Bu kaydın cari hesabı yok ya da başka bir iş istasyonunda silinmiş; "
                                        "cari hareketleri açılamaz."));
        return;
    }
    TFrm_Cari_Hareket ledger(dm, context, reports, parent);
    ledger.exec();
}

}  // namespace ortelan::movements
