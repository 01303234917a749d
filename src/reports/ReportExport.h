#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "PreparedReport.h"

namespace ortelan::reports {

// A file that could not be written; the message is for the user.
class ExportError : public std::runtime_error {
  public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

enum class ExportFormat { Pdf, Html, Xlsx, ExcelXml, Rtf, Png, Jpeg, Bmp, Tiff, Text, Csv };

struct ExportFormatInfo {
    ExportFormat format;
    QString caption;  // the preview's menu text
    QString suffix;
};
const std::vector<ExportFormatInfo>& exportFormats();
// The format a file name's extension asks for ("pdf", "xlsx", "csv", ..., any letter case).
std::optional<ExportFormat> exportFormatOf(const QString& path);

// Told after each page the slower exports write.
using ExportProgress = std::function<void(int pagesDone, int pages)>;

// Writes prepared pages in one format, replacing an existing file without asking. PNG, JPEG
// and BMP pictures are one file a page: "name.png" for a single page, "name_1.png",
// "name_2.png" ... otherwise; a TIFF file holds every page, as a scanned or faxed document
// does. Returns the files written; throws ExportError, and then every file that was there
// before is left as it was and no part of a new one remains.
QStringList exportReport(const PreparedReport& report, ExportFormat format, const QString& path,
                         const ExportProgress& progress = {});

void exportPdf(const PreparedReport& report, const QString& path,
               const ExportProgress& progress = {});
// The PDF file's bytes, for sending without a file.
QByteArray pdfBytes(const PreparedReport& report, const ExportProgress& progress = {});
QStringList exportImages(const PreparedReport& report, const QString& path, const char* format,
                         double dpi = 150, const ExportProgress& progress = {});
void exportTiff(const PreparedReport& report, const QString& path, double dpi = 150,
                const ExportProgress& progress = {});
void exportHtml(const PreparedReport& report, const QString& path);
// A word processor's document: each page a section of its paper, the texts in table rows
// where they stood, fonts, colours, frames and pictures kept.
void exportRtf(const PreparedReport& report, const QString& path,
               const ExportProgress& progress = {});
// The spreadsheet XML of 2003 (one worksheet, typed numbers and dates), as exportXlsx.
void exportExcelXml(const PreparedReport& report, const QString& path,
                    const ExportProgress& progress = {});
void exportText(const PreparedReport& report, const QString& path);
void exportCsv(const PreparedReport& report, const QString& path);
void exportXlsx(const PreparedReport& report, const QString& path);

// The report's body (page headers and footers left out) as rows of cells, one row for each
// line of each printed band, cells by the columns the texts' left edges make. What the
// spreadsheet and CSV exports are built from.
struct TableCell {
    int column = 0;
    int page = 0, item = 0;  // report.pages[page].item(item)
};
struct ReportTable {
    std::vector<double> columns;  // left edges, mm
    std::vector<std::vector<TableCell>> rows;
    std::vector<int> pageOfRow;
};
ReportTable reportTable(const PreparedReport& report);

}  // namespace ortelan::reports
