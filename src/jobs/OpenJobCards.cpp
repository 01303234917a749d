/*
 * Puts Tbl_Is_Karti_Cari on the requested account and, only when that yields a row, shows the job
 * card screen over it modally until it is closed.
 */
#include "OpenJobCards.h"

#include "TFrm_Is_Karti.h"
#include "data/Frm_DataModule.h"
#include "ui/MessageService.h"

namespace ortelan::jobs {

void openJobCards(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                  const reports::ReportAccess& reports, const QVariant& accountId,
                  QWidget* parent) {
    data::openAccount(dm.Tbl_Is_Karti_Cari, accountId);
    if (dm.Tbl_Is_Karti_Cari.isEmpty()) {
        // Closed again before the message, so an empty account dataset is not left open behind the
        // refusal.
        dm.Tbl_Is_Karti_Cari.close();
        ui::inform(parent, kNoAccount);
        return;
    }
    TFrm_Is_Karti jobs(dm, context, reports, parent);
    jobs.exec();
}

}  // namespace ortelan::jobs
