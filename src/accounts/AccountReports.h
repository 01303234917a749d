#pragma once

#include "reports/ReportAccess.h"

#include <QString>

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::accounts {

using reports::ReportAccess;

// The report items of the account list that print at once, without a filter window.
bool isDirectReport(const QString& caption);

// Runs one of them for the current account of Tbl_Cari_Liste (the "(Grup)" items for that
// account's group): fills Tbl_Rapor_Ust (and Tbl_Rapor_Alt for the statement), previews
// the template and closes what it opened. A statement without movements only warns.
void runDirectReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access, const QString& caption);

}  // namespace ortelan::accounts
