#pragma once

#include "reports/ReportAccess.h"

#include <QVariant>

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}
namespace ortelan::ui {
struct ScreenContext;
}

namespace ortelan::movements {

// Shows the ledger of one account, modally. An account that is not there (a movement
// without one, an account deleted meanwhile) has no ledger: it is refused with a message.
void openLedger(data::Frm_DataModule& dm, const ui::ScreenContext& context, const reports::ReportAccess& reports,
                const QVariant& accountId, QWidget* parent);

}  // namespace ortelan::movements
