#include "ReportAccess.h"

#include "Frm_DataModule_Rapor.h"
#include "db/Dataset.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

QVariant currentValue(const db::Dataset& dataset, const QString& column) {
    if (!dataset.isOpen() || dataset.currentRow() < 0) return {};
    return dataset.value(column);
}

void fillReportDataset(db::Dataset& dataset, const QString& sql, const Params& params) {
    dataset.close();
    dataset.setSelectSql(sql);
    for (const auto& [name, value] : params) dataset.setParam(name, value);
    dataset.open();
}

namespace {

// False, after saying so, when the template file is not there: an empty page would look
// like a report without data.
bool attachAndLoad(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    Frm_DataModule_Rapor& engine = *access.module;
    if (rapor) engine.Fr_Rapor.attach(rapor);
    if (ust) engine.Fr_Rapor_Ust.attach(ust);
    if (alt) engine.Fr_Rapor_Alt.attach(alt);
    if (access.company) engine.Fr_Firma.attach(access.company);
    const QString path = access.templatePath(templateFile);
    if (engine.loadTemplate(path)) return true;
    ui::warn(parent, QStringLiteral("Rapor dosyası bulunamadı: %1").arg(path));
    return false;
}

}  // namespace

void previewReport(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    if (!access.module || !attachAndLoad(access, parent, templateFile, rapor, ust, alt)) return;
    access.module->showReport(parent);
}

bool sendToPrinter(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    if (!access.module || !attachAndLoad(access, parent, templateFile, rapor, ust, alt))
        return false;
    return access.module->print(parent);
}

}  // namespace ortelan::reports
