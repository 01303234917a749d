#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class QWidget;

namespace ortelan::db {
class Dataset;
class RowSource;
class Transaction;
}  // namespace ortelan::db

namespace ortelan::reports {

class Frm_DataModule_Rapor;

// What a screen needs to print: the report module, the active company's row (for
// Fr_Firma) and the Rapor folder its templates are read from.
struct ReportAccess {
    Frm_DataModule_Rapor* module = nullptr;
    db::RowSource* company = nullptr;
    QString templateFolder;
    QString templatePath(const QString& fileName) const { return templateFolder + u'/' + fileName; }
};

using Params = QList<std::pair<QString, QVariant>>;

// Whose key a report is printed for: none (all accounts), one account, one group, one invoice.
enum class ReportKey { None, Account, Group, Invoice };

// The template a report command prints and the key it needs.
struct ReportInfo {
    QString templateFile;
    ReportKey key = ReportKey::None;
};

// A column of a dataset's current row; none when it is closed or has no rows.
QVariant currentValue(const db::Dataset& dataset, const QString& column);

// Answers "Grup_Adi" with the name of account group `id` while it lives, so that a group's
// list says which group it prints; nothing when `id` is no group.
class PrintedGroup {
  public:
    PrintedGroup(const ReportAccess& access, db::Transaction& transaction, const QVariant& id);
    ~PrintedGroup();
    PrintedGroup(const PrintedGroup&) = delete;
    PrintedGroup& operator=(const PrintedGroup&) = delete;

  private:
    Frm_DataModule_Rapor* module_;
};

// Closes a report dataset, replaces its statement, binds the values and opens it.
void fillReportDataset(db::Dataset& dataset, const QString& sql, const Params& params = {});

// Attaches the given sources (null ones keep their last attachment) and the company row,
// loads the template from the Rapor folder and previews it. A source is a dataset or an
// in-memory table such as the ledger's report buffer. A template file that is not there
// is said ("Rapor dosyası bulunamadı: ...") and nothing is shown.
void previewReport(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt);
// The same, printed through the print dialog instead; false when nothing was printed.
bool sendToPrinter(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                   db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt);

// Attaches the sources as previewReport does and opens the template of the Rapor folder in
// the designer: a missing file is a new report to be saved under that name; one that cannot
// be read is said, and the designer opens on a new report (saving keeps the old file
// beside it as ".bak").
void designReport(const ReportAccess& access, QWidget* parent, const QString& templateFile,
                  db::RowSource* rapor, db::RowSource* ust, db::RowSource* alt);
// The same for a template file anywhere, over whatever was attached last.
void designTemplate(const ReportAccess& access, QWidget* parent, const QString& path);

}  // namespace ortelan::reports
