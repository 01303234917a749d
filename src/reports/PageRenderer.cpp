#include "PageRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Expressions.h"
#include "TextLayout.h"

namespace ortelan::reports {

namespace {

QPen pen(const QColor& color, double widthMm, double k) {
    return QPen(color, std::max(1.0, widthMm * k), Qt::SolidLine, Qt::FlatCap);
}

void drawBorders(QPainter& p, const Primitive& item, const QRectF& r, double k) {
    if (!item.borders) return;
    p.setPen(pen(item.borderColor, item.borderWidth, k));
    p.setBrush(Qt::NoBrush);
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
    const WrappedText wrapped(item.font, item.rect.width(), item.text);
    const double lineHeight = wrapped.lineHeight() * k;
    const double free = inner.height() - wrapped.lineCount() * lineHeight;
    double y = inner.top();
    if (item.align & Qt::AlignBottom)
        y += free;
    else if (!(item.align & Qt::AlignTop))
        y += free / 2;
    const int flags =
        int(item.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
    for (int i = 0; i < wrapped.lineCount(); ++i, y += lineHeight)
        p.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), flags, wrapped.line(i));
}

}  // namespace

void paintPage(QPainter& p, const PreparedPage& page, double k, const QString& highlightText) {
    const QString highlight = foldName(highlightText);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int i = 0; i < page.itemCount(); ++i) {
        Primitive item = page.item(i);
        item.text.replace(kPageCountMark, QStringLiteral("…"));  // the count is not known yet
        const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                       item.rect.height() * k);
        switch (item.kind) {
            case ObjectKind::Text: {
                if (item.fill.isValid()) p.fillRect(r, item.fill);
                if (!highlight.isEmpty() && foldName(item.text).contains(highlight))
                    p.fillRect(r, QColor(255, 230, 0, 160));
                if (!item.text.isEmpty()) {
                    p.setFont(item.font);
                    p.setPen(item.color);
                    const QRectF inner = r.adjusted(kTextInset * k, 0, -kTextInset * k, 0);
                    if (item.wrap)
                        drawWrapped(p, item, inner, k);
                    else
                        p.drawText(inner, int(item.align) | Qt::TextSingleLine, item.text);
                }
                drawBorders(p, item, r, k);
                break;
            }
            case ObjectKind::Line:
                p.setPen(pen(item.borderColor, item.borderWidth, k));
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case ObjectKind::Rect:
                if (item.fill.isValid()) {
                    QPainterPath path;
                    path.addRoundedRect(r, item.radius * k, item.radius * k);
                    p.fillPath(path, item.fill);
                }
                drawBorders(p, item, r, k);
                break;
            case ObjectKind::Ellipse:
                p.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
                p.setPen(item.borders ? pen(item.borderColor, item.borderWidth, k) : Qt::NoPen);
                p.drawEllipse(r);
                break;
            case ObjectKind::Image:
                if (!item.image.isNull()) {
                    QSizeF size = item.image.size();
                    size.scale(r.size(), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(r.topLeft(), size), item.image);
                }
                drawBorders(p, item, r, k);
                break;
            case ObjectKind::Barcode:
                for (const QRectF& bar : item.bars)
                    p.fillRect(QRectF(bar.x() * k, bar.y() * k, bar.width() * k, bar.height() * k),
                               Qt::black);
                break;
            case ObjectKind::CheckBox: {
                const double side = std::min(r.width(), r.height());
                const QRectF box(r.x(), r.y() + (r.height() - side) / 2, side, side);
                p.setPen(pen(item.borderColor, item.borderWidth, k));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                if (item.checked) {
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
    const double k = dpi / 25.4;
    QImage image(
        QSize(int(std::ceil(page.size.width() * k)), int(std::ceil(page.size.height() * k))),
        QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, k, highlight);
    return image;
}

}  // namespace ortelan::reports
