#pragma once

#include <QImage>
#include <QRectF>
#include <QVariant>
#include <vector>

#include "ReportTemplate.h"

class QIODevice;

namespace ortelan::reports {

// One drawn thing of a prepared page, in millimetres from the page's top-left corner.
// A text keeps the value it was made from, so spreadsheets get typed numbers and dates.
struct Primitive {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;
    QString text;
    QVariant value;  // the raw value of a text made of one expression alone
    QFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QColor color = Qt::black;
    QColor fill;
    int borders = 0;
    double borderWidth = 0.2;
    QColor borderColor = Qt::black;
    double radius = 0;
    QImage image;
    std::vector<QRectF> bars;  // a barcode's modules, page millimetres
    bool checked = false;
    BandKind band = BandKind::Data;
    int bandInstance = 0;   // the band printing it: one number for each printed band
    bool repeated = false;  // page headers and footers, headers repeated on a new page
};

struct PreparedPage {
    QSizeF size{210, 297};
    std::vector<Primitive> items;
};

struct PreparedReport {
    QString name;
    std::vector<PreparedPage> pages;

    bool isEmpty() const { return pages.empty(); }
    // Our own binary form of prepared pages, for the preview's save and open.
    void save(QIODevice& device) const;
    bool load(QIODevice& device);  // false: not a file of prepared pages
};

}  // namespace ortelan::reports
