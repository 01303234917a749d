/*
 * Writes the visible data columns of a `BandedGrid` as an .xlsx workbook, plain text, HTML or XML.
 * `exportGrid` asks for a path, adds the kind's extension when none was typed, and calls
 * `writeExport`. `writeExport` writes through a `QSaveFile` and commits it only after the whole
 * content is written. Every write failure is thrown by `cannotWrite` as a `std::runtime_error`,
 * which `exportGrid` shows to the user. `fillExportMenu` adds one action per kind, in the order of
 * `kKinds`.
 */
#include "GridExport.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamWriter>
#include <stdexcept>

#include "BandedGrid.h"
#include "MessageService.h"
#include "db/Money.h"

namespace ortelan::ui {

namespace {

// One entry per export kind: the title for the dialog and the menu, the extension added when none
// is typed, and the dialog's file filter.
struct KindInfo {
    ExportKind kind;
    const char* caption;
    const char* extension;
    const char* filter;
};

// The workbook is a real .xlsx file, so it is offered under its own extension.
const KindInfo kKinds[] = {
    {ExportKind::Excel, "Microsoft Excel Belgesi", "xlsx", "Microsoft Excel Belgesi (*.xlsx)"},
    {ExportKind::Text, "Metin Belgesi", "txt", "Metin Belgeleri (*.txt)"},
    {ExportKind::Html, "Web Sayfası", "html", "Web Sayfası (*.htm *.html)"},
    {ExportKind::Xml, "XML Belgesi", "xml", "XML Belgesi (*.xml)"},
};

const KindInfo& info(ExportKind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    // An unlisted kind falls back to the workbook.
    return kKinds[0];
}

// The shown data columns in the order the user sees them.
std::vector<int> exportedColumns(const BandedGrid& grid) {
    std::vector<int> out;
    // Left band first, then middle, then right; within a band, the order of the column list.
    for (Band band : {Band::Left, Band::Middle, Band::Right})
        for (size_t i = 0; i < grid.columns().size(); ++i) {
            const GridColumn& c = grid.column(int(i));
            // Hidden, row-number, icon and indicator columns are skipped, as are fields the
            // dataset lacks, so `valueAt` never sees an index of -1 for an exported column.
            if (c.band == band && c.visible && c.kind == GridColumn::Kind::Field &&
                grid.dataset()->columnIndex(c.field) >= 0)
                out.push_back(int(i));
        }
    return out;
}

QVariant valueAt(const BandedGrid& grid, int row, int column) {
    const db::Dataset& rows = *grid.dataset();
    return rows.value(row, rows.columnIndex(grid.column(column).field));
}

// A column of icons alone exports the stored value, since a file has no icons.
QString textAt(const BandedGrid& grid, int row, int column) {
    const GridColumn& c = grid.column(column);
    const QVariant v = valueAt(grid, row, column);
    // Anything else goes through `cellText`, so files show mapped and lookup texts as the grid
    // does.
    return c.iconMap.isEmpty() || !c.valueMap.isEmpty() ? cellText(c, v) : v.toString();
}

void writeTextLike(ExportKind kind, const BandedGrid& grid, const std::vector<int>& columns,
                   QIODevice& out) {
    const int rows = grid.dataset()->rowCount();
    // One `Satir` element per row and one `Alan` element per cell, carrying the field name and
    // caption as attributes and the trimmed text as content.
    if (kind == ExportKind::Xml) {
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("Tablo"));
        for (int r = 0; r < rows; ++r) {
            xml.writeStartElement(QStringLiteral("Satir"));
            for (int c : columns) {
                xml.writeStartElement(QStringLiteral("Alan"));
                xml.writeAttribute(QStringLiteral("ad"), grid.column(c).field);
                xml.writeAttribute(QStringLiteral("baslik"), grid.column(c).caption.trimmed());
                xml.writeCharacters(textAt(grid, r, c).trimmed());
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndDocument();
        return;
    }
    // The stream buffers its output and flushes when it goes out of scope, before `writeExport`
    // commits.
    QTextStream text(&out);
    text.setEncoding(QStringConverter::Utf8);
    if (kind == ExportKind::Text) {
        for (int r = 0; r < rows; ++r) {
            // Every cell is preceded by a bar, so two columns give "|a|b"; there is no header line
            // and no closing bar.
            for (int c : columns) text << u'|' << textAt(grid, r, c);
            text << '\n';
        }
        return;
    }
    text << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
            "table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
            "td,th{border:1px solid #999;padding:2px "
            "6px}th{background:#e8e8e8}</style></head><body>\n<table>\n<tr>";
    for (int c : columns)
        text << "<th>" << grid.column(c).caption.trimmed().toHtmlEscaped() << "</th>";
    text << "</tr>\n";
    for (int r = 0; r < rows; ++r) {
        text << "<tr>";
        for (int c : columns) {
            // Right-aligned columns, such as money and quantities, keep their alignment in the
            // table.
            const bool right = grid.column(c).alignment.testFlag(Qt::AlignRight);
            text << (right ? "<td align=\"right\">" : "<td>") << textAt(grid, r, c).toHtmlEscaped()
                 << "</td>";
        }
        text << "</tr>\n";
    }
    text << "</table>\n</body></html>\n";
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    throw std::runtime_error(
        QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, why).toStdString());
}

// The library writes only to a named file: the workbook is made aside, then saved as a whole.
QByteArray workbook(const BandedGrid& grid, const std::vector<int>& columns, const QString& path) {
    // The scratch directory and the built file are removed when this function returns, after the
    // bytes have been read.
    const QTemporaryDir scratch;
    const QString built = scratch.filePath(QStringLiteral("tablo.xlsx"));
    lxw_workbook* book =
        scratch.isValid() ? workbook_new(QFile::encodeName(built).constData()) : nullptr;
    // A workbook that cannot be created is thrown as a write failure of the chosen path.
    if (!book) cannotWrite(path, scratch.errorString());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* quantity = workbook_add_format(book);
    format_set_num_format(quantity, "#,##0.0000");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& c = grid.column(columns[i]);
        worksheet_write_string(sheet, 0, lxw_col_t(i), c.caption.trimmed().toUtf8().constData(),
                               header);
        // The pixel width is divided by 7 to get the sheet's character units: 80 pixels gives
        // about 11.4.
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), c.width / 7.0, nullptr);
    }
    const int rows = grid.dataset()->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const GridColumn& c = grid.column(columns[i]);
            const QVariant v = valueAt(grid, r, columns[i]);
            // Row 0 holds the captions, so data row r goes to sheet row r + 1.
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(i);
            // Null values leave the sheet cell empty.
            if (v.isNull()) continue;
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                // Dates are written as real dates with the dd.mm.yyyy format, so the sheet can
                // sort and compute on them.
                worksheet_write_datetime(sheet, row, col, &when, date);
            } else if (c.iconMap.isEmpty() && c.valueMap.isEmpty() && !c.lookupTexts &&
                       (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                        v.typeId() == QMetaType::LongLong)) {
                // Only unmapped columns write numbers; mapped and lookup columns write their shown
                // text instead.
                const bool isMoney =
                    c.format == ValueFormat::Money || c.format == ValueFormat::Amount;
                // the cents the grid shows, so the sheet's own sums agree with the footer
                worksheet_write_number(sheet, row, col,
                                       isMoney ? db::Money::fromValue(v).toDouble() : v.toDouble(),
                                       isMoney                             ? money
                                       : c.format == ValueFormat::Quantity ? quantity
                                                                           : nullptr);
            } else {
                worksheet_write_string(sheet, row, col,
                                       textAt(grid, r, columns[i]).trimmed().toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // The file is only written out when the workbook is closed, so the result is read back after
    // that.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) cannotWrite(path, QString::fromUtf8(lxw_strerror(result)));
    QFile made(built);
    if (!made.open(QIODevice::ReadOnly)) cannotWrite(path, made.errorString());
    return made.readAll();
}

}  // namespace

// Through a save file: a failed write (a full disk) leaves the old file and no cut one.
void writeExport(ExportKind kind, const BandedGrid& grid, const QString& path) {
    // The column set is worked out once and shared by every format.
    const std::vector<int> columns = exportedColumns(grid);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) cannotWrite(path, file.errorString());
    // The workbook is finished in memory before anything is written, so a workbook failure throws
    // before the save file holds any data.
    if (kind == ExportKind::Excel)
        file.write(workbook(grid, columns, path));
    else
        writeTextLike(kind, grid, columns, file);
    // A `QSaveFile` that is never committed, including one abandoned by a thrown error, is
    // discarded and the old file stays.
    if (!file.commit()) cannotWrite(path, file.errorString());
}

bool exportGrid(QWidget* parent, const BandedGrid& grid, ExportKind kind) {
    const KindInfo& k = info(kind);
    QString path = messages().saveFileName(parent, QString::fromUtf8(k.caption), QDir::homePath(),
                                           QString::fromUtf8(k.filter));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return false;
    // The kind's extension is added only when there is none: "rapor" becomes "rapor.xlsx", while a
    // typed "rapor.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += u'.' + QString::fromLatin1(k.extension);
    try {
        writeExport(kind, grid, path);
        return true;
    } catch (const std::exception& e) {
        // Every failure ends here, so the caller only sees `false`, the same result as a cancel.
        showException(parent, QString::fromUtf8(e.what()));
        return false;
    }
}

void fillExportMenu(QMenu* menu, const BandedGrid* grid, const BandedGrid* xmlGrid) {
    for (const KindInfo& k : kKinds) {
        QAction* action = menu->addAction(QString::fromUtf8(k.caption));
        const ExportKind kind = k.kind;
        // An XML export may read a separate grid when one is given; every other kind reads `grid`.
        const BandedGrid* written = kind == ExportKind::Xml && xmlGrid ? xmlGrid : grid;
        // The action keeps the grid pointers, so both grids must outlive the menu; the menu is the
        // connection's context and its parent widget owns the dialogs.
        QObject::connect(action, &QAction::triggered, menu, [menu, written, kind] {
            exportGrid(menu->parentWidget(), *written, kind);
        });
    }
}

}  // namespace ortelan::ui
