/*
 * Paints prepared report pages onto any QPainter. Page geometry is in millimetres and is turned
 * into device units by k, the dots per millimetre. paintPage() walks the page items and draws each
 * by its kind. chartLayout() computes chart geometry in millimetres so it scales like everything
 * else, and fillBrush() supplies solid or two-colour gradient fills. renderPage() creates a white
 * image at a given dpi and paints one page into it.
 */
#include "PageRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <cmath>

#include "Expressions.h"
#include "TextLayout.h"

namespace ortelan::reports {

namespace {

QPen pen(const QColor& color, double widthMm, double k) {
    // The pen is never thinner than one device unit, so 0.1 mm at 96 dpi (k about 3.78) draws 1
    // rather than 0.38. FlatCap keeps line ends from passing the corners.
    return QPen(color, std::max(1.0, widthMm * k), Qt::SolidLine, Qt::FlatCap);
}

void drawBorders(QPainter& p, const Primitive& item, const QRectF& r, double k) {
    if (!item.borders) return;
    p.setPen(pen(item.borderColor, item.borderWidth, k));
    p.setBrush(Qt::NoBrush);
    // Rounded corners are used only when all four borders are set; a partial set draws straight
    // lines whatever the radius.
    if (item.borders == BorderAll && item.radius > 0) {
        p.drawRoundedRect(r, item.radius * k, item.radius * k);
        return;
    }
    if (item.borders & BorderLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.borders & BorderTop) p.drawLine(r.topLeft(), r.topRight());
    if (item.borders & BorderRight) p.drawLine(r.topRight(), r.bottomRight());
    if (item.borders & BorderBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The lines the engine measured, each drawn on its own: the device never wraps them again.
void drawWrapped(QPainter& p, const Primitive& item, const QRectF& inner, double k) {
    // The lines are rebuilt from the width in millimetres, as the layout measured them, not from
    // the device rectangle, so the breaks fall where the layout expected.
    const WrappedText wrapped(item.font, item.rect.width(), item.text);
    const double lineHeight = wrapped.lineHeight() * k;
    // free goes negative when the text is taller than the box. Centred text then starts above the
    // top and is cut by the caller's clip.
    const double free = inner.height() - wrapped.lineCount() * lineHeight;
    double y = inner.top();
    // Bottom alignment takes all the free space and top takes none; anything else is centred with
    // half.
    if (item.align & Qt::AlignBottom)
        y += free;
    else if (!(item.align & Qt::AlignTop))
        y += free / 2;
    // The item's vertical alignment is replaced by VCenter inside each line's own box.
    const int flags = int(item.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                      Qt::TextSingleLine | Qt::TextDontClip;
    for (int i = 0; i < wrapped.lineCount(); ++i, y += lineHeight)
        p.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), flags, wrapped.line(i));
}

void drawRichText(QPainter& p, const Primitive& item, const QRectF& r, double k) {
    const auto document =
        richTextDocument(item.markup, item.font, item.rect.width(), p.device(), k);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, item.color);
    p.save();
    // Only the left inset is applied; the document starts at the top of the item.
    p.translate(r.left() + kTextInset * k, r.top());
    document->documentLayout()->draw(&p, context);
    p.restore();
}

void drawChart(QPainter& p, const Primitive& item, double k) {
    const ChartLayout chart = chartLayout(item);
    const auto scaled = [k](const QRectF& r) {
        return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
    };
    for (const ChartLayout::Bar& bar : chart.bars)
        p.fillRect(scaled(bar.rect), fillBrush(item, scaled(bar.rect)));
    p.setPen(pen(item.borderColor, item.borderWidth, k));
    p.drawLine(QLineF(chart.axis.p1() * k, chart.axis.p2() * k));
    p.setPen(item.color);
    p.setFont(chart.font);
    for (size_t i = 0; i < chart.bars.size(); ++i) {
        const ChartLayout::Bar& bar = chart.bars[i];
        const ChartBar& data = item.chart[i];
        const QRectF label = scaled(bar.labelBox);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(data.label, Qt::ElideRight, int(label.width())));
        p.drawText(scaled(bar.valueBox), Qt::AlignCenter | Qt::TextSingleLine, data.valueText);
    }
    if (!chart.titleBox.isEmpty()) {
        p.setFont(item.font);
        p.drawText(scaled(chart.titleBox), Qt::AlignCenter | Qt::TextSingleLine, item.text);
    }
    drawBorders(p, item, scaled(item.rect), k);
}

}  // namespace

ChartLayout chartLayout(const Primitive& item) {
    // Sizes in millimetres: title band 6, label band 4, value text 3.5 and padding 1.
    constexpr double kTitle = 6, kLabels = 4, kValues = 3.5, kPad = 1;
    ChartLayout chart;
    chart.font = item.font;
    // Chart text is capped at 7 points and never bold, whatever the item font is.
    chart.font.setPointSizeF(std::min(item.font.pointSizeF(), 7.0));
    chart.font.setBold(false);
    QRectF plot = item.rect.adjusted(kPad, kPad, -kPad, -kPad);
    if (!item.text.isEmpty()) {
        chart.titleBox = QRectF(plot.left(), plot.top(), plot.width(), kTitle);
        plot.setTop(plot.top() + kTitle);
    }
    plot.setBottom(plot.bottom() - kLabels);
    double lo = 0, hi = 0;
    // lo and hi start at 0, so zero is always inside the range and every bar grows from the axis.
    for (const ChartBar& b : item.chart) lo = std::min(lo, b.value), hi = std::max(hi, b.value);
    if (hi > 0) plot.setTop(plot.top() + kValues);
    if (lo < 0) plot.setBottom(plot.bottom() - kValues);
    // When every value is zero, hi becomes 1, which avoids dividing by zero in yOf.
    if (hi == lo) hi = lo + 1;
    // yOf maps hi to the top of the plot and lo to its bottom. With lo 0, hi 100, top 10 and
    // height 50, the value 50 lands at 35.
    const auto yOf = [&](double v) { return plot.top() + (hi - v) / (hi - lo) * plot.height(); };
    const double zero = yOf(0);
    chart.axis = QLineF(plot.left(), zero, plot.right(), zero);
    // Every bar gets an equal slot; with no data the slot is 0 and no bars are made.
    const double slot = item.chart.empty() ? 0 : plot.width() / double(item.chart.size());
    const double labelTop = plot.bottom() + (lo < 0 ? kValues : 0);
    for (size_t i = 0; i < item.chart.size(); ++i) {
        const double left = plot.left() + double(i) * slot;
        const double y = yOf(item.chart[i].value);
        ChartLayout::Bar bar;
        // A bar fills the middle 70% of its slot and runs from the zero line to its value, in
        // either direction.
        bar.rect = QRectF(QPointF(left + slot * 0.15, std::min(y, zero)),
                          QPointF(left + slot * 0.85, std::max(y, zero)));
        bar.labelBox = QRectF(left, labelTop, slot, kLabels);
        // A value's text sits above a positive bar and below a negative one, in the bands kept
        // free for them.
        bar.valueBox = item.chart[i].value < 0 ? QRectF(left, bar.rect.bottom(), slot, kValues)
                                               : QRectF(left, y - kValues, slot, kValues);
        chart.bars.push_back(bar);
    }
    return chart;
}

QBrush fillBrush(const Primitive& item, const QRectF& rect) {
    // Without fillTo, the brush is solid; if fill is invalid too, the brush is empty.
    if (!item.fillTo.isValid()) return item.fill.isValid() ? QBrush(item.fill) : QBrush();
    QLinearGradient gradient(rect.topLeft(),
                             item.gradient == Qt::Horizontal ? rect.topRight() : rect.bottomLeft());
    gradient.setColorAt(0, item.fill.isValid() ? item.fill : QColor(Qt::white));
    gradient.setColorAt(1, item.fillTo);
    return gradient;
}

void paintPage(QPainter& p, const PreparedPage& page, double k, const QString& highlightText) {
    // foldName is applied to both the search text and each item's text before they are compared.
    const QString highlight = foldName(highlightText);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int i = 0; i < page.itemCount(); ++i) {
        // A copy, so the page-count replacement does not change the page.
        Primitive item = page.item(i);
        item.text.replace(kPageCountMark, QStringLiteral("…"));  // the count is not known yet
        const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                       item.rect.height() * k);
        switch (item.kind) {
            case ObjectKind::Text: {
                if (item.fill.isValid()) p.fillRect(r, fillBrush(item, r));
                if (!highlight.isEmpty() && foldName(item.text).contains(highlight))
                    p.fillRect(r, QColor(255, 230, 0, 160));
                if (!item.text.isEmpty()) {
                    p.setFont(item.font);
                    p.setPen(item.color);
                    const QRectF inner = r.adjusted(kTextInset * k, 0, -kTextInset * k, 0);
                    // The layout fitted the text inside the insets; a device measuring a
                    // little wider may use them, but not the neighbour's room.
                    p.save();
                    p.setClipRect(r, Qt::IntersectClip);
                    if (item.wrap)
                        drawWrapped(p, item, inner, k);
                    else
                        p.drawText(inner, int(item.align) | Qt::TextSingleLine | Qt::TextDontClip,
                                   item.text);
                    p.restore();
                }
                drawBorders(p, item, r, k);
                break;
            }
            case ObjectKind::Line:
                p.setPen(pen(item.borderColor, item.borderWidth, k));
                // The line runs from the top-left to the bottom-right of its rectangle, so a
                // horizontal line has zero height.
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ObjectKind::Rect:
                if (item.fill.isValid()) {
                    QPainterPath path;
                    // A radius of 0 gives a plain rectangle.
                    path.addRoundedRect(r, item.radius * k, item.radius * k);
                    p.fillPath(path, fillBrush(item, r));
                }
                drawBorders(p, item, r, k);
                break;
            case ObjectKind::Ellipse:
                p.setBrush(fillBrush(item, r));
                // The ellipse gets an outline only when any border flag is set.
                p.setPen(item.borders ? pen(item.borderColor, item.borderWidth, k) : Qt::NoPen);
                p.drawEllipse(r);
                break;
            case ObjectKind::Image:
                if (!item.image.isNull()) {
                    QSizeF size = item.image.size();
                    size.scale(r.size(), Qt::KeepAspectRatio);
                    // The image keeps its aspect ratio and is anchored at the top-left corner.
                    p.drawImage(QRectF(r.topLeft(), size), item.image);
                }
                drawBorders(p, item, r, k);
                break;
            case ObjectKind::Barcode:
                // Barcode bars are stored in millimetres, each scaled on its own, and are always
                // black.
                for (const QRectF& bar : item.bars)
                    p.fillRect(QRectF(bar.x() * k, bar.y() * k, bar.width() * k, bar.height() * k),
                               Qt::black);
                break;
            case ObjectKind::RichText:
                if (item.fill.isValid()) p.fillRect(r, fillBrush(item, r));
                if (!highlight.isEmpty() && foldName(item.text).contains(highlight))
                    p.fillRect(r, QColor(255, 230, 0, 160));
                drawRichText(p, item, r, k);
                drawBorders(p, item, r, k);
                break;
            case ObjectKind::Chart:
                drawChart(p, item, k);
                break;
            case ObjectKind::CheckBox: {
                // The box is a square on the shorter side, at the left and centred vertically.
                const double side = std::min(r.width(), r.height());
                const QRectF box(r.x(), r.y() + (r.height() - side) / 2, side, side);
                p.setPen(pen(item.borderColor, item.borderWidth, k));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                if (item.checked) {
                    // The tick pen is 1.5 times the border width, but at least 0.3 mm.
                    p.setPen(pen(item.color, std::max(0.3, item.borderWidth * 1.5), k));
                    p.drawPolyline(QPolygonF{box.topLeft() + QPointF(side * 0.2, side * 0.55),
                                             box.topLeft() + QPointF(side * 0.42, side * 0.78),
                                             box.topLeft() + QPointF(side * 0.82, side * 0.22)});
                }
                break;
            }
        }
    }
    p.restore();
}

QImage renderPage(const PreparedPage& page, double dpi, const QString& highlight) {
    // k is dots per millimetre: 300 dpi gives about 11.81.
    const double k = dpi / 25.4;
    QImage image(
        QSize(int(std::ceil(page.size.width() * k)), int(std::ceil(page.size.height() * k))),
        QImage::Format_RGB32);
    // Dots per metre keep the dpi in the image metadata: 300 dpi gives 11811.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // RGB32 has no alpha, so the page starts as opaque white.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, k, highlight);
    return image;
}

}  // namespace ortelan::reports
