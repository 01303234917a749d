#pragma once

#include "ReportFilterDialog.h"

namespace ortelan::reports {

// What a period report (kinds 1 to 10) prints for: the account and the group (IDs; a kind
// reads the one it needs) and the movement range, a blank date being no date.
struct PeriodSelection {
    QVariant account, group;
    QDate from, to;
};

// The template of a kind and the key it needs.
ReportInfo periodReportInfo(int kind);

// Fills the report datasets of one kind, previews its template and closes them again.
void runPeriodReport(QWidget* parent, data::Frm_DataModule& dm, const ReportAccess& access,
                     int kind, const PeriodSelection& selection);

// The period filter of the account reports: a start and an end date and one of ten
// report kinds (statements with the balance carried forward, reconciliation, movement
// listings and summaries, the general balance list). It reads the current account and
// group of the account list.
class TFrm_Rapor_Filtre : public ReportFilterDialog {
    Q_OBJECT
  public:
    TFrm_Rapor_Filtre(data::Frm_DataModule& dm, const ReportAccess& access, int kind,
                      QWidget* parent = nullptr);

  protected:
    bool run() override;
    void markOpen(bool open) override;
};

}  // namespace ortelan::reports
