#pragma once

#include <QBrush>
#include <QLineF>

#include "PreparedReport.h"

class QPainter;

namespace ortelan::reports {

// Draws one prepared page on any painter whose device has `dotsPerMm` logical resolution
// (PDF writer, printer, preview image): fonts take their size from the device, positions
// from the primitives' millimetres. Texts containing `highlight` (in any letter case, the
// Turkish way) are marked, as the preview's find does.
void paintPage(QPainter& painter, const PreparedPage& page, double dotsPerMm,
               const QString& highlight = {});

// Where the parts of a chart stand, in millimetres: bars from the zero line, their labels
// below the plot and their values beside their ends, the title on top.
struct ChartLayout {
    struct Bar {
        QRectF rect, labelBox, valueBox;
    };
    std::vector<Bar> bars;
    QLineF axis;
    QRectF titleBox;
    QFont font;  // labels and values
};
ChartLayout chartLayout(const Primitive& chart);

// The brush a box of `rect` (device units) is filled with: its colour, or its gradient.
QBrush fillBrush(const Primitive& item, const QRectF& rect);

// A page as an image at `dpi`, white behind.
QImage renderPage(const PreparedPage& page, double dpi, const QString& highlight = {});

}  // namespace ortelan::reports
