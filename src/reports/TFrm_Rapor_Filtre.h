#pragma once

#include "ReportFilterDialog.h"

namespace ortelan::reports {

// The period filter of the account reports: a start and an end date and one of ten
// report kinds (statements with the balance carried forward, reconciliation, movement
// listings and summaries, the general balance list). It reads the current account and
// group of the account list.
class TFrm_Rapor_Filtre : public ReportFilterDialog {
    Q_OBJECT
public:
    TFrm_Rapor_Filtre(data::Frm_DataModule& dm, const ReportAccess& access, int kind, QWidget* parent = nullptr);

protected:
    bool run() override;
    void markOpen(bool open) override;
};

}  // namespace ortelan::reports
