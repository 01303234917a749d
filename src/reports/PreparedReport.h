#pragma once

#include <QImage>
#include <QRectF>
#include <QVariant>
#include <memory>
#include <vector>

#include "ReportTemplate.h"

class QIODevice;

namespace ortelan::reports {

// One drawn thing of a prepared page, in millimetres from the page's top-left corner.
// A text keeps the value it was made from, so spreadsheets get typed numbers and dates.
// One bar of a chart, its value already written out for its label.
struct ChartBar {
    QString label;
    double value = 0;
    QString valueText;
    bool operator==(const ChartBar&) const = default;
};

struct Primitive {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;    // a rich text's plain text
    QString markup;  // a rich text's HTML
    QVariant value;  // the raw value of a text made of one expression alone
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QColor color = Qt::black;
    QColor fill;
    QColor fillTo;  // valid: a gradient from `fill`
    Qt::Orientation gradient = Qt::Vertical;
    int borders = 0;
    double borderWidth = 0.2;
    QColor borderColor = Qt::black;
    double radius = 0;
    QImage image;
    std::vector<QRectF> bars;  // a barcode's modules, page millimetres
    std::vector<ChartBar> chart;
    bool checked = false;
    BandKind band = BandKind::Data;
    int bandInstance = 0;   // the band printing it: one number for each printed band
    bool repeated = false;  // page headers and footers, headers repeated on a new page
};

class StyleTable;

// Stands in a text for the page count until the last page is known.
inline constexpr QChar kPageCountMark{0xE000};

// The display list of one page. A report of thousands of pages is kept whole while it is
// previewed, so the list is compact: each primitive's look (font, colours, frame) is an
// index into a table the report's pages share, its text sits in one buffer of the page,
// numbers and dates are kept as plain numbers; images, barcodes and rarer values aside.
// Primitives go in and come out whole.
class PreparedPage {
  public:
    QSizeF size{210, 297};

    PreparedPage();
    explicit PreparedPage(QSizeF size, std::shared_ptr<StyleTable> styles = {});

    int itemCount() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    Primitive item(int i) const;
    std::vector<Primitive> items() const;
    void add(const Primitive& p);

    // Without making the whole primitive: what the preview's find and the page count need.
    ObjectKind kind(int i) const { return ObjectKind(items_[size_t(i)].kind); }
    QStringView text(int i) const;
    // Writes the page count, once known, where texts wait for it.
    void fillPageCount(int pages);
    // Gives back the room kept for more primitives.
    void squeeze();

  private:
    enum class ValueKind : quint8 { None, Double, Int, LongLong, Date, Text, Other };
    enum Flag : quint8 { Checked = 1, Repeated = 2 };
    struct Item {
        QRectF rect;
        quint32 text = 0, length = 0;  // in texts_
        quint32 style = 0;             // in the style table
        qint32 bandInstance = 0;
        qint32 extra = -1;  // in extras_
        quint8 kind = 0, band = 0, flags = 0;
        ValueKind valueKind = ValueKind::None;
        union {
            double real;
            qint64 whole = 0;
        };
    };
    struct Extra {
        QImage image;
        std::vector<QRectF> bars;
        QVariant value;
        QString markup;
        std::vector<ChartBar> chart;
    };
    void setText(Item& item, QStringView text);
    void setValue(Item& item, const Primitive& p);
    QVariant valueOf(const Item& item) const;
    Extra& extraOf(Item& item);

    std::vector<Item> items_;
    QString texts_;
    std::vector<Extra> extras_;
    std::vector<int> placeholders_;  // items whose text waits for the page count
    std::shared_ptr<StyleTable> styles_;
};

struct PreparedReport {
    QString name;
    std::vector<PreparedPage> pages;

    bool isEmpty() const { return pages.empty(); }
    // A new last page, sharing the report's table of looks.
    PreparedPage& addPage(QSizeF size);
    // Our own binary form of prepared pages, for the preview's save and open.
    void save(QIODevice& device) const;
    bool load(QIODevice& device);  // false: not a file of prepared pages

  private:
    std::shared_ptr<StyleTable> styles_;
};

}  // namespace ortelan::reports
