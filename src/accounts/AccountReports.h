#pragma once

#include <QStringList>
#include <optional>

#include "reports/ReportAccess.h"

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::accounts {

using reports::ReportAccess;
using reports::ReportKey;

// The report items of the account list that print at once, without a filter window.
bool isDirectReport(const QString& caption);

// Their captions in menu order, and what each prints (none for any other caption).
QStringList directReportCaptions();
std::optional<reports::ReportInfo> directReportInfo(const QString& caption);

// Runs one of them for the current account of Tbl_Cari_Liste (the "(Grup)" items for that
// account's group): fills Tbl_Rapor_Ust (and Tbl_Rapor_Alt for the statement), previews
// the template and closes what it opened. A statement without movements only warns.
void runDirectReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     const QString& caption);
// The same for a given account ID (statement, envelope, cargo slip) or group ID (the
// "(Grup)" items); the other one is not read.
void runDirectReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     const QString& caption, const QVariant& account, const QVariant& group);

}  // namespace ortelan::accounts
