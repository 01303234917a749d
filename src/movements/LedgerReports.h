#pragma once

#include <QString>
#include <vector>

#include "reports/ReportAccess.h"

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::movements {

// One item of the ledger's "Yazdır" and "Baskı Tasarla" menus and the template it prints.
struct LedgerReport {
    enum class Buffer {
        Fill,                 // the visible movements
        FillChequesAndNotes,  // the visible "ÇEK" and "SENET" movements only
        Keep,                 // what the last statement left in it
    };
    QString caption;
    QString templateFile;
    Buffer buffer;
    bool separatorBefore;  // the menus draw a line above it
};

// The items in menu order.
const std::vector<LedgerReport>& ledgerReports();

// Prints one item for the ledger's account (Tbl_Cari_Hareket_Cari) from the movements as
// the ledger shows them (Tbl_Cari_Hareket, its filter and sort): refills the report buffer
// Tbl_Hafiza where the item wants it and previews the template. The cheque report filters
// the movements for the while and leaves them with no filter at all. Without movements it
// only warns.
void printLedger(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access,
                 const QString& item);

}  // namespace ortelan::movements
