#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

#include "PreparedReport.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"
#include "db/Dataset.h"

class QWidget;

namespace ortelan::reports {

// A name templates read rows through. It keeps the source a screen attached last, until
// another is attached; attaching neither opens nor closes anything.
class ReportDataset {
  public:
    explicit ReportDataset(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    void attach(db::RowSource* source);
    db::RowSource* source() const { return owner_ ? source_ : nullptr; }

  private:
    QString name_;
    db::RowSource* source_ = nullptr;
    QPointer<QObject> owner_;  // the source's QObject: a destroyed source reads as none
};

// The one report engine of the program: the four report datasets, the loaded template,
// the pages prepared last and the variables the program answers. Screens attach their
// data, load a template from the Rapor folder and ask for a preview or a print.
class Frm_DataModule_Rapor : public QObject {
    Q_OBJECT
  public:
    explicit Frm_DataModule_Rapor(QObject* parent = nullptr);
    ~Frm_DataModule_Rapor() override;

    ReportDataset Fr_Rapor{QStringLiteral("Fr_Rapor")};
    ReportDataset Fr_Rapor_Ust{QStringLiteral("Fr_Rapor_Ust")};
    ReportDataset Fr_Rapor_Alt{QStringLiteral("Fr_Rapor_Alt")};
    ReportDataset Fr_Firma{QStringLiteral("Fr_Firma")};

    // The invoice header whose GENEL_TOPLAM "Fatura_Yazi" spells out.
    void setInvoiceHeader(db::Dataset* header) { invoiceHeader_ = header; }
    db::Dataset* invoiceHeader() const { return invoiceHeader_; }
    // A filter window sets its dates while it is shown and clears them (empty function)
    // when it closes; the period filter is asked first.
    using FilterDates = std::function<QVariant(int row)>;  // row 0 start, 1 end
    void setPeriodFilter(FilterDates dates) { periodFilter_ = std::move(dates); }
    void setDetailFilter(FilterDates dates) { detailFilter_ = std::move(dates); }

    // The caption of the command that prints ("Bakiye Listesi Borçlular (Tümü)"), answered
    // as "Rapor_Adi" so that one template can title the forms it serves; the command clears
    // it when it is done.
    void setReportName(QString caption) { reportName_ = std::move(caption); }
    // The account group a group's report prints, answered as "Grup_Adi".
    void setGroupName(QString name) { groupName_ = std::move(name); }

    // "Fatura_Yazi", "Baslangic_Tarihi", "Bitis_Tarihi", "Rapor_Adi", "Grup_Adi" in any case;
    // anything else, or a value no command or filter gives, has no value (invalid QVariant).
    QVariant variable(const QString& name) const;
    static QStringList variableNames();

    // The Ayarlar folder the preview keeps its e-mail settings in.
    void setSettingsFolder(QString folder) { settingsFolder_ = std::move(folder); }

    // The Rapor folder beside the program, and a template file in it.
    static QString templateFolder();
    static QString templatePath(const QString& fileName);

    // False when the file is missing: the report is then empty, and that is no error.
    // Throws TemplateError for a file that is not a template (the report is empty then too).
    bool loadTemplate(const QString& path);
    const ReportTemplate& loadedTemplate() const { return template_; }
    const QString& templateFile() const { return templateFile_; }

    // Clears the pages prepared last and lays the loaded template out over the data.
    const PreparedReport& prepareReport();
    const PreparedReport& prepared() const { return prepared_; }

    // Shows the preview modally, which lays the report out as it shows; returns when it is
    // closed, and the pages go with it. With a preview hook set, the report is prepared
    // whole and given to the hook instead, and no window opens (tests, and the command
    // line, which writes it to a file). Throws TemplateError when an expression ran away.
    void showReport(QWidget* parent = nullptr);
    using PreviewHook = std::function<void(const PreparedReport&)>;
    void setPreviewHook(PreviewHook hook) { previewHook_ = std::move(hook); }
    // Prepares and prints through the print dialog; false when the user cancelled. The
    // pages are let go afterwards.
    bool print(QWidget* parent = nullptr);

    // Opens the designer modally on the loaded template (a new report when no file gave
    // one), over the attached data; saving writes the template file, and what was saved
    // stays loaded.
    void design(QWidget* parent = nullptr);

  private:
    ReportEngine engine() const;

    ReportTemplate template_;
    QString templateFile_;
    bool templateRead_ = false;  // template_ came from templateFile_
    PreparedReport prepared_;
    QPointer<db::Dataset> invoiceHeader_;
    FilterDates periodFilter_, detailFilter_;
    QString reportName_;
    QString groupName_;
    PreviewHook previewHook_;
    QString settingsFolder_;
};

}  // namespace ortelan::reports
