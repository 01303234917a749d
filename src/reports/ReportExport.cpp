/*
 * Turns a prepared report into PDF, image, TIFF, HTML, RTF, plain-text, CSV and spreadsheet files,
 * all routed through exportReport by the chosen ExportFormat. PDF and raster output paint each
 * prepared page. HTML and plain text place each primitive by its millimetre rectangle. CSV, XLSX
 * and Excel XML first fold the texts into a grid through reportTable, then write one cell per row
 * and column. Every writer ends in Target or writeFile, so a file is replaced only once its full
 * content has been produced. The TIFF and XLSX libraries write into a temporary folder, and that
 * file is then copied over.
 */
#include "ReportExport.h"

#include <tiffio.h>
#include <xlsxwriter.h>

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "PageRenderer.h"
#include "RtfDocument.h"
#include "ui/ValueFormat.h"

namespace ortelan::reports {

namespace {

// PDF device resolution; paintPage gets kPdfDpi / 25.4, about 23.62 device units per millimetre of
// page.
constexpr double kPdfDpi = 600;

// Builds the error text for a path, adding the reason in parentheses only when one is given.
QString cannotWrite(const QString& path, const QString& why = {}) {
    return why.isEmpty() ? QStringLiteral("Dosya yazılamadı: %1").arg(path)
                         : QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, why);
}

// Every export goes through a save file: until commit() the old file stands untouched, and a
// write that fails (a full disk) leaves neither a cut file nor a stray temporary one. A
// device or folder of that name is refused, so nothing but a file is ever replaced.
class Target {
  public:
    // Throws ExportError before anything is written if the path names an existing non-file, or if
    // the save file cannot be opened for writing.
    explicit Target(const QString& path) : path_(path), file_(path) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            throw ExportError(cannotWrite(path, QStringLiteral("bir dosya değil")));
        if (!file_.open(QIODevice::WriteOnly))
            throw ExportError(cannotWrite(path, file_.errorString()));
    }
    // The open save file; anything written here stays invisible at `path` until commit() succeeds.
    QSaveFile& device() { return file_; }
    // Turns a failed commit into ExportError. The save file records a short write, so a full disk
    // shows up here.
    void commit() {
        if (!file_.commit()) throw ExportError(cannotWrite(path_, file_.errorString()));
    }

  private:
    QString path_;
    QSaveFile file_;
};

// Writes a whole in-memory buffer through a Target. The write's own return is not checked; a
// failure surfaces from commit().
void writeFile(const QString& path, const QByteArray& bytes) {
    Target target(path);
    target.device().write(bytes);
    target.commit();
}

// Reads a cell value as a calendar date. Values that are neither a date nor a date-time give an
// invalid QDate, and callers then fall through to plain text.
QDate asDate(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime utc = v.toDateTime().toUTC();
        // A date-time at exactly midnight UTC is taken as its UTC date; any other date-time keeps
        // its own local date.
        return utc.time() == QTime(0, 0) ? utc.date() : v.toDateTime().date();
    }
    return {};
}

// Decimals as printed: "1.234,50" has two.
int printedDecimals(const QString& text) {
    // Counts the characters after the last comma. "1.234,50" has its comma at index 5 of 8, giving
    // 2; text with no comma gives 0.
    const qsizetype comma = text.lastIndexOf(u',');
    return comma < 0 ? 0 : int(text.size() - comma - 1);
}

// A spreadsheet's format for a number as it was printed: its decimals, and thousands
// grouping when it printed with them (or as money, with two decimals).
QString numberFormatOf(const Primitive& p) {
    // "1.234,50" gives "#,##0.00", "12,5" gives "0.0", "12,50" gives "#,##0.00" (two decimals read
    // as money), and "7" gives "0".
    const int decimals = printedDecimals(p.text);
    QString format =
        p.text.contains(u'.') || decimals == 2 ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0) format += u'.' + QString(decimals, u'0');
    return format;
}

// Only text and rich-text items with non-empty text count, both for text-export rows and for table
// cells.
bool hasWords(const Primitive& p) {
    return (p.kind == ObjectKind::Text || p.kind == ObjectKind::RichText) && !p.text.isEmpty();
}

// Where a text's first line stands: a rich text's paragraphs start at its top.
double firstLineY(const Primitive& p) {
    // Rich text is taken 2 mm below its top, a single text at its vertical centre, and anything
    // else at its top edge.
    return p.kind == ObjectKind::RichText ? p.rect.top() + 2
           : p.kind == ObjectKind::Text   ? p.rect.center().y()
                                          : p.rect.top();
}

// Paragraphs broken between words into lines of at most `width` characters.
QStringList wrapWords(const QString& text, int width) {
    // Each '\n' starts a new paragraph, and an empty paragraph still yields one empty line.
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        // Runs of spaces collapse. A word longer than `width` is never split and stands alone on
        // an over-long line. Example: "aa bb cc" at width 5 gives "aa bb" and "cc".
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width)
                lines << std::exchange(line, {});
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
    }
    return lines;
}

// Escapes markup characters and turns each newline into <br>, so multi-line texts keep their
// breaks.
QString htmlEscape(const QString& s) {
    return s.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// A CSS length with two decimals: 12.5 becomes "12.50mm".
QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

// No valid fill gives no style at all. A single colour gives a plain background. A second colour
// gives a linear gradient to the right when horizontal, or downward otherwise.
QString cssFill(const Primitive& p) {
    if (!p.fill.isValid()) return {};
    if (!p.fillTo.isValid()) return QStringLiteral("background:%1;").arg(p.fill.name());
    return QStringLiteral("background:linear-gradient(to %1,%2,%3);")
        .arg(p.gradient == Qt::Horizontal ? u"right" : u"bottom", p.fill.name(), p.fillTo.name());
}

// An SVG fill: a colour, a gradient defined in `defs`, or none.
QString svgFill(const Primitive& p, QString& defs, int& gradients) {
    // Each gradient gets a fresh id from the counter, so the caller must pass one counter for the
    // whole document to keep ids unique across pages.
    if (!p.fill.isValid()) return QStringLiteral("none");
    if (!p.fillTo.isValid()) return p.fill.name();
    // A horizontal gradient runs along x (x2=1, y2=0); any other runs down (x2=0, y2=1).
    const QString id = QStringLiteral("g%1").arg(++gradients);
    defs += QStringLiteral(
                "<linearGradient id=\"%1\" x2=\"%2\" y2=\"%3\"><stop offset=\"0\" "
                "stop-color=\"%4\"/><stop offset=\"1\" stop-color=\"%5\"/></linearGradient>\n")
                .arg(id, p.gradient == Qt::Horizontal ? u"1" : u"0",
                     p.gradient == Qt::Horizontal ? u"0" : u"1", p.fill.name(), p.fillTo.name());
    return QStringLiteral("url(#%1)").arg(id);
}

// Centres the text on the box. The font size goes from points to millimetres, the SVG user unit
// here: 10 pt becomes about 3.53.
QString svgText(const QRectF& box, const QFont& font, const QString& text) {
    return QStringLiteral(
               "<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" "
               "text-anchor=\"middle\" dominant-baseline=\"middle\">%5</text>\n")
        .arg(box.center().x())
        .arg(box.center().y())
        .arg(font.family().toHtmlEscaped())
        .arg(font.pointSizeF() * 25.4 / 72)
        .arg(text.toHtmlEscaped());
}

// Every bar gets the same fill.
QString svgChart(const Primitive& p, const QString& fill) {
    const ChartLayout chart = chartLayout(p);
    QString svg;
    // Bar i takes its label and value text from p.chart[i], so the layout's bars must line up one
    // to one with p.chart.
    for (size_t i = 0; i < chart.bars.size(); ++i) {
        const QRectF& bar = chart.bars[i].rect;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                   .arg(bar.x())
                   .arg(bar.y())
                   .arg(bar.width())
                   .arg(bar.height())
                   .arg(fill);
        svg += svgText(chart.bars[i].labelBox, chart.font, p.chart[i].label);
        svg += svgText(chart.bars[i].valueBox, chart.font, p.chart[i].valueText);
    }
    // The axis is drawn with the item's border colour and width.
    svg += QStringLiteral(
               "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
               "stroke-width=\"%6\"/>\n")
               .arg(chart.axis.x1())
               .arg(chart.axis.y1())
               .arg(chart.axis.x2())
               .arg(chart.axis.y2())
               .arg(p.borderColor.name())
               .arg(p.borderWidth);
    // The chart's own text is drawn as a title only when the layout gives it a non-empty box.
    if (!chart.titleBox.isEmpty()) svg += svgText(chart.titleBox, p.font, p.text);
    return svg;
}

}  // namespace

// Built once on first use. The order here is the order of formats offered, and exportFormatOf
// relies on each suffix appearing once.
const std::vector<ExportFormatInfo>& exportFormats() {
    static const std::vector<ExportFormatInfo> formats{
        {ExportFormat::Pdf, QStringLiteral("PDF Dosyası"), QStringLiteral("pdf")},
        {ExportFormat::Html, QStringLiteral("HTML Dosyası"), QStringLiteral("html")},
        {ExportFormat::Xlsx, QStringLiteral("Excel Çalışma Kitabı"), QStringLiteral("xlsx")},
        {ExportFormat::ExcelXml, QStringLiteral("Excel XML Tablosu"), QStringLiteral("xml")},
        {ExportFormat::Rtf, QStringLiteral("RTF Belgesi"), QStringLiteral("rtf")},
        {ExportFormat::Png, QStringLiteral("PNG Resmi"), QStringLiteral("png")},
        {ExportFormat::Jpeg, QStringLiteral("JPEG Resmi"), QStringLiteral("jpg")},
        {ExportFormat::Bmp, QStringLiteral("BMP Resmi"), QStringLiteral("bmp")},
        {ExportFormat::Tiff, QStringLiteral("TIFF Resmi"), QStringLiteral("tif")},
        {ExportFormat::Text, QStringLiteral("Düz Metin"), QStringLiteral("txt")},
        {ExportFormat::Csv, QStringLiteral("CSV Dosyası (;)"), QStringLiteral("csv")},
    };
    return formats;
}

// Matching ignores case. A path with no suffix or an unknown one gives nullopt.
std::optional<ExportFormat> exportFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const ExportFormatInfo& f : exportFormats())
        if (f.suffix == suffix) return f.format;
    // Alternate spellings accepted on input; the list above names only the primary suffix.
    if (suffix == u"htm") return ExportFormat::Html;
    if (suffix == u"jpeg") return ExportFormat::Jpeg;
    if (suffix == u"tiff") return ExportFormat::Tiff;
    return std::nullopt;
}

// Image formats may write one file per page and return those names. Every other format writes
// exactly `path` and returns it alone.
QStringList exportReport(const PreparedReport& report, ExportFormat format, const QString& path,
                         const ExportProgress& progress) {
    switch (format) {
        case ExportFormat::Pdf:
            exportPdf(report, path, progress);
            break;
        case ExportFormat::Html:
            exportHtml(report, path);
            break;
        case ExportFormat::Xlsx:
            exportXlsx(report, path);
            break;
        case ExportFormat::ExcelXml:
            exportExcelXml(report, path, progress);
            break;
        case ExportFormat::Rtf:
            exportRtf(report, path, progress);
            break;
        // All raster formats render at 150 dpi.
        case ExportFormat::Png:
            return exportImages(report, path, "PNG", 150, progress);
        case ExportFormat::Jpeg:
            return exportImages(report, path, "JPEG", 150, progress);
        case ExportFormat::Bmp:
            return exportImages(report, path, "BMP", 150, progress);
        case ExportFormat::Tiff:
            exportTiff(report, path, 150, progress);
            break;
        case ExportFormat::Text:
            exportText(report, path);
            break;
        case ExportFormat::Csv:
            exportCsv(report, path);
            break;
    }
    return {path};
}

// ---------------------------------------------------------------------- PDF
namespace {

// False when the painter could not write to the device.
bool writePdf(const PreparedReport& report, QIODevice& device, const ExportProgress& progress) {
    // The writer paints straight into the given device; nothing is finished until painter.end().
    QPdfWriter writer(&device);
    writer.setResolution(int(kPdfDpi));
    writer.setTitle(report.name);
    writer.setCreator(QStringLiteral("Dravik Ortelan"));
    // A wider-than-tall page is stated as a portrait size turned to landscape: 297 x 210 mm
    // becomes a 210 x 297 size with Landscape orientation. Margins are zero, so the page is
    // painted edge to edge.
    auto layoutOf = [](const PreparedPage& page) {
        const QSizeF s = page.size;
        const bool landscape = s.width() > s.height();
        const QPageSize size(landscape ? s.transposed() : s, QPageSize::Millimeter);
        return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF());
    };
    // A report with no pages still gives a one-page PDF from a default page.
    const std::vector<PreparedPage> blank{PreparedPage{}};
    const std::vector<PreparedPage>& pages = report.pages.empty() ? blank : report.pages;
    writer.setPageLayout(layoutOf(pages.front()));
    QPainter painter;
    // The first page's layout must be set before begin(); later pages set theirs before newPage().
    if (!painter.begin(&writer)) return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        // The layout is changed before newPage() so that the new page already takes its own size
        // and orientation.
        if (i > 0) {
            writer.setPageLayout(layoutOf(pages[i]));
            writer.newPage();
        }
        // Page coordinates are in millimetres; the scale maps them to the 600 dpi device.
        paintPage(painter, pages[i], kPdfDpi / 25.4);
        if (progress) progress(int(i + 1), int(pages.size()));
    }
    // end() flushes the document; its result reports whether the device accepted everything.
    return painter.end();
}

}  // namespace

// On any failure the exception leaves the Target uncommitted, so an existing file at `path` is
// kept.
void exportPdf(const PreparedReport& report, const QString& path, const ExportProgress& progress) {
    Target target(path);
    if (!writePdf(report, target.device(), progress)) throw ExportError(cannotWrite(path));
    target.commit();
}

// Renders into memory for callers that need the PDF bytes without a file; the bytes are returned
// as they stand.
QByteArray pdfBytes(const PreparedReport& report, const ExportProgress& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePdf(report, buffer, progress);
    return bytes;
}

// ---------------------------------------------------------------------- images
QStringList exportImages(const PreparedReport& report, const QString& path, const char* format,
                         double dpi, const ExportProgress& progress) {
    // A report with no pages writes nothing and returns an empty list.
    QStringList files;
    const QFileInfo info(path);
    const int count = int(report.pages.size());
    // Every page is written before any file is replaced: a failure leaves the old pages.
    std::vector<std::unique_ptr<Target>> targets;
    for (int i = 0; i < count; ++i) {
        // One page keeps the given name. Several pages get "_n" before the suffix, numbered from
        // 1: "rapor.png" with three pages gives rapor_1.png to rapor_3.png in the same folder.
        const QString file = count == 1 ? path
                                        : info.dir().filePath(QStringLiteral("%1_%2.%3")
                                                                  .arg(info.completeBaseName())
                                                                  .arg(i + 1)
                                                                  .arg(info.suffix()));
        // Each Target stays open until the loop ends; if a throw happens, the uncommitted targets
        // are discarded with the vector.
        targets.push_back(std::make_unique<Target>(file));
        QImageWriter writer(&targets.back()->device(), format);
        if (!writer.write(renderPage(report.pages[size_t(i)], dpi)))
            throw ExportError(cannotWrite(file, writer.errorString()));
        files << file;
        if (progress) progress(i + 1, count);
    }
    // Commits only after every page encoded. A commit that fails midway can still leave earlier
    // pages already replaced.
    for (auto& target : targets) target->commit();
    return files;
}

// ---------------------------------------------------------------------- TIFF
// Every page in one file, each a directory of its own, deflated.
void exportTiff(const PreparedReport& report, const QString& path, double dpi,
                const ExportProgress& progress) {
    // The temporary folder and the built file in it are removed when `scratch` goes out of scope.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) throw ExportError(cannotWrite(path, scratch.errorString()));
    const QString built = scratch.filePath(QStringLiteral("rapor.tif"));
    // libtiff needs a real file name, so the multi-page file is built in the scratch folder.
    TIFF* tiff = TIFFOpen(QFile::encodeName(built).constData(), "w");
    if (!tiff) throw ExportError(cannotWrite(path));
    // As with PDF, an empty report becomes one blank page.
    const std::vector<PreparedPage> blank{PreparedPage{}};
    const std::vector<PreparedPage>& pages = report.pages.empty() ? blank : report.pages;
    const int count = int(pages.size());
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        // RGB888 matches the tags below: three 8-bit samples per pixel, interleaved, which is how
        // each scanline is laid out.
        const QImage page =
            renderPage(pages[size_t(i)], dpi).convertToFormat(QImage::Format_RGB888);
        // Tags are set anew for each page because TIFFWriteDirectory closes the current directory
        // and starts an empty one.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The page number is zero-based and paired with the total page count.
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(count));
        TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Dravik Ortelan");
        // Writing stops at the first failed scanline; `written` also ends the page loop.
        for (int y = 0; y < page.height() && written; ++y)
            written = TIFFWriteScanline(tiff, const_cast<uchar*>(page.constScanLine(y)),
                                        uint32_t(y), 0) == 1;
        // Closing the directory is what completes the page; a failure here also stops further
        // pages.
        written = written && TIFFWriteDirectory(tiff) == 1;
        if (progress) progress(i + 1, count);
    }
    // The handle is closed whether or not writing succeeded, before any error is thrown.
    TIFFClose(tiff);
    if (!written) throw ExportError(cannotWrite(path));
    QFile file(built);
    if (!file.open(QIODevice::ReadOnly)) throw ExportError(cannotWrite(path, file.errorString()));
    // The finished file is read back whole and placed at `path` through a save file, so a failure
    // leaves the old file untouched.
    writeFile(path, file.readAll());
}

// ---------------------------------------------------------------------- HTML
void exportHtml(const PreparedReport& report, const QString& path) {
    // Each page becomes a fixed-size div in millimetres. Texts and images are absolutely placed
    // HTML elements, and vector shapes go into one SVG per page.
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta "
                "charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                "body { background: #d8d8d8; margin: 0; }\n"
                ".page { position: relative; background: #fff; margin: 6mm auto; box-shadow: 0 0 "
                "2mm #888; overflow: hidden; }\n"
                ".t { position: absolute; display: flex; overflow: hidden; white-space: pre; "
                "box-sizing: border-box; "
                "padding: 0 0.6mm; }\n"
                ".w { white-space: pre-wrap; }\n"
                "svg { position: absolute; left: 0; top: 0; }\n"
                "@media print { body { background: none; } .page { margin: 0; box-shadow: none; "
                "page-break-after: always; } }\n"
                "</style>\n</head>\n<body>\n")
                .arg(htmlEscape(report.name));
    // Gradient ids live in one HTML document, so the counter runs across all pages.
    int gradients = 0;  // the document's gradient fills, each named once
    for (const PreparedPage& page : report.pages) {
        // Page width and height are emitted as CSS millimetres.
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(mm(page.size.width()), mm(page.size.height()));
        // `shapes` collects the page's SVG elements and `defs` its gradient definitions; both are
        // emitted after the page's items.
        QString shapes, defs;
        for (const Primitive& p : page.items()) {
            const QRectF& r = p.rect;
            const QString stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"")
                                       .arg(p.borderColor.name())
                                       .arg(p.borderWidth);
            // Single texts use the .t flex box: vertical alignment goes to align-items and
            // horizontal alignment to justify-content.
            if (p.kind == ObjectKind::Text) {
                const Qt::Alignment a = p.align;
                QString style =
                    QStringLiteral(
                        "left:%1;top:%2;width:%3;height:%4;font-family:'%5';font-size:%6pt;color:%"
                        "7;")
                        .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()), p.font.family())
                        .arg(p.font.pointSizeF())
                        .arg(p.color.name());
                if (p.font.bold()) style += QStringLiteral("font-weight:bold;");
                if (p.font.italic()) style += QStringLiteral("font-style:italic;");
                style += cssFill(p);
                // AlignTop wins over AlignBottom; neither flag centres vertically.
                style += QStringLiteral("align-items:%1;")
                             .arg(a & Qt::AlignTop      ? u"flex-start"
                                  : a & Qt::AlignBottom ? u"flex-end"
                                                        : u"center");
                // AlignRight wins over AlignHCenter; neither flag gives left.
                style += QStringLiteral("justify-content:%1;text-align:%2;")
                             .arg(a & Qt::AlignRight     ? u"flex-end"
                                  : a & Qt::AlignHCenter ? u"center"
                                                         : u"flex-start",
                                  a & Qt::AlignRight     ? u"right"
                                  : a & Qt::AlignHCenter ? u"center"
                                                         : u"left");
                // Each border side is emitted only when its flag is set, with its width converted
                // to millimetres.
                const char* sides[] = {"left", "top", "right", "bottom"};
                const int bits[] = {BorderLeft, BorderTop, BorderRight, BorderBottom};
                for (int s = 0; s < 4; ++s)
                    if (p.borders & bits[s])
                        style += QStringLiteral("border-%1:%2 solid %3;")
                                     .arg(QString::fromLatin1(sides[s]), mm(p.borderWidth),
                                          p.borderColor.name());
                // Wrapping texts add class w (pre-wrap); the others keep white-space: pre and
                // never break lines.
                html +=
                    QStringLiteral("<div class=\"t%1\" style=\"%2\"><span>%3</span></div>\n")
                        .arg(p.wrap ? QStringLiteral(" w") : QString(), style, htmlEscape(p.text));
            } else if (p.kind == ObjectKind::RichText) {
                // Rich text is a block element, and its markup is inserted as it stands, without
                // escaping.
                html +=
                    QStringLiteral(
                        "<div class=\"t w\" style=\"left:%1;top:%2;width:%3;height:%4;"
                        "display:block;font-family:'%5';font-size:%6pt;color:%7;%8\">%9</div>\n")
                        .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()), p.font.family())
                        .arg(p.font.pointSizeF())
                        .arg(p.color.name(), cssFill(p), p.markup);
            } else if (p.kind == ObjectKind::Chart) {
                // The chart's fill is resolved first, so a gradient lands in this page's defs
                // before the bars refer to it.
                shapes += svgChart(p, svgFill(p, defs, gradients));
            } else if (p.kind == ObjectKind::Line) {
                // A line runs from the rectangle's top-left corner to its bottom-right corner; a
                // horizontal line has zero height.
                shapes += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n")
                              .arg(r.left())
                              .arg(r.top())
                              .arg(r.right())
                              .arg(r.bottom())
                              .arg(stroke);
            } else if (p.kind == ObjectKind::Rect || p.kind == ObjectKind::CheckBox) {
                // Plain rectangles get a stroke only when some border flag is set; check boxes are
                // always outlined.
                shapes +=
                    QStringLiteral(
                        "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\" "
                        "%7/>\n")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(p.radius)
                        .arg(svgFill(p, defs, gradients),
                             p.borders || p.kind == ObjectKind::CheckBox ? stroke : QString());
                // The tick sits 0.3 mm in from the left and 0.5 mm above the bottom, sized to the
                // box's height.
                if (p.kind == ObjectKind::CheckBox && p.checked)
                    shapes += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\">✓</text>\n")
                                  .arg(r.x() + 0.3)
                                  .arg(r.bottom() - 0.5)
                                  .arg(r.height());
            } else if (p.kind == ObjectKind::Ellipse) {
                // Ellipses are always stroked, with the border colour and width.
                shapes += QStringLiteral(
                              "<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\" %6/>\n")
                              .arg(r.center().x())
                              .arg(r.center().y())
                              .arg(r.width() / 2)
                              .arg(r.height() / 2)
                              .arg(svgFill(p, defs, gradients), stroke);
            } else if (p.kind == ObjectKind::Barcode) {
                // Barcode bars are written without a fill attribute, so SVG's default black fill
                // applies.
                for (const QRectF& b : p.bars)
                    shapes +=
                        QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>\n")
                            .arg(b.x())
                            .arg(b.y())
                            .arg(b.width())
                            .arg(b.height());
            } else if (p.kind == ObjectKind::Image && !p.image.isNull()) {
                // Images are embedded as base64 PNG data URIs; null images produce nothing.
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                p.image.save(&buffer, "PNG");
                html +=
                    QStringLiteral(
                        "<img "
                        "style=\"position:absolute;left:%1;top:%2;width:%3;height:%4;object-fit:"
                        "contain;object-position:left top\" src=\"data:image/png;base64,%5\">\n")
                        .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()),
                             QString::fromLatin1(png.toBase64()));
            }
        }
        // The viewBox uses the page's millimetre numbers while width and height are CSS
        // millimetres, so one SVG unit equals one millimetre.
        if (!shapes.isEmpty())
            html +=
                QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                    .arg(mm(page.size.width()), mm(page.size.height()))
                    .arg(page.size.width())
                    .arg(page.size.height())
                    .arg(defs.isEmpty() ? shapes
                                        : QStringLiteral("<defs>%1</defs>\n%2").arg(defs, shapes));
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    writeFile(path, html.toUtf8());
}

// ---------------------------------------------------------------------- RTF
void exportRtf(const PreparedReport& report, const QString& path, const ExportProgress& progress) {
    // The RTF bytes come whole from rtfDocument, which also reports progress; only the file write
    // happens here.
    writeFile(path, rtfDocument(report, progress));
}

// ---------------------------------------------------------------------- text
void exportText(const PreparedReport& report, const QString& path) {
    // Each text is placed on a character grid: column = millimetres / 1.6 and line number derived
    // from 4.2 mm steps.
    constexpr double charWidth = 1.6, lineHeight = 4.2;  // mm: about 16 characters an inch, 6 lines
    QString out;
    for (size_t n = 0; n < report.pages.size(); ++n) {
        const PreparedPage& page = report.pages[n];
        const std::vector<Primitive> items = page.items();
        // Lines come from the rows the texts stand in, not from a fixed pitch: rows of 5 mm
        // follow one another, a wider gap leaves blank lines.
        std::vector<double> rows;
        // Rows come from the first line of every text and from every horizontal line (height under
        // 0.01 mm).
        for (const Primitive& p : items)
            if (hasWords(p) || (p.kind == ObjectKind::Line && std::abs(p.rect.height()) < 0.01))
                rows.push_back(firstLineY(p));
        // Rows are sorted top to bottom so each one is measured against the line grouping above
        // it.
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<double, int>> lineOf;  // a row's top and its line
        for (double y : rows) {
            // A row within 1.5 mm of the top that opened the current line joins it: 11.4 joins a
            // line opened at 10, but 12.0 does not.
            if (!lineOf.empty() && y - lineOf.back().first < 1.5) continue;
            // The first line comes from its absolute height. Each later line comes from the gap to
            // the previous line's top, and always moves down at least one.
            const int line =
                lineOf.empty()
                    ? int(std::lround(y / lineHeight))
                    : lineOf.back().second +
                          std::max(1, int(std::lround((y - lineOf.back().first) / lineHeight)));
            lineOf.emplace_back(y, line);
        }
        auto lineAt = [&](double y) {
            int line = 0;
            for (const auto& [top, l] : lineOf)
                if (top <= y + 0.75) line = l;
            return line;
        };
        // An A4 width of 210 mm gives 131 + 1 = 132 columns.
        const int cols = int(page.size.width() / charWidth) + 1;
        // Eight spare lines below the last row give multi-line texts room; anything past them is
        // dropped by put.
        std::vector<QString> grid(size_t(lineOf.empty() ? 1 : lineOf.back().second + 8),
                                  QString(cols, u' '));
        // Clips silently to the grid. Later items overwrite earlier characters in the same cells.
        auto put = [&](int line, int col, const QString& text) {
            if (line < 0 || line >= int(grid.size())) return;
            for (int i = 0; i < text.size(); ++i)
                if (col + i >= 0 && col + i < cols) grid[size_t(line)][col + i] = text[i];
        };
        for (const Primitive& p : items) {
            // A horizontal line fills columns from ceil(left / 1.6) up to, not including,
            // round(right / 1.6) with dashes. Example: 16 mm to 48 mm gives columns 10 to 29.
            if (p.kind == ObjectKind::Line && std::abs(p.rect.height()) < 0.01) {
                const int line = lineAt(p.rect.top());
                // Dashes go only into blank cells, so a line never hides text that is already
                // placed.
                const int from = int(std::ceil(p.rect.left() / charWidth)),
                          to = int(std::lround(p.rect.right() / charWidth));
                for (int c = from; c < to && c < cols; ++c)
                    if (c >= 0 && grid[size_t(line)][c] == u' ') grid[size_t(line)][c] = u'-';
                continue;
            }
            if (!hasWords(p)) continue;
            // one column of each box stays blank, so neighbouring texts never run together
            const int width = std::max(1, int(std::lround(p.rect.width() / charWidth)) - 1);
            // The left edge rounds up, so a text never starts left of its box.
            const int left = int(std::ceil(p.rect.left() / charWidth));
            int line = lineAt(firstLineY(p));
            // Rich text is rewrapped to the box width; single texts break only at their own
            // newlines, and each line is cut to the width.
            const QStringList lines =
                p.kind == ObjectKind::RichText ? wrapWords(p.text, width) : p.text.split(u'\n');
            for (const QString& raw : lines) {
                const QString t = raw.left(width);
                int col = left;
                // Right alignment puts the line's end on the last column of the box. Centring uses
                // half the slack, rounded down: a 6-character line in 19 columns starts 6 in.
                if (p.align & Qt::AlignRight)
                    col = left + width - int(t.size());
                else if (p.align & Qt::AlignHCenter)
                    col = left + (width - int(t.size())) / 2;
                put(line++, col, t);
            }
        }
        while (!grid.empty() && grid.back().trimmed().isEmpty()) grid.pop_back();
        // Blank lines at the bottom are gone by now. A form feed precedes every page but the
        // first, so an empty page adds only that.
        if (n > 0) out += u'\f';
        // Trailing spaces are stripped from every line before it is written.
        for (QString& l : grid) {
            while (l.endsWith(u' ')) l.chop(1);
            out += l + u'\n';
        }
    }
    writeFile(path, out.toUtf8());
}

// ---------------------------------------------------------------------- the table form
ReportTable reportTable(const PreparedReport& report) {
    // Shared by CSV, XLSX and Excel XML: columns are left edges in millimetres, and each row lists
    // cells as (column, page, item index).
    ReportTable table;
    // Items flagged as repeated are left out of the table, as are items without words.
    const auto inTable = [](const Primitive& p) { return hasWords(p) && !p.repeated; };
    // Columns are taken from all pages together, so every page shares one set of columns.
    std::vector<double> edges;
    for (const PreparedPage& page : report.pages)
        for (const Primitive& p : page.items())
            if (inTable(p)) edges.push_back(p.rect.left());
    // After sorting, an edge starts a new column only when it lies more than 1.5 mm right of the
    // current column's start. Edges at 10, 11 and 12 give columns 10 and 12.
    std::sort(edges.begin(), edges.end());
    // Column starts stay sorted ascending, which columnOf relies on.
    for (double e : edges)
        if (table.columns.empty() || e - table.columns.back() > 1.5) table.columns.push_back(e);
    // Picks the last column starting at or before x + 0.76 mm; an x left of every column goes to
    // column 0.
    auto columnOf = [&](double x) {
        int c = 0;
        for (size_t i = 0; i < table.columns.size(); ++i)
            if (table.columns[i] <= x + 0.76) c = int(i);
        return c;
    };
    for (size_t n = 0; n < report.pages.size(); ++n) {
        const std::vector<Primitive> items = report.pages[n].items();
        // band instances in the order they were printed, lines by their top edge
        std::map<int, std::vector<int>> bands;
        // Items are grouped by band instance, and the map walks instances in ascending number.
        for (size_t i = 0; i < items.size(); ++i)
            if (inTable(items[i])) bands[items[i].bandInstance].push_back(int(i));
        for (auto& entry : bands) {
            auto& band = entry.second;
            // A stable sort keeps items of equal top in their page order.
            std::stable_sort(band.begin(), band.end(), [&](int a, int b) {
                return items[size_t(a)].rect.top() < items[size_t(b)].rect.top();
            });
            // The reset per band keeps one band's items out of the last row of the band before it.
            double lineTop = -1e9;
            for (int i : band) {
                const QRectF& rect = items[size_t(i)].rect;
                // An item more than 1 mm below the top that opened the current row starts a new
                // row, which records its page.
                if (rect.top() - lineTop > 1.0) {
                    table.rows.emplace_back();
                    table.pageOfRow.push_back(int(n));
                    lineTop = rect.top();
                }
                // The stored item index refers to this page's items(), and exporters look it up
                // again with item(index).
                table.rows.back().push_back({columnOf(rect.left()), int(n), i});
            }
        }
    }
    // Each row ends up ordered by column. Items sharing a column keep their top-to-bottom order,
    // which the "first wins" exporters depend on.
    for (auto& row : table.rows)
        std::stable_sort(row.begin(), row.end(), [](const TableCell& a, const TableCell& b) {
            return a.column < b.column;
        });
    return table;
}

// ---------------------------------------------------------------------- CSV
void exportCsv(const PreparedReport& report, const QString& path) {
    // A cell with one number or one date is written in a plain form; anything else is joined and
    // quoted.
    auto cellOf = [&](const std::vector<Primitive>& items) -> QString {
        if (items.empty()) return {};
        const Primitive& p = items.front();
        // A number keeps as many decimals as it was printed with.
        if (items.size() == 1 && ui::isNumber(p.value))
            return ui::formatNumber(p.value.toDouble(), printedDecimals(p.text), false);
        // A single date is written day first, as dd.MM.yyyy.
        if (items.size() == 1 && asDate(p.value).isValid())
            return asDate(p.value).toString(QStringLiteral("dd.MM.yyyy"));
        QStringList texts;  // two texts in one column: both, as text
        for (const Primitive& item : items) texts << item.text;
        // Texts are joined with a space, wrapped in quotes, and inner quotes are doubled.
        return u'"' + texts.join(u' ').replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    const ReportTable table = reportTable(report);
    QString out;
    for (const auto& row : table.rows) {
        // Every value under its own column, empty cells kept: a reader sees the report's columns.
        std::vector<std::vector<Primitive>> columns(table.columns.size());
        // Every row gets one slot per table column, so each CSV line has the same number of
        // fields.
        for (const TableCell& cell : row)
            columns[size_t(cell.column)].push_back(report.pages[size_t(cell.page)].item(cell.item));
        QStringList cells;
        for (const auto& items : columns) cells << cellOf(items);
        // Semicolon separators and CRLF line ends.
        out += cells.join(u';') + QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark is prepended before the text.
    writeFile(path, QByteArray("\xEF\xBB\xBF") + out.toUtf8());
}

// ---------------------------------------------------------------------- XLSX
void exportXlsx(const PreparedReport& report, const QString& path) {
    // One worksheet holds every page's rows in order, with no page breaks.
    const ReportTable table = reportTable(report);
    // The library writes only to a named file: the workbook is made aside and then saved
    // like every other export.
    const QTemporaryDir scratch;
    // The workbook is built inside the scratch folder, which is removed when `scratch` leaves
    // scope.
    const QString built = scratch.filePath(QStringLiteral("rapor.xlsx"));
    if (!scratch.isValid()) throw ExportError(cannotWrite(path, scratch.errorString()));
    // workbook_new only records the file name; the file is produced by workbook_close below.
    lxw_workbook* book = workbook_new(QFile::encodeName(built).constData());
    if (!book) throw ExportError(cannotWrite(path));
    // All rows go to a single worksheet.
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Rapor");
    std::map<QString, lxw_format*> formats;
    // Formats are cached by number format, boldness and horizontal alignment, so each combination
    // is added to the workbook only once.
    auto formatFor = [&](const QString& numberFormat, bool bold, Qt::Alignment align) {
        // Example key: a bold, right-aligned money cell gives "#,##0.00|b" followed by the
        // right-alignment bit.
        const QString key = numberFormat + (bold ? QStringLiteral("|b") : QStringLiteral("|")) +
                            QString::number(int(align & Qt::AlignHorizontal_Mask));
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(book);
        if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
        if (bold) format_set_bold(f);
        if (align & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (align & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        formats[key] = f;
        return f;
    };
    // A column's width is the distance to the next column's start; the last column assumes 30 mm.
    for (size_t c = 0; c < table.columns.size(); ++c) {
        // Millimetres are divided by 1.9 to get character widths, with at least 4. A 38 mm gap
        // gives 20, and the last column gets about 15.8.
        const double width =
            c + 1 < table.columns.size() ? table.columns[c + 1] - table.columns[c] : 30;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, width / 1.9),
                             nullptr);
    }
    // Table row r becomes worksheet row r, starting at the top with no header row.
    for (size_t r = 0; r < table.rows.size(); ++r) {
        int lastColumn = -1;
        for (const TableCell& cell : table.rows[r]) {
            if (cell.column == lastColumn) continue;  // two texts in one cell: the first wins
            lastColumn = cell.column;
            const Primitive p = report.pages[size_t(cell.page)].item(cell.item);
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t col = lxw_col_t(cell.column);
            // Numbers stay numeric, with a format rebuilt from how they were printed.
            if (ui::isNumber(p.value)) {
                worksheet_write_number(sheet, row, col, p.value.toDouble(),
                                       formatFor(numberFormatOf(p), p.font.bold(), p.align));
            } else if (const QDate d = asDate(p.value); d.isValid()) {
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(
                    sheet, row, col, &dt,
                    formatFor(QStringLiteral("dd.mm.yyyy"), p.font.bold(), p.align));
            } else {
                // Anything else is written as the printed text.
                worksheet_write_string(sheet, row, col, p.text.toUtf8().constData(),
                                       formatFor({}, p.font.bold(), p.align));
            }
        }
    }
    // workbook_close writes the file and frees the workbook; its error code is the only write
    // result.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw ExportError(cannotWrite(path, QString::fromUtf8(lxw_strerror(error))));
    // The built workbook is read back and placed at `path` through a save file, like every other
    // export.
    QFile workbook(built);
    if (!workbook.open(QIODevice::ReadOnly))
        throw ExportError(cannotWrite(path, workbook.errorString()));
    writeFile(path, workbook.readAll());
}

// ---------------------------------------------------------------------- Excel XML
void exportExcelXml(const PreparedReport& report, const QString& path,
                    const ExportProgress& progress) {
    // Produces an XML spreadsheet from the same table as the XLSX export: a Styles element first,
    // then one worksheet.
    const ReportTable table = reportTable(report);
    QByteArray bytes;
    // The document is built in memory and written to disk only at the end.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // This processing instruction marks the file as a spreadsheet to programs that read it.
    xml.writeProcessingInstruction(QStringLiteral("mso-application"),
                                   QStringLiteral("progid=\"Excel.Sheet\""));
    // Written as the spreadsheet program writes it: elements unprefixed, attributes "ss:".
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeAttribute(QStringLiteral("xmlns"), ss);
    xml.writeAttribute(QStringLiteral("xmlns:ss"), ss);
    // The looks the cells take, each written once.
    std::map<QString, QString> styleIds;
    // Styles in first-use order; ids s1, s2 and so on follow that order.
    std::vector<std::tuple<QString, QString, bool, Qt::Alignment>> styles;
    // Returns the id for a combination, creating it on first use. The key holds number format,
    // bold flag and horizontal alignment bits.
    const auto styleOf = [&](const QString& numberFormat, bool bold, Qt::Alignment align) {
        const QString key = numberFormat + u'|' + QString::number(bold) + u'|' +
                            QString::number(int(align & Qt::AlignHorizontal_Mask));
        auto found = styleIds.find(key);
        if (found == styleIds.end()) {
            const QString id = QStringLiteral("s%1").arg(styles.size() + 1);
            found = styleIds.emplace(key, id).first;
            styles.emplace_back(id, numberFormat, bold, align);
        }
        return found->second;
    };
    // One prepared cell: its column, data type, text content and style id.
    struct Cell {
        int column;
        QString type, data, style;
    };
    // Rows are prepared before any output, so every style they use is known when the Styles
    // element, which comes first, is written.
    std::vector<std::vector<Cell>> rows(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r) {
        int lastColumn = -1;
        for (const TableCell& cell : table.rows[r]) {
            if (cell.column == lastColumn) continue;  // two texts in one cell: the first wins
            lastColumn = cell.column;
            const Primitive p = report.pages[size_t(cell.page)].item(cell.item);
            const bool bold = p.font.bold();
            // Numbers use the shortest exact form with a dot decimal, as 'g' with
            // FloatingPointShortest gives.
            if (ui::isNumber(p.value))
                rows[r].push_back(
                    {cell.column, QStringLiteral("Number"),
                     QString::number(p.value.toDouble(), 'g', QLocale::FloatingPointShortest),
                     styleOf(numberFormatOf(p), bold, p.align)});
            else if (const QDate d = asDate(p.value); d.isValid())
                rows[r].push_back({cell.column, QStringLiteral("DateTime"),
                                   d.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"),
                                   styleOf(QStringLiteral("dd.mm.yyyy"), bold, p.align)});
            else
                rows[r].push_back(
                    {cell.column, QStringLiteral("String"), p.text, styleOf({}, bold, p.align)});
        }
    }
    // Each style is written with only the parts it sets: alignment, bold, or number format.
    xml.writeStartElement(QStringLiteral("Styles"));
    for (const auto& [id, numberFormat, bold, align] : styles) {
        xml.writeStartElement(QStringLiteral("Style"));
        xml.writeAttribute(QStringLiteral("ss:ID"), id);
        // Alignment is written only for right or centre; right wins when both flags are set.
        if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
            xml.writeEmptyElement(QStringLiteral("Alignment"));
            xml.writeAttribute(QStringLiteral("ss:Horizontal"), align & Qt::AlignRight
                                                                    ? QStringLiteral("Right")
                                                                    : QStringLiteral("Center"));
        }
        if (bold) {
            xml.writeEmptyElement(QStringLiteral("Font"));
            xml.writeAttribute(QStringLiteral("ss:Bold"), QStringLiteral("1"));
        }
        if (!numberFormat.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("NumberFormat"));
            xml.writeAttribute(QStringLiteral("ss:Format"), numberFormat);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // A single worksheet holds all rows.
    xml.writeStartElement(QStringLiteral("Worksheet"));
    xml.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("Rapor"));
    xml.writeStartElement(QStringLiteral("Table"));
    // Widths follow the gap between column starts, converted from millimetres to points with at
    // least 12. A 38 mm gap gives 107.7, and the last column assumes 30 mm.
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const double width =
            c + 1 < table.columns.size() ? table.columns[c + 1] - table.columns[c] : 30;
        xml.writeEmptyElement(QStringLiteral("Column"));
        // One decimal is enough for a width in points.
        xml.writeAttribute(QStringLiteral("ss:Width"),
                           QString::number(std::max(12.0, width * 72 / 25.4), 'f', 1));
    }
    // Rows are written in table order, with no row indexes, so the rows stay contiguous.
    for (size_t r = 0; r < rows.size(); ++r) {
        xml.writeStartElement(QStringLiteral("Row"));
        int next = 0;  // the column a cell without an index would take
        for (const Cell& cell : rows[r]) {
            xml.writeStartElement(QStringLiteral("Cell"));
            // An index, counted from 1, is written only after a skipped column. Cells in columns 0
            // and 3 give no index for the first and Index 4 for the second.
            if (cell.column != next)
                xml.writeAttribute(QStringLiteral("ss:Index"), QString::number(cell.column + 1));
            xml.writeAttribute(QStringLiteral("ss:StyleID"), cell.style);
            xml.writeStartElement(QStringLiteral("Data"));
            xml.writeAttribute(QStringLiteral("ss:Type"), cell.type);
            xml.writeCharacters(cell.data);
            xml.writeEndElement();
            xml.writeEndElement();
            next = cell.column + 1;
        }
        xml.writeEndElement();
        // Progress is reported once per page, when that page's last row is written; pages without
        // rows are never reported.
        if (progress && (r + 1 == rows.size() || table.pageOfRow[r + 1] != table.pageOfRow[r]))
            progress(table.pageOfRow[r] + 1, int(report.pages.size()));
    }
    xml.writeEndElement();  // Table
    xml.writeEndElement();  // Worksheet
    xml.writeEndElement();  // Workbook
    xml.writeEndDocument();
    writeFile(path, bytes);
}

}  // namespace ortelan::reports
