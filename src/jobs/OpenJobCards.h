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

namespace ortelan::jobs {

// Shows the job cards of one account (Tbl_Is_Karti_Cari put on it), modally. No account (an empty
// list, an account deleted meanwhile) has no job cards: it is refused with a message, so no job is
// ever written without its account.
void openJobCards(data::Frm_DataModule& dm, const ui::ScreenContext& context,
                  const reports::ReportAccess& reports, const QVariant& accountId, QWidget* parent);

}  // namespace ortelan::jobs
