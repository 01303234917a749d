#pragma once

#include <QVariant>

#include "reports/ReportAccess.h"

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}
namespace ortelan::ui {
struct ScreenContext;
}

namespace ortelan::movements {

// Puts the ledger's account dataset (Tbl_Cari_Hareket_Cari) on the account with this ID,
// as the ledger expects it when it opens (and the command line before printing its items).
void openLedgerAccount(data::Frm_DataModule& dm, const QVariant& id);

// Shows the ledger of one account, modally. An account that is not there (a movement
// without one, an account deleted meanwhile) has no ledger: it is refused with a message.
void openLedger(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                const reports::ReportAccess& reports, const QVariant& accountId, QWidget* parent);

}  // namespace ortelan::movements
