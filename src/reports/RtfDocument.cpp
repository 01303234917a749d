/*
 * Writes prepared report pages as an RTF document, one section per page, with the page's boxes
 * laid out in table rows and cells. rtfDocument runs one RtfWriter. For each page, writePage sorts
 * the shown boxes and horizontal rules by top and groups them into rows whose heights overlap.
 * writeRow then splits each row into cells whose widths overlap, frames and shades them, and fills
 * them through cellContent. Fonts and colours met on the way fill fonts_ and colors_, so the
 * header with their tables is built after the body and put in front of it. Texts become runs, rich
 * texts their document's paragraphs, and images, charts and barcodes PNG pictures.
 */
#include "RtfDocument.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>

#include "PageRenderer.h"
#include "TextLayout.h"

namespace ortelan::reports {

namespace {

// 1440 twips to the inch over 25.4 mm: 10 mm is about 566.9, rounded to 567 twips.
constexpr double kTwipsPerMm = 1440 / 25.4;
constexpr double kTouching = 0.3;    // mm: boxes closer than this share a row or a cell
constexpr double kPictureDpi = 200;  // charts and barcodes drawn as pictures

int twips(double mm) { return int(std::lround(mm * kTwipsPerMm)); }

QString escaped(QStringView text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n' || c == QChar::LineSeparator)
            out += QStringLiteral("\\line ");
        else if (c == u'\t')
            out += QStringLiteral("\\tab ");
        else if (u < 0x20 || c == QChar::ObjectReplacementCharacter)
            continue;
        else if (u < 0x80)
            out += c;
        else  // every other letter by its number: the document is plain ASCII
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

// Right wins over centre and centre over justify; anything else is left.
QString alignment(Qt::Alignment a) {
    return a & Qt::AlignRight     ? QStringLiteral("\\qr")
           : a & Qt::AlignHCenter ? QStringLiteral("\\qc")
           : a & Qt::AlignJustify ? QStringLiteral("\\qj")
                                  : QStringLiteral("\\ql");
}

// A line under 0.01 mm tall with positive width; it becomes a cell border, not a box. Vertical and
// slanted lines are neither rules nor shown, so they are left out.
bool isRule(const Primitive& p) {
    return p.kind == ObjectKind::Line && std::abs(p.rect.height()) < 0.01 && p.rect.width() > 0;
}

// What the document shows of a page: texts and pictures; rules apart.
bool isShown(const Primitive& p) {
    // Texts count only with text, a fill or a frame, images when loaded, barcodes when they have
    // bars; rectangles, ellipses and lines fall to false, a filled rectangle reaching the document
    // only as cell shading.
    switch (p.kind) {
        case ObjectKind::Text:
            return !p.text.isEmpty() || p.fill.isValid() || p.borders;
        case ObjectKind::Image:
            return !p.image.isNull();
        case ObjectKind::Barcode:
            return !p.bars.empty();
        case ObjectKind::RichText:
        case ObjectKind::Chart:
        case ObjectKind::CheckBox:
            return true;
        default:
            return false;
    }
}

// Whether a row must grow with what a word processor lays out in it.
bool grows(const Primitive& p) {
    // A row holding one of these gets a minimum height in place of an exact one.
    return p.kind == ObjectKind::RichText || (p.kind == ObjectKind::Text && p.wrap);
}

// The PNG goes in as hex; picw and pich give its pixels, and the goal sizes in twips set how large
// it shows.
QString picture(const QImage& image, QSizeF size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n%5}")
        .arg(image.width())
        .arg(image.height())
        .arg(twips(size.width()))
        .arg(twips(size.height()))
        .arg(QString::fromLatin1(png.toHex()));
}

// A primitive drawn alone, as the page would draw it.
QImage drawnAlone(const Primitive& p) {
    // Moved to the origin on a page of its own size; the bars sit in page coordinates and are
    // shifted too. A 40 × 20 mm box at 200 dpi comes out about 315 × 157 pixels.
    Primitive alone = p;
    const QPointF origin = p.rect.topLeft();
    alone.rect.moveTopLeft({0, 0});
    for (QRectF& bar : alone.bars) bar.translate(-origin);
    PreparedPage page(p.rect.size());
    page.add(alone);
    return renderPage(page, kPictureDpi);
}

class RtfWriter {
  public:
    // The body is written first, so the header's font and colour tables list everything the pages
    // used; progress gets (pages done, pages in all) after each page.
    QByteArray document(const PreparedReport& report, const ExportProgress& progress) {
        const int count = int(report.pages.size());
        for (int i = 0; i < count; ++i) {
            writePage(report.pages[size_t(i)], i + 1 == count);
            if (progress) progress(i + 1, count);
        }
        QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1\n{\\fonttbl");
        for (int f = 0; f < fonts_.size(); ++f)
            head += QStringLiteral("{\\f%1\\fnil\\fcharset162 %2;}").arg(f).arg(escaped(fonts_[f]));
        head += QStringLiteral("}\n{\\colortbl;");
        for (const QColor& c : colors_)
            head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                        .arg(c.red())
                        .arg(c.green())
                        .arg(c.blue());
        head += QStringLiteral("}\n{\\info{\\title %1}}\n").arg(escaped(report.name));
        // The document's paper is the first page's; each section still sets its own size.
        if (!report.pages.empty())
            head += QStringLiteral("\\paperw%1\\paperh%2\n")
                        .arg(twips(report.pages.front().size.width()))
                        .arg(twips(report.pages.front().size.height()));
        // By now every text piece has gone through escaped, so the whole document is ASCII.
        return (head + body_ + QStringLiteral("}\n")).toLatin1();
    }

  private:
    // A family's \f number is its place in fonts_, given on first use.
    int font(const QString& family) {
        qsizetype i = fonts_.indexOf(family);
        if (i < 0) i = fonts_.size(), fonts_ << family;
        return int(i);
    }

    // The table's entry 0 is the empty one written first, so indexes start at 1; an invalid colour
    // is black, and toRgb makes one colour in another spec match its stored entry.
    int color(const QColor& c) {  // 0 is the reader's own colour
        const QColor opaque = c.isValid() ? c.toRgb() : QColor(Qt::black);
        auto found = std::find(colors_.begin(), colors_.end(), opaque);
        if (found == colors_.end()) found = colors_.insert(colors_.end(), opaque);
        return int(found - colors_.begin()) + 1;
    }

    // Sizes are in half points: 9 pt gives \fs18. Black and invalid colours write no \cf, leaving
    // the reader's default colour.
    QString run(const QFont& f, const QColor& c, QStringView text) {
        QString r = QStringLiteral("{\\f%1\\fs%2")
                        .arg(font(f.family()))
                        .arg(std::lround(f.pointSizeF() * 2));
        if (f.bold()) r += QStringLiteral("\\b");
        if (f.italic()) r += QStringLiteral("\\i");
        if (f.underline()) r += QStringLiteral("\\ul");
        if (c.isValid() && c != Qt::black) r += QStringLiteral("\\cf%1").arg(color(c));
        return r + u' ' + escaped(text) + u'}';
    }

    // A paragraph of a thin line, as tall as `mm`: the room between two rows.
    void space(double mm) {
        // A negative \sl is an exact line height, at least 1 twip, in a 1-point font so the mark
        // adds nothing.
        body_ +=
            QStringLiteral("\\pard\\plain\\fs2\\sl-%1\\slmult0\\par\n").arg(std::max(1, twips(mm)));
    }

    void writePage(const PreparedPage& page, bool last) {
        // Held for the whole page, since `all` and fills_ keep pointers into it; fills_ is cleared
        // so shading never comes from another page.
        const std::vector<Primitive> items = page.items();
        std::vector<const Primitive*> all;
        fills_.clear();
        for (const Primitive& p : items) {
            if (isShown(p) || isRule(p)) all.push_back(&p);
            if (p.kind == ObjectKind::Rect && p.fill.isValid()) fills_.push_back(&p);
        }
        // Stable, so boxes with the same top keep their drawing order.
        std::stable_sort(all.begin(), all.end(), [](const Primitive* a, const Primitive* b) {
            return a->rect.top() < b->rect.top();
        });
        // The shown boxes' bounds set the section's margins; an empty page takes 10 mm all round.
        double left = page.size.width(), top = page.size.height(), right = 0, bottom = 0;
        for (const Primitive* p : all) {
            left = std::min(left, p->rect.left()), top = std::min(top, p->rect.top());
            right = std::max(right, p->rect.right()), bottom = std::max(bottom, p->rect.bottom());
        }
        if (all.empty())
            left = top = 10, right = page.size.width() - 10, bottom = page.size.height() - 10;
        left_ = std::max(0.0, left);
        const bool landscape = page.size.width() > page.size.height();
        // Left margin at the leftmost box and right margin at the rightmost, top margin 1 mm above
        // the highest box. The bottom margin is the room below the lowest box less 3 mm, kept
        // within 0 to 3 mm: a box ending at 280 on a 297 mm page gives 3 mm.
        body_ += QStringLiteral(
                     "\\sectd\\sbkpage\\pgwsxn%1\\pghsxn%2\\marglsxn%3\\margrsxn%4\\margtsxn%5"
                     "\\margbsxn%6%7\n")
                     .arg(twips(page.size.width()))
                     .arg(twips(page.size.height()))
                     .arg(twips(left_))
                     .arg(twips(std::max(0.0, page.size.width() - right)))
                     .arg(twips(std::max(0.0, top - 1)))
                     .arg(twips(std::clamp(page.size.height() - bottom - 3, 0.0, 3.0)))
                     .arg(landscape ? QStringLiteral("\\lndscpsxn") : QString());
        // Rows: boxes whose heights overlap stand in one row. A page opens with a paragraph,
        // not a row: a word processor puts a row that opens a section on the page before.
        double y = std::max(0.0, top - 1);
        // Normally the first box lies 1 mm below y and that room is written as a spacing paragraph
        // before the first row; when it lies within 0.05 mm, or the page is empty, this tiny
        // paragraph opens the section instead.
        if (all.empty() || all.front()->rect.top() - y <= 0.05) space(0.05);
        // A box joins the row while its top is more than kTouching above the row's bottom: a row
        // ending at 50 takes a box at 49.6 but not one at 49.8.
        for (size_t i = 0; i < all.size();) {
            std::vector<const Primitive*> row{all[i]};
            double rowBottom = all[i]->rect.bottom();
            for (++i; i < all.size() && all[i]->rect.top() < rowBottom - kTouching; ++i) {
                row.push_back(all[i]);
                rowBottom = std::max(rowBottom, all[i]->rect.bottom());
            }
            if (const double gap = row.front()->rect.top() - y; gap > 0.05) space(gap);
            // A row written taller than its boxes, at least 0.2 mm, pushes y down so the next gap
            // is measured from its real foot.
            y = std::max(rowBottom, row.front()->rect.top() + writeRow(row));
        }
        body_ += QStringLiteral("\\pard\\plain\\fs2\\sl-20\\slmult0%1\n")
                     .arg(last ? QStringLiteral("\\par") : QStringLiteral("\\sect"));
    }

    // One table row; returns its height in mm.
    double writeRow(const std::vector<const Primitive*>& row) {
        std::vector<const Primitive*> boxes, rules;
        // Rules are kept apart to become borders; both kinds set the row's top and bottom.
        for (const Primitive* p : row) (isRule(*p) ? rules : boxes).push_back(p);
        double top = 1e9, bottom = -1e9;
        for (const Primitive* p : row)
            top = std::min(top, p->rect.top()), bottom = std::max(bottom, p->rect.bottom());
        // Cells: boxes whose widths overlap share one, stacked.
        std::stable_sort(boxes.begin(), boxes.end(), [](const Primitive* a, const Primitive* b) {
            return a->rect.left() < b->rect.left();
        });
        struct Cell {
            double left, right;
            std::vector<const Primitive*> items;
            bool ruleAbove = false, ruleBelow = false;
        };
        std::vector<Cell> cells;
        // Sorted by left, a box joins the last cell while its left lies more than kTouching inside
        // that cell's right edge; a new cell is at least 0.5 mm wide.
        for (const Primitive* p : boxes) {
            if (!cells.empty() && p->rect.left() < cells.back().right - kTouching) {
                cells.back().items.push_back(p);
                cells.back().right = std::max(cells.back().right, p->rect.right());
            } else {
                cells.push_back(
                    {p->rect.left(), std::max(p->rect.right(), p->rect.left() + 0.5), {p}});
            }
        }
        if (cells.empty())  // rules alone: a thin row of their own
            for (const Primitive* r : rules) cells.push_back({r->rect.left(), r->rect.right(), {}});
        // Cells made from rules alone come in drawing order, so they are sorted here.
        std::sort(cells.begin(), cells.end(),
                  [](const Cell& a, const Cell& b) { return a.left < b.left; });
        // A rule along the row's top or foot frames the cells it runs over.
        const double height = bottom - top;
        for (const Primitive* r : rules)
            for (Cell& c : cells)
                if (r->rect.left() < c.right - kTouching && r->rect.right() > c.left + kTouching) {
                    // The row's top third frames the cells above and its bottom third below: in a
                    // row from 10 to 16 mm, a rule at 11 is above and one at 15 below. A row with
                    // no height gets only rules above.
                    if (r->rect.top() <= top + height / 3) c.ruleAbove = true;
                    if (r->rect.top() >= bottom - height / 3 && height > 0) c.ruleBelow = true;
                }
        // A positive \trrh is a minimum height, a negative one exact.
        const double rowHeight = std::max(height, 0.2);
        const bool growing =
            std::any_of(boxes.begin(), boxes.end(), [](const Primitive* p) { return grows(*p); });
        QString defs = QStringLiteral(
                           "\\trowd\\trgaph0\\trleft0\\trrh%1\\trpaddl%2\\trpaddr%2\\trpaddfl3"
                           "\\trpaddfr3\\trpaddt0\\trpaddb0\\trpaddft3\\trpaddfb3\n")
                           .arg(growing ? twips(rowHeight) : -twips(rowHeight))
                           .arg(twips(kTextInset));
        // Every row starts at the margin: a word processor takes one left edge for a table.
        QString content;
        double x = left_;
        for (const Cell& c : cells) {
            // Room between cells becomes an empty cell, shaded when it lies on a filled rectangle;
            // each \cellx is a right edge measured from the margin.
            if (c.left > x + kTouching) {  // the room between two columns
                defs += cellFormat({}, false, false, shadeOf(QRectF(x, top, c.left - x, height))) +
                        QStringLiteral("\\cellx%1\n").arg(twips(c.left - left_));
                content += QStringLiteral("\\pard\\intbl\\plain\\fs2\\cell\n");
            }
            defs += cellFormat(c.items, c.ruleAbove, c.ruleBelow,
                               shadeOf(QRectF(c.left, top, c.right - c.left, height))) +
                    QStringLiteral("\\cellx%1\n").arg(twips(c.right - left_));
            content += cellContent(c.items, top) + QStringLiteral("\\cell\n");
            x = c.right;
        }
        // All cell definitions must come before the cells' contents in an RTF row.
        body_ += defs + content + QStringLiteral("\\row\n");
        return rowHeight;
    }

    // Width clamped between 1 and 75 twips: 0.2 mm gives 11.
    QString border(const char* side, double width, const QColor& c) {
        return QStringLiteral("\\clbrdr%1\\brdrs\\brdrw%2\\brdrcf%3")
            .arg(QLatin1String(side))
            .arg(std::clamp(twips(width), 1, 75))
            .arg(color(c));
    }

    // The fill of the shape a box stands on (a caption's dark strip, a row's shading): a cell
    // cannot lie on a shape, so it takes the shape's colour.
    QColor shadeOf(const QRectF& box) const {
        // Searched from the last drawn, so the topmost filled rectangle holding the whole box,
        // with kTouching to spare, gives the shade.
        for (auto p = fills_.rbegin(); p != fills_.rend(); ++p)
            if ((*p)->rect.adjusted(-kTouching, -kTouching, kTouching, kTouching).contains(box))
                return (*p)->fill;
        return {};
    }

    // `shade`: the fill of the shape behind the cell, if any.
    QString cellFormat(const std::vector<const Primitive*>& items, bool ruleAbove, bool ruleBelow,
                       const QColor& shade) {
        QString f;
        // Frames and a box's own fill apply only when the cell holds one box; vertical alignment
        // comes from the first box. A chart's fill and frame are not taken for the cell.
        const Primitive* only = items.size() == 1 ? items.front() : nullptr;
        const Qt::Alignment a = items.empty() ? Qt::AlignVCenter : items.front()->align;
        f += a & Qt::AlignTop      ? QStringLiteral("\\clvertalt")
             : a & Qt::AlignBottom ? QStringLiteral("\\clvertalb")
                                   : QStringLiteral("\\clvertalc");
        const int sides = only && only->kind != ObjectKind::Chart ? only->borders : 0;
        const double width = only ? only->borderWidth : 0.2;
        const QColor frame = only ? only->borderColor : QColor(Qt::black);
        if ((sides & BorderTop) || ruleAbove) f += border("t", width, frame);
        if (sides & BorderLeft) f += border("l", width, frame);
        if ((sides & BorderBottom) || ruleBelow) f += border("b", width, frame);
        if (sides & BorderRight) f += border("r", width, frame);
        const QColor fill =
            only && only->fill.isValid() && only->kind != ObjectKind::Chart ? only->fill : shade;
        if (fill.isValid()) f += QStringLiteral("\\clcbpat%1").arg(color(fill));
        return f;
    }

    // The boxes of one cell, top to bottom, each its paragraph(s), the room above each kept.
    QString cellContent(std::vector<const Primitive*> items, double top) {
        // The first box takes no space above it, its place left to the cell's vertical alignment;
        // later ones keep room over kTouching as paragraph space.
        std::stable_sort(items.begin(), items.end(), [](const Primitive* a, const Primitive* b) {
            return a->rect.top() < b->rect.top();
        });
        QString out;
        double y = top;
        for (size_t i = 0; i < items.size(); ++i) {
            const Primitive& p = *items[i];
            const double before = p.rect.top() - y;
            const QString spacing = before > kTouching && i > 0
                                        ? QStringLiteral("\\sb%1").arg(twips(before))
                                        : QString();
            if (i > 0) out += QStringLiteral("\\par\n");
            out += p.kind == ObjectKind::RichText ? richText(p, spacing)
                                                  : paragraph(p.align, spacing) + box(p);
            y = std::max(y, p.rect.bottom());
        }
        // An empty cell still needs a paragraph before its \cell.
        if (items.empty()) out += QStringLiteral("\\pard\\intbl\\plain\\fs2 ");
        return out;
    }

    static QString paragraph(Qt::Alignment a, const QString& spacing = {}) {
        // The paragraph's own mark in a tiny font: only the texts' sizes make a line tall.
        return QStringLiteral("\\pard\\intbl\\plain\\fs2%1%2 ").arg(alignment(a), spacing);
    }

    // Check boxes print as a checked or empty ballot-box character. An image is scaled into its
    // box keeping its shape: 400 × 200 pixels in a 30 × 30 mm box shows 30 × 15 mm.
    QString box(const Primitive& p) {
        switch (p.kind) {
            case ObjectKind::Text:
                return run(p.font, p.color, p.text);
            case ObjectKind::CheckBox:
                return run(p.font, p.color, p.checked ? u"\u2611" : u"\u2610");
            case ObjectKind::Image: {
                QSizeF size = p.image.size();
                size.scale(p.rect.size(), Qt::KeepAspectRatio);
                return picture(p.image, size);
            }
            default:  // charts and barcodes
                return picture(drawnAlone(p), p.rect.size());
        }
    }

    // The document's blocks as paragraphs, each fragment with its own font and colour.
    QString richText(const Primitive& p, const QString& spacing) {
        // A list item starts with its list's item text; fragments without a colour of their own
        // take the object's, and their fonts fill in from the object's font.
        const auto document = richTextDocument(p.markup, p.font, p.rect.width());
        QString out;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            const bool first = b == document->begin();
            if (!first) out += QStringLiteral("\\par\n");
            out += paragraph(b.blockFormat().alignment(), first ? spacing : QString());
            if (QTextList* list = b.textList())
                out += run(p.font, p.color, list->itemText(b) + u' ');
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                const QColor c = format.hasProperty(QTextFormat::ForegroundBrush)
                                     ? format.foreground().color()
                                     : p.color;
                out += run(format.font().resolve(p.font), c, fragment.text());
            }
        }
        return out;
    }

    QString body_;
    QStringList fonts_;
    std::vector<QColor> colors_;
    double left_ = 0;                      // the page's left margin, mm
    std::vector<const Primitive*> fills_;  // the page's filled rectangles, in drawing order
};

}  // namespace

QByteArray rtfDocument(const PreparedReport& report, const ExportProgress& progress) {
    return RtfWriter().document(report, progress);
}

}  // namespace ortelan::reports
