// ortelan-helpdoc: turns the help text (Markdown, UTF-8) into the A4 PDF "Yardim.pdf" that
// sits beside the program and is opened by "Yardım Konuları".
//
//   ortelan-helpdoc Yardim.md Yardim.pdf
//
// Runs at build time without a display: the offscreen platform is chosen unless the caller
// picked one. The PDF is written through a save file, so a failed run never leaves a
// half-written document behind that the build would take as up to date.

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <QTextTableCell>
#include <QtGlobal>
#include <cmath>
#include <cstdio>
#include <limits>

#ifndef ORTELAN_VERSION
#error "ORTELAN_VERSION comes from the CMake project"
#endif

namespace {

const QString kFontFamily = QStringLiteral("DejaVu Sans");
const QString kMonoFamily = QStringLiteral("DejaVu Sans Mono");
constexpr qreal kBodyPointSize = 10.0;
constexpr qreal kPageMarginMm = 18.0;
constexpr int kResolutionDpi = 300;

const QColor kHeadingColor(0x1f, 0x3a, 0x5f);
const QColor kRuleColor(0x9a, 0xa8, 0xb8);
const QColor kTableBorderColor(0xb4, 0xbe, 0xc8);
const QColor kTableHeaderBackground(0xe6, 0xec, 0xf2);
const QColor kCodeBackground(0xf2, 0xf2, 0xf2);
const QColor kFooterColor(0x60, 0x60, 0x60);

QString titleLine() {
    return QStringLiteral("Dravik Ortelan Hesap Yönetim %1 — Yardım")
        .arg(QString::fromLatin1(ORTELAN_VERSION));
}

// A build runs without a desktop session; the note about its missing runtime folder is noise.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    const QString line = qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

int fail(const QString& message) {
    std::fprintf(stderr, "ortelan-helpdoc: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Sizes are given in points. The text layout takes margins, paddings and borders in pixels
// of a 96 dpi screen and scales them to the PDF writer itself; the painter that draws the
// footer works in the writer's own pixels.
class Units {
  public:
    explicit Units(qreal deviceDpi) : devicePerPoint_(deviceDpi / 72.0) {}
    qreal pt(qreal points) const { return points * kLayoutPerPoint; }
    qreal devicePt(qreal points) const { return points * devicePerPoint_; }

  private:
    static constexpr qreal kLayoutPerPoint = 96.0 / 72.0;
    qreal devicePerPoint_;
};

void setBlockChars(QTextCursor& cursor, const QTextBlock& block, qreal pointSize, bool bold,
                   const QColor& color, const QString& family = QString()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        QTextCharFormat format = fragment.charFormat();
        format.clearProperty(QTextFormat::FontSizeAdjustment);
        format.setFontPointSize(pointSize);
        if (bold) format.setFontWeight(QFont::Bold);
        if (color.isValid()) format.setForeground(color);
        if (!family.isEmpty()) format.setFontFamilies({family});
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

bool isCodeBlock(const QTextBlock& block) {
    return block.isValid() && (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
                               block.blockFormat().nonBreakableLines());
}

bool isInsideTable(const QTextBlock& block) { return QTextCursor(block).currentTable() != nullptr; }

// Title, headings, paragraphs and code blocks.
void styleBlocks(QTextDocument& doc, const Units& u) {
    QTextCursor cursor(&doc);
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        const int level = blockFormat.headingLevel();

        if (first) {
            // The title line the tool put in front of the text.
            first = false;
            setBlockChars(cursor, block, 19.0, true, kHeadingColor);
            blockFormat.setAlignment(Qt::AlignHCenter);
            blockFormat.setTopMargin(u.pt(6));
            blockFormat.setBottomMargin(u.pt(14));
            blockFormat.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                                    QTextLength(QTextLength::PercentageLength, 100));
            cursor.setPosition(block.position());
            cursor.setBlockFormat(blockFormat);
            continue;
        }

        if (level > 0) {
            const qreal size = level == 1 ? 15.0 : level == 2 ? 12.0 : 11.0;
            setBlockChars(cursor, block, size, true, kHeadingColor);
            blockFormat.setTopMargin(u.pt(level == 1 ? 16 : 10));
            blockFormat.setBottomMargin(u.pt(level == 1 ? 6 : 4));
            cursor.setPosition(block.position());
            cursor.setBlockFormat(blockFormat);
            continue;
        }

        if (isCodeBlock(block)) {
            // One shaded box for the whole code block: space only above its first line and
            // below its last.
            setBlockChars(cursor, block, 9.0, false, QColor(), kMonoFamily);
            blockFormat.setBackground(kCodeBackground);
            blockFormat.setLeftMargin(u.pt(8));
            blockFormat.setTopMargin(isCodeBlock(block.previous()) ? 0 : u.pt(2));
            blockFormat.setBottomMargin(isCodeBlock(block.next()) ? 0 : u.pt(8));
            cursor.setPosition(block.position());
            cursor.setBlockFormat(blockFormat);
            continue;
        }

        blockFormat.setTopMargin(0);
        if (isInsideTable(block)) {
            blockFormat.setBottomMargin(0);
        } else if (block.textList()) {
            blockFormat.setBottomMargin(u.pt(2.5));
        } else {
            blockFormat.setBottomMargin(u.pt(6));
            // A paragraph right after a list keeps some distance from it.
            if (block.previous().textList()) blockFormat.setTopMargin(u.pt(5));
        }
        blockFormat.setLineHeight(112, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);
    }
}

void collectTables(QTextFrame* frame, QList<QTextTable*>& tables) {
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        if (auto* table = qobject_cast<QTextTable*>(child)) tables.append(table);
        collectTables(child, tables);
    }
}

// Natural width of the widest text in a column, in layout pixels.
qreal columnTextWidth(QTextTable* table, int column, const QFont& bodyFont) {
    QFont bold = bodyFont;
    bold.setBold(true);
    const QFontMetricsF plain(bodyFont);
    const QFontMetricsF heading(bold);
    qreal widest = 0;
    for (int row = 0; row < table->rows(); ++row) {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        widest = qMax(widest, (row == 0 ? heading : plain).horizontalAdvance(text));
    }
    return widest;
}

void styleTables(QTextDocument& doc, const Units& u, qreal textWidth) {
    QList<QTextTable*> tables;
    collectTables(doc.rootFrame(), tables);
    for (QTextTable* table : tables) {
        QTextTableFormat format = table->format();
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setBorder(1);
        format.setBorderBrush(kTableBorderColor);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(u.pt(3.5));
        format.setHeaderRowCount(1);
        format.setTopMargin(u.pt(2));
        format.setBottomMargin(u.pt(8));
        format.setAlignment(Qt::AlignLeft);
        if (table->columns() == 2) {
            // The left column names a thing, the right one explains it: the left one gets
            // the room its names need, within limits, the rest goes to the explanations.
            const qreal needed =
                columnTextWidth(table, 0, doc.defaultFont()) + 2 * u.pt(3.5) + u.pt(6);
            const qreal percent = qBound(12.0, std::ceil(100.0 * needed / textWidth), 38.0);
            format.setColumnWidthConstraints(
                {QTextLength(QTextLength::PercentageLength, percent),
                 QTextLength(QTextLength::PercentageLength, 100.0 - percent)});
        }
        table->setFormat(format);

        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat cellFormat = cell.format();
            cellFormat.setBackground(kTableHeaderBackground);
            cell.setFormat(cellFormat);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(bold);
        }
    }
}

QTextDocumentFragment cellContents(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return QTextDocumentFragment(cursor);
}

// Moves the rows from `row` on into a new table that starts a page, with the header rows
// repeated, so that no row is cut in two.
void splitTable(QTextDocument& doc, QTextTable* table, int row) {
    const int rows = table->rows();
    const int columns = table->columns();
    const int header = table->format().headerRowCount();

    struct Cell {
        QTextDocumentFragment contents;
        QTextCharFormat format;
    };
    QList<Cell> moved;
    QList<int> sourceRows;
    for (int r = 0; r < header; ++r) sourceRows.append(r);
    for (int r = row; r < rows; ++r) sourceRows.append(r);
    for (int r : sourceRows)
        for (int c = 0; c < columns; ++c)
            moved.append({cellContents(table, r, c), table->cellAt(r, c).format()});

    QTextTableFormat format = table->format();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    format.setTopMargin(0);
    table->removeRows(row, rows - row);

    QTextCursor cursor(&doc);
    cursor.setPosition(table->lastPosition() + 1);
    QTextTable* rest = cursor.insertTable(int(sourceRows.size()), columns, format);
    for (int r = 0; r < sourceRows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const Cell& cell = moved.at(r * columns + c);
            QTextTableCell target = rest->cellAt(r, c);
            target.setFormat(cell.format);
            target.firstCursorPosition().insertFragment(cell.contents);
        }
    }
}

// Page ends fall where a reader expects them:
// - a heading left at the foot of a page moves to the next page together with its text;
// - a short table that a page end would cut moves to the next page whole, with the
//   heading or sentence that introduces it;
// - a longer table is cut between rows, never inside one.
// Later content only moves down, so a pass in document order settles every page; a table
// split changes the blocks themselves, so the pass starts again after one.
void paginate(QTextDocument& doc, qreal pageHeight, qreal minimumSpace) {
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const auto pageOf = [pageHeight](qreal y) { return int(y / pageHeight); };
    // Qt's incremental relayout after a format change can leave later blocks unplaced;
    // every change is therefore followed by a layout from scratch.
    const QSizeF pageSize = doc.pageSize();
    const auto relayout = [&doc, pageSize] {
        doc.setPageSize(QSizeF(pageSize.width(), pageSize.height() + 1));
        doc.setPageSize(pageSize);
    };
    const auto breakBefore = [&](const QTextBlock& block) {
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        relayout();
    };
    const auto tableBreakBefore = [&](QTextTable* table) {
        QTextFrameFormat format = table->frameFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        table->setFrameFormat(format);
        relayout();
    };
    const auto rowIsCut = [&](QTextTable* table, int row) {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                const QRectF rect = layout->blockBoundingRect(it.currentBlock());
                top = qMin(top, rect.top());
                bottom = qMax(bottom, rect.bottom());
            }
        }
        return top < bottom && pageOf(top) != pageOf(bottom - 1);
    };

    for (int pass = 0; pass < 100; ++pass) {
        bool split = false;
        for (QTextBlock block = doc.begin().next(); block.isValid() && !split;
             block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();

            if (QTextTable* own = QTextCursor(block).currentTable()) {
                const QTextTableCell cell = own->cellAt(block.position());
                const int header = own->format().headerRowCount();
                if (cell.row() > header && cell.column() == 0 &&
                    block.position() == cell.firstPosition() && rowIsCut(own, cell.row())) {
                    splitTable(doc, own, cell.row());
                    relayout();
                    split = true;
                }
                continue;
            }

            if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
            const bool heading = format.headingLevel() > 0;
            const bool introduces = heading || block.text().trimmed().endsWith(u':');

            // Is this block followed by a table that a page end would cut?
            const QTextBlock next = block.next();
            QTextTable* table = next.isValid() ? QTextCursor(next).currentTable() : nullptr;
            if (table && next.position() == table->firstPosition() &&
                !(table->frameFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
                const QRectF tableRect = layout->frameBoundingRect(table);
                const int header = table->format().headerRowCount();
                const bool cut = pageOf(tableRect.top()) != pageOf(tableRect.bottom() - 1);
                const bool small = tableRect.height() <= pageHeight * 0.45;
                const bool firstRowCut = table->rows() > header && rowIsCut(table, header);
                if (cut && (small || firstRowCut)) {
                    if (introduces)
                        breakBefore(block);
                    else
                        tableBreakBefore(table);
                    continue;
                }
            }

            if (heading) {
                const QRectF rect = layout->blockBoundingRect(block);
                const qreal pageEnd = (pageOf(rect.top()) + 1) * pageHeight;
                if (pageEnd - rect.bottom() < minimumSpace) breakBefore(block);
            }
        }
        if (!split) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietMessages);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("kullanım: ortelan-helpdoc YARDIM.md YARDIM.pdf"));
    const QString sourcePath = args.at(1);
    const QString targetPath = args.at(2);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 okunamadı: %2").arg(sourcePath, source.errorString()));
    const QByteArray bytes = source.readAll();
    auto decode = QStringDecoder(QStringConverter::Utf8);
    // The text names the version as @SURUM@; the build gives it.
    const QString markdown =
        QString(decode(bytes))
            .replace(QStringLiteral("@SURUM@"), QString::fromLatin1(ORTELAN_VERSION));
    if (decode.hasError()) return fail(QStringLiteral("%1 geçerli UTF-8 değil").arg(sourcePath));
    if (markdown.trimmed().isEmpty()) return fail(QStringLiteral("%1 boş").arg(sourcePath));

    if (!QFontDatabase::families().contains(kFontFamily))
        std::fprintf(stderr,
                     "ortelan-helpdoc: uyarı: \"%s\" yazı tipi yok, yerine benzeri kullanılıyor\n",
                     kFontFamily.toLocal8Bit().constData());

    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 yazılamadı: %2").arg(targetPath, target.errorString()));

    QPdfWriter writer(&target);
    writer.setResolution(kResolutionDpi);
    writer.setTitle(titleLine());
    writer.setCreator(QStringLiteral("Dravik Ortelan"));
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                    QPageLayout::Millimeter));
    const Units u(writer.logicalDpiY());

    QTextDocument doc;
    QFont bodyFont(kFontFamily);
    bodyFont.setPointSizeF(kBodyPointSize);
    doc.setDefaultFont(bodyFont);
    doc.setDocumentMargin(0);
    doc.setMarkdown(QStringLiteral("# ") + titleLine() + QStringLiteral("\n\n") + markdown,
                    QTextDocument::MarkdownDialectGitHub);
    doc.documentLayout()->setPaintDevice(&writer);
    styleBlocks(doc, u);

    // The printable area holds the text and, under it, a footer with the page number.
    const QRectF paintRect = writer.pageLayout().paintRectPixels(writer.resolution());
    QFont footerFont(kFontFamily);
    footerFont.setPointSizeF(7.5);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    const qreal footerHeight = u.devicePt(11) + footerMetrics.height();
    const QSizeF bodySize(paintRect.width(), paintRect.height() - footerHeight);
    styleTables(doc, u, bodySize.width() * 96.0 / writer.logicalDpiX());
    doc.setPageSize(bodySize);
    paginate(doc, bodySize.height(), u.devicePt(kBodyPointSize) * 4.5);

    const int pages = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("%1 için PDF başlatılamadı").arg(targetPath));
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !writer.newPage()) {
            painter.end();
            return fail(QStringLiteral("%1: yeni sayfa açılamadı").arg(targetPath));
        }
        painter.save();
        painter.translate(0, -page * bodySize.height());
        doc.drawContents(&painter, QRectF(QPointF(0, page * bodySize.height()), bodySize));
        painter.restore();

        const qreal ruleY = bodySize.height() + u.devicePt(7);
        painter.setPen(QPen(kRuleColor, u.devicePt(0.5)));
        painter.drawLine(QPointF(0, ruleY), QPointF(bodySize.width(), ruleY));
        painter.setFont(footerFont);
        painter.setPen(kFooterColor);
        const QRectF footerRect(0, ruleY + u.devicePt(3), bodySize.width(), footerMetrics.height());
        painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignVCenter, titleLine());
        painter.drawText(footerRect, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Sayfa %1 / %2").arg(page + 1).arg(pages));
    }
    if (!painter.end()) return fail(QStringLiteral("%1 yazılamadı").arg(targetPath));
    if (!target.commit())
        return fail(QStringLiteral("%1 kaydedilemedi: %2").arg(targetPath, target.errorString()));
    return 0;
}
