#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "reports/ReportAccess.h"

class QWidget;

namespace ortelan::data {
class Frm_DataModule;
}

namespace ortelan::invoicing {

// One item of the invoice's print menu: its caption and the template it previews.
struct InvoiceTemplate {
    QString caption;
    QString file;
    bool separatorBefore = false;
};
const std::vector<InvoiceTemplate>& invoiceTemplates();

// Previews one invoice, the header whose ID is `invoiceId`, as the database holds it in the
// invoice window's transaction (so an invoice not yet saved prints too): Fr_Rapor is the
// settings row (counter, footnotes, general note), Fr_Rapor_Ust that one header and
// Fr_Rapor_Alt its lines; "Fatura_Yazi" spells its GENEL_TOPLAM. The number is noted as
// printed, so a roll-back never issues it again. A missing template is said and nothing
// prints.
void printInvoice(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access,
                  const QString& templateFile, const QVariant& invoiceId);

}  // namespace ortelan::invoicing
