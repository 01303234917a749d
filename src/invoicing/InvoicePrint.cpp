/*
 * Supplies the print menu's template list and previews one invoice. printInvoice reads that
 * invoice's header and lines afresh into its own datasets on the invoice window's transaction and
 * refreshes the settings dataset. When the template file exists, it records the document number
 * through a stored procedure, then hands all three datasets to previewReport. SpelledInvoice
 * points the report module's invoice header at the freshly read header for the length of the
 * preview, and puts the earlier one back when it goes out of scope, also when the preview throws.
 */
#include "InvoicePrint.h"

#include <QFileInfo>

#include "data/Frm_DataModule.h"
#include "reports/Frm_DataModule_Rapor.h"

namespace ortelan::invoicing {

// Built once on the first call and kept for the program's life; a third field, where given, sets
// separatorBefore.
const std::vector<InvoiceTemplate>& invoiceTemplates() {
    static const std::vector<InvoiceTemplate> items{
        {QStringLiteral("Fatura (Nokta Vuruşlu Yazıcı)"), QStringLiteral("Fatura_Text.fr3")},
        {QStringLiteral("Fatura (Grafik)"), QStringLiteral("Fatura_Grafik.fr3")},
        {QStringLiteral("Proforma Fatura"), QStringLiteral("Proforma_Fatura.fr3"), true},
        {QStringLiteral("İrsaliye (Nokta Vuruşlu Yazıcı)"), QStringLiteral("Irsaliye_Text.fr3"),
         true},
        {QStringLiteral("İrsaliye (Grafik)"), QStringLiteral("Irsaliye_Grafik.fr3")},
        {QStringLiteral("Satış Teklifi"), QStringLiteral("Satis_Teklifi.fr3"), true},
        {QStringLiteral("Satınalma İsteği"), QStringLiteral("Satinalma_Istegi.fr3")},
    };
    return items;
}

namespace {

// Runs in the caller's transaction, so the record of printing ends with that transaction's commit
// or rollback.
void notePrinted(db::Transaction& transaction, const QVariant& number) {
    db::Query q(&transaction);
    q.setSql(QStringLiteral("EXECUTE PROCEDURE FATURA_BASILDI(:EVRAK_NO)"));
    q.setParam(QStringLiteral("EVRAK_NO"), number);
    q.execute();
}

// "Fatura_Yazi" answers for the invoice being printed, and afterwards for the one it
// answered for before.
class SpelledInvoice {
  public:
    SpelledInvoice(reports::Frm_DataModule_Rapor& module, db::Dataset* header)
        : module_(module), previous_(module.invoiceHeader()) {
        module_.setInvoiceHeader(header);
    }
    ~SpelledInvoice() { module_.setInvoiceHeader(previous_); }
    SpelledInvoice(const SpelledInvoice&) = delete;
    SpelledInvoice& operator=(const SpelledInvoice&) = delete;

  private:
    reports::Frm_DataModule_Rapor& module_;
    db::Dataset* previous_;
};

}  // namespace

void printInvoice(QWidget* parent, data::Frm_DataModule& dm, const reports::ReportAccess& access,
                  const QString& templateFile, const QVariant& invoiceId) {
    // Without a report module nothing can be previewed, and the call does nothing.
    if (!access.module) return;
    db::Transaction& transaction = dm.IBTransaction_Fatura;
    // A dataset of its own, filtered by ID, so the window list's filter and current row play no
    // part.
    db::Dataset header(QStringLiteral("Tbl_Fatura_Ust"), &transaction);
    header.setSelectSql(QStringLiteral("select * from satis_faturasi_ust where id = :id"));
    header.setParam(QStringLiteral("id"), invoiceId);
    db::Dataset lines(QStringLiteral("Tbl_Fatura_Alt"), &transaction);
    // Uses the same statement as the window's lines dataset, but is slaved to this header through
    // its id field.
    lines.setSelectSql(dm.Tbl_Fatura_Alt.selectSql());
    lines.setMaster(&header, QStringLiteral("id"));
    header.open();
    // Checked before the lines are opened, so a header deleted elsewhere stops the print with a
    // message instead of an empty report.
    if (header.isEmpty())
        throw db::DbError(QStringLiteral(
            "Yazdırılacak fatura bulunamadı; başka bir iş istasyonunda silinmiş olabilir."));
    lines.open();
    db::Dataset& settings = dm.Tbl_Tanimlar;
    // Refreshed when already open, so counters and notes changed since it was opened are seen.
    settings.isOpen() ? settings.refresh() : settings.open();
    // The number is noted only when the template file exists, so a missing template records
    // nothing.
    if (QFileInfo::exists(access.templatePath(templateFile)))
        notePrinted(transaction, header.value(QStringLiteral("EVRAK_NO")));
    // Set up before previewReport and kept alive through it, because the module answers for this
    // header while the preview runs.
    SpelledInvoice spelled(*access.module, &header);
    reports::previewReport(access, parent, templateFile, &settings, &header, &lines);
}

}  // namespace ortelan::invoicing
