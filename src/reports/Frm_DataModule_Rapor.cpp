#include "Frm_DataModule_Rapor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "AmountInWords.h"
#include "Expressions.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "db/Dataset.h"
#include "db/Money.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ortelan::reports {

namespace {

constexpr std::chrono::milliseconds kFirstSlice{40};

// The pages of a long report are many small blocks the allocator keeps once freed; they go
// back to the system when the report is closed.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

void ReportDataset::attach(db::RowSource* source) {
    source_ = source;
    owner_ = dynamic_cast<QObject*>(source);
}

Frm_DataModule_Rapor::Frm_DataModule_Rapor(QObject* parent) : QObject(parent) {}

Frm_DataModule_Rapor::~Frm_DataModule_Rapor() = default;

QVariant Frm_DataModule_Rapor::variable(const QString& name) const {
    const QString folded = foldName(name);
    if (folded == u"fatura_yazi") {
        // No row or no total reads as zero, as the invoice would print it.
        double total = 0;
        if (invoiceHeader_ && invoiceHeader_->isOpen() && invoiceHeader_->currentRow() >= 0)
            total = db::Money::fromValue(invoiceHeader_->value(QStringLiteral("GENEL_TOPLAM")))
                        .toDouble();
        return amountInWords(total, AmountForm::Full);
    }
    if (folded == u"rapor_adi") return reportName_.isEmpty() ? QVariant() : QVariant(reportName_);
    if (folded == u"grup_adi") return groupName_.isEmpty() ? QVariant() : QVariant(groupName_);
    const int row = folded == u"baslangic_tarihi" ? 0 : folded == u"bitis_tarihi" ? 1 : -1;
    if (row < 0) return {};
    const FilterDates& filter = periodFilter_ ? periodFilter_ : detailFilter_;
    if (!filter) return {};
    return filter(row);
}

QStringList Frm_DataModule_Rapor::variableNames() {
    return {QStringLiteral("Fatura_Yazi"), QStringLiteral("Baslangic_Tarihi"),
            QStringLiteral("Bitis_Tarihi"), QStringLiteral("Rapor_Adi"),
            QStringLiteral("Grup_Adi")};
}

QString Frm_DataModule_Rapor::templateFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Rapor"));
}

QString Frm_DataModule_Rapor::templatePath(const QString& fileName) {
    return templateFolder() + u'/' + fileName;
}

bool Frm_DataModule_Rapor::loadTemplate(const QString& path) {
    templateFile_ = path;
    template_ = ReportTemplate{};
    template_.name = QFileInfo(path).fileName();
    templateRead_ = false;
    if (!QFileInfo::exists(path)) return false;
    template_ = reports::loadTemplate(path);
    templateRead_ = true;
    return true;
}

ReportEngine Frm_DataModule_Rapor::engine() const {
    ReportEngine engine(template_, QFileInfo(templateFile_).absolutePath());
    for (const ReportDataset* d : {&Fr_Rapor, &Fr_Rapor_Ust, &Fr_Rapor_Alt, &Fr_Firma})
        engine.setSource(d->name(), d->source());
    engine.setVariables([this](const QString& name) { return variable(name); });
    return engine;
}

const PreparedReport& Frm_DataModule_Rapor::prepareReport() {
    prepared_ = {};
    prepared_ = engine().prepare();
    return prepared_;
}

// The preview lays the report out while it shows; the first slice runs before it opens, so
// a fault of the template stops the command before any window, and the first page is there
// when the window is.
void Frm_DataModule_Rapor::showReport(QWidget* parent) {
    prepared_ = {};
    if (previewHook_) {
        previewHook_(prepareReport());
        prepared_ = {};
        return;
    }
    std::unique_ptr<ReportRun> run = engine().start();
    run->layOut(kFirstSlice);
    {
        ReportPreview preview(std::move(run), parent);
        if (!settingsFolder_.isEmpty()) preview.setSettingsFolder(settingsFolder_);
        preview.exec();
        if (!preview.failure().isEmpty()) throw TemplateError(preview.failure());
    }
    releaseFreedMemory();
}

bool Frm_DataModule_Rapor::print(QWidget* parent) {
    const bool printed = printReport(prepareReport(), parent);
    prepared_ = {};
    releaseFreedMemory();
    return printed;
}

void Frm_DataModule_Rapor::design(QWidget* parent) {
    DesignerData data;
    for (const ReportDataset* d : {&Fr_Rapor, &Fr_Rapor_Ust, &Fr_Rapor_Alt, &Fr_Firma})
        data.datasets.push_back({d->name(), d->source()});
    data.variables = variableNames();
    // The preview shows the design as it stands, unsaved changes included.
    data.preview = [this](const ReportTemplate& shown, QWidget* over) {
        ReportTemplate loaded = std::exchange(template_, shown);
        const auto restore = qScopeGuard([&] { template_ = std::move(loaded); });
        showReport(over);
    };
    ReportDesigner designer(templateRead_ ? template_ : newReportTemplate(template_.name),
                            templateFile_, std::move(data), parent);
    designer.exec();
    if (!designer.savedTemplate()) return;
    template_ = *designer.savedTemplate();
    templateFile_ = designer.document().path();
    templateRead_ = true;
}

}  // namespace ortelan::reports
