#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ortelan::reports {

// A report template: the page and its bands, each band a strip of objects placed in
// millimetres from the band's top-left corner. The XML form is described in
// docs/report-templates.md.

enum class BandKind {
    ReportTitle,
    PageHeader,
    DataHeader,
    Data,
    DataFooter,
    GroupHeader,
    GroupFooter,
    ReportSummary,
    PageFooter,
};

enum class ObjectKind { Text, Line, Rect, Ellipse, Image, Barcode, CheckBox, RichText, Chart };

// Which sides of a box carry a frame line.
enum Border { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    // a text's content with [expressions]; a rich text's HTML with [expressions]; a barcode's
    // or check box's expression; a chart's title
    QString text;
    // text style
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool stretch = false;  // grows the band when the wrapped text needs more height
    QString format;        // "#,##0.00", "dd.MM.yyyy"
    bool hideZeros = false;
    bool shrink = false;  // a stretching text shrinks to its box before it grows
    QColor color = Qt::black;
    QColor fill;                              // invalid: transparent
    QColor fillTo;                            // valid: the fill runs from `fill` to this colour
    Qt::Orientation gradient = Qt::Vertical;  // top to bottom, or left to right
    int borders = 0;
    double borderWidth = 0.2;  // mm
    QColor borderColor = Qt::black;
    double radius = 0;  // rounded rectangle corners, mm
    QString printIf;    // an expression; the object prints only when it is true
    // image
    QString file;   // beside the template
    QString field;  // or an expression giving the image bytes
    // barcode
    QString barcodeType;  // code128, ean13, qr
    bool showText = true;
    // chart: one bar for each row of `dataset`, `value` its height; rows whose `label`
    // gives the same text add up into one bar
    QString dataset, label, value;

    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    BandKind kind = BandKind::Data;
    QString name;
    bool detail = false;  // detailData: nested in the master band before it
    QString dataset;      // Data bands: the report dataset walked
    QString of;           // headers, footers and groups: the data band they belong to
    QString condition;    // group bands: the expression whose change starts a group
    QString sort;         // data bands: rows print in the order of this expression's value
    double height = 0;
    bool stretch = false;
    bool startNewPage = false;
    bool keepTogether = false;       // group header: the whole group on one page when it fits
    bool repeatOnEveryPage = false;  // data and group headers
    bool printOnFirstPage = true;    // page header and footer
    bool printIfEmpty = false;       // data headers and footers of a band without rows
    bool printIfDetailEmpty = true;  // master data: a row whose detail bands have no rows
    QString printIf;
    std::vector<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
    QSizeF size{210, 297};              // mm, already turned for landscape
    QMarginsF margins{10, 10, 10, 10};  // left, top, right, bottom
    int columns = 1;                    // labels: master rows fill the columns left to right
    double columnGap = 0;
    QFont font;  // objects without a font of their own use it

    bool operator==(const ReportPage&) const = default;
};

struct ReportTemplate {
    QString name;
    ReportPage page;
    std::vector<ReportBand> bands;  // in the file's order

    bool isEmpty() const { return bands.empty(); }
    bool operator==(const ReportTemplate&) const = default;
};

// The element an object is written as ("text", "checkbox").
QString objectKindName(ObjectKind kind);

// The named papers a <page> may give ("A4", "DL", ...), and a paper's size in millimetres as
// it stands upright (an envelope lies); an unknown name is A4.
QStringList paperNames();
QSizeF paperSize(const QString& paper);

// The default report font: carries every Turkish letter.
QFont defaultReportFont();

// Reads a template file. Throws TemplateError for a file that is not a valid template.
ReportTemplate loadTemplate(const QString& path);
ReportTemplate parseTemplate(const QByteArray& xml, const QString& name = {});

// A template file that cannot be read; the message is for the user. Screens let it reach
// the program's error box like any other failure of a command.
class TemplateError : public std::runtime_error {
  public:
    explicit TemplateError(QString message)
        : std::runtime_error(message.toStdString()), message_(std::move(message)) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

}  // namespace ortelan::reports
