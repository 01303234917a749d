#pragma once

#include "reports/ReportAccess.h"

#include <QString>

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}
namespace ortelan::db {
class Dataset;
}
namespace ortelan::ui {
struct ScreenContext;
}

namespace ortelan::movements {

// Puts the ledger's account dataset (Tbl_Cari_Hareket_Cari) on the account with this ID,
// as every caller of the ledger does before showing it.
void openLedgerAccount(data::Frm_DataModule& dm, const QVariant& id);

// Shows the ledger of the account that `accountColumn` names in the current row of
// `list`, modally. The ledger may change what the list shows, so the list is read again
// afterwards, keeping its filter, and put back on the same row number (the last row when
// fewer remain). `list` must have a current row.
void openLedgerFromList(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                        const reports::ReportAccess& reports, db::Dataset& list, const QString& accountColumn,
                        QWidget* parent);

}  // namespace ortelan::movements
