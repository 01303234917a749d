/*
 * Gives screens one way into the report module: up to three row sources and the company row are
 * bound to the module's Fr_Rapor, Fr_Rapor_Ust, Fr_Rapor_Alt and Fr_Firma slots, a template is
 * loaded from the template folder, and the report is then previewed, printed or opened in the
 * designer. The preview, print and design calls return at once when no module is set. PrintedGroup
 * puts a group's name on the module for as long as it lives and clears it when destroyed, so it
 * must outlive the preview or print that reads it.
 */
#include "ReportAccess.h"

#include <QFileInfo>

#include "Frm_DataModule_Rapor.h"
#include "TemplateWriter.h"
#include "db/Dataset.h"
#include "db/Query.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

QVariant currentValue(const db::Dataset& dataset, const QString& column) {
    // A closed dataset, or one whose current row is negative, gives a null QVariant instead of a
    // column value.
    if (!dataset.isOpen() || dataset.currentRow() < 0) return {};
    return dataset.value(column);
}

PrintedGroup::PrintedGroup(const ReportAccess& access, db::Transaction& transaction,
                           const QVariant& id)
    : module_(access.module) {
    // With a module but a null id nothing is queried, yet the destructor still clears the group
    // name.
    if (!module_ || id.isNull()) return;
    db::Query query(&transaction);
    query.setSql(QStringLiteral("select PR_NAME from CARI_GRUP where PR_ID = :id"));
    query.setParam(QStringLiteral("id"), id);
    query.execute();
    // Only the first matching row is used; when no row matches, the module's group name is left as
    // it was.
    if (query.next()) module_->setGroupName(query.value(0).toString());
}

PrintedGroup::~PrintedGroup() {
    if (module_) module_->setGroupName({});
}

void fillReportDataset(db::Dataset& dataset, const QString& sql, const Params& params) {
    // The dataset is closed before its statement changes and opened only after every parameter is
    // bound, so the first fetch runs the new statement with these values.
    dataset.close();
    dataset.setSelectSql(sql);
    for (const auto& [name, value] : params) dataset.setParam(name, value);
    dataset.open();
}

namespace {

void attach(const ReportAccess& access, db::RowSource* rapor, db::RowSource* ust,
            db::RowSource* alt) {
    // Callers check access.module first, because it is dereferenced here without a check.
    Frm_DataModule_Rapor& engine = *access.module;
    // A null source leaves that slot's earlier attachment in place, so a screen can swap one
    // source and keep the others.
    if (rapor) engine.Fr_Rapor.attach(rapor);
    if (ust) engine.Fr_Rapor_Ust.attach(ust);
    if (alt) engine.Fr_Rapor_Alt.attach(alt);
    if (access.company) engine.Fr_Firma.attach(access.company);
}

// False, after saying so, when the template file is not there: an empty page would look
// like a report without data.
bool attachAndLoad(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    Frm_DataModule_Rapor& engine = *access.module;
    attach(access, rapor, ust, alt);
    const QString path = access.templatePath(templateFile);
    if (engine.loadTemplate(path)) return true;
    ui::warn(parent, QStringLiteral("Rapor dosyası bulunamadı: %1").arg(path));
    return false;
}

}  // namespace

void previewReport(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    // Because of the short-circuit, nothing is attached or loaded without a module.
    if (!access.module || !attachAndLoad(access, parent, templateFile, rapor, ust, alt)) return;
    access.module->showReport(parent);
}

bool sendToPrinter(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    if (!access.module || !attachAndLoad(access, parent, templateFile, rapor, ust, alt))
        return false;
    return access.module->print(parent);
}

void designReport(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                  db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt) {
    if (!access.module) return;
    attach(access, rapor, ust, alt);
    // The template path is built here, so designTemplate can also open files from outside the
    // template folder.
    designTemplate(access, parent, access.templatePath(templateFile));
}

void designTemplate(const ReportAccess& access, QWidget* parent, const QString& path) {
    if (!access.module) return;
    try {
        // Only a thrown TemplateError is handled; a false return is ignored, and the designer
        // still opens with whatever was loaded.
        access.module->loadTemplate(path);
    } catch (const TemplateError& e) {
        // The warning names only the backup's file name, taken from backupPath(path), not its
        // folder.
        ui::warn(parent,
                 e.message() + QStringLiteral("\nTasarımcı boş bir raporla açılıyor; kaydederseniz "
                                              "eski dosya \"%1\" adıyla saklanır.")
                                   .arg(QFileInfo(backupPath(path)).fileName()));
    }
    access.module->design(parent);
}

}  // namespace ortelan::reports
