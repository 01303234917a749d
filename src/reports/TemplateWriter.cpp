/*
 * Serialises a report template model to XML and saves it to disk. templateXml() drives a Writer
 * that emits a report root, one page element, then each band with its objects as children.
 * Attributes go out only when they differ from a default, and fonts only as differences from a
 * base: the default report font for the page, the page font for objects. saveTemplate() rejects
 * charts the reader would refuse, builds the XML in memory, writes it through a temporary file,
 * refreshes the .bak copy of the old file and commits.
 */
#include "TemplateWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace ortelan::reports {

namespace {

// Gives the shortest text that reads back as the same double, so 0.2 prints as "0.2" and 12.5 as
// "12.5", with no padding digits.
QString number(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// Opaque colours are written as #rrggbb and others as #aarrggbb, so the alpha survives.
QString colorName(const QColor& c) {
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Header, data and footer bands take a master or a detail name from band.detail. A value outside
// the enum gives an empty name.
QString bandKindName(const ReportBand& band) {
    switch (band.kind) {
        case BandKind::ReportTitle:
            return QStringLiteral("reportTitle");
        case BandKind::PageHeader:
            return QStringLiteral("pageHeader");
        case BandKind::DataHeader:
            return band.detail ? QStringLiteral("detailHeader") : QStringLiteral("masterHeader");
        case BandKind::Data:
            return band.detail ? QStringLiteral("detailData") : QStringLiteral("masterData");
        case BandKind::DataFooter:
            return band.detail ? QStringLiteral("detailFooter") : QStringLiteral("masterFooter");
        case BandKind::GroupHeader:
            return QStringLiteral("groupHeader");
        case BandKind::GroupFooter:
            return QStringLiteral("groupFooter");
        case BandKind::ReportSummary:
            return QStringLiteral("reportSummary");
        case BandKind::PageFooter:
            return QStringLiteral("pageFooter");
    }
    return {};
}

// "family,size,style" with the parts that differ from `base` (a bare style still needs its
// place, and an empty style turns bold, italic and underline off).
QString fontText(const QFont& font, const QFont& base) {
    QStringList style;
    if (font.bold()) style << QStringLiteral("bold");
    if (font.italic()) style << QStringLiteral("italic");
    if (font.underline()) style << QStringLiteral("underline");
    // Worked cases against a base of family F at 10 pt: F at 12 pt bold gives ",12,bold"; family G
    // at 10 pt regular gives "G", its empty size trimmed; bold alone gives ",,bold"; a regular
    // font over a bold base gives ",,", where the empty style is kept. Trailing empties are
    // trimmed only when the style matches.
    const bool sameStyle = font.bold() == base.bold() && font.italic() == base.italic() &&
                           font.underline() == base.underline();
    QStringList parts{
        font.family() == base.family() ? QString() : font.family(),
        font.pointSizeF() == base.pointSizeF() ? QString() : number(font.pointSizeF())};
    if (!sameStyle) parts << style.join(u' ');
    while (!parts.isEmpty() && parts.last().isEmpty() && sameStyle) parts.removeLast();
    return parts.join(u',');
}

// The horizontal checks run right, then centre, then justify. Left or no flag gives an empty text,
// and writeObject() then leaves the attribute out.
QString alignText(Qt::Alignment a) {
    if (a & Qt::AlignRight) return QStringLiteral("right");
    if (a & Qt::AlignHCenter) return QStringLiteral("center");
    if (a & Qt::AlignJustify) return QStringLiteral("justify");
    return {};
}

// Only top and bottom are named; anything else gives an empty text and no valign attribute.
QString valignText(Qt::Alignment a) {
    if (a & Qt::AlignTop) return QStringLiteral("top");
    if (a & Qt::AlignBottom) return QStringLiteral("bottom");
    return {};
}

// Other sets list their sides in the fixed order l, t, r, b, so left plus bottom gives "lb" and no
// border gives an empty string.
QString bordersText(int borders) {
    if (borders == BorderAll) return QStringLiteral("all");
    QString sides;
    if (borders & BorderLeft) sides += u'l';
    if (borders & BorderTop) sides += u't';
    if (borders & BorderRight) sides += u'r';
    if (borders & BorderBottom) sides += u'b';
    return sides;
}

class Writer {
  public:
    explicit Writer(QByteArray* out) : xml_(out) {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
    }

    // Bands follow the page in model order, each handed the page font so that its objects are
    // written as differences from it.
    void write(const ReportTemplate& report) {
        xml_.writeStartDocument();
        xml_.writeStartElement(QStringLiteral("report"));
        xml_.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        xml_.writeAttribute(QStringLiteral("unit"), QStringLiteral("mm"));
        writePage(report.page);
        for (const ReportBand& band : report.bands) writeBand(band, report.page.font);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

  private:
    void attr(const char* name, const QString& value) {
        xml_.writeAttribute(QString::fromLatin1(name), value);
    }
    void attrIf(bool write, const char* name, const QString& value) {
        if (write) attr(name, value);
    }
    // Writes a boolean only when it differs from its fallback, so printOnFirstPage, whose fallback
    // is true, appears only as "false".
    void flag(const char* name, bool value, bool fallback = false) {
        attrIf(value != fallback, name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    void writePage(const ReportPage& page) {
        xml_.writeEmptyElement(QStringLiteral("page"));
        QString paper;
        bool landscape = false;
        // Matches the size against each named paper, upright or turned. A page of 297 × 210
        // against a paper listed as 210 × 297 takes that name with landscape. A turned match needs
        // a paper taller than it is wide. With no match at all, the raw width and height are
        // written.
        for (const QString& name : paperNames()) {
            const QSizeF size = paperSize(name);
            if (page.size == size) {
                paper = name;
            } else if (page.size == size.transposed() && size.width() < size.height()) {
                paper = name;
                landscape = true;
            }
            if (!paper.isEmpty()) break;
        }
        if (paper.isEmpty()) {
            attr("width", number(page.size.width()));
            attr("height", number(page.size.height()));
        } else {
            attr("paper", paper);
            attrIf(landscape, "orientation", QStringLiteral("landscape"));
        }
        const QMarginsF m = page.margins;
        // Margins go out as one attribute in the order top, right, bottom, left, for example "10 5
        // 10 5".
        attr("margins",
             QStringList{number(m.top()), number(m.right()), number(m.bottom()), number(m.left())}
                 .join(u' '));
        attrIf(page.columns != 1, "columns", QString::number(page.columns));
        attrIf(page.columnGap != 0, "columnGap", number(page.columnGap));
        const QFont base = defaultReportFont();
        attrIf(!(page.font == base), "font", fontText(page.font, base));
    }

    void writeBand(const ReportBand& band, const QFont& pageFont) {
        xml_.writeStartElement(QStringLiteral("band"));
        attr("kind", bandKindName(band));
        attrIf(!band.name.isEmpty(), "name", band.name);
        attrIf(!band.dataset.isEmpty(), "dataset", band.dataset);
        attrIf(!band.of.isEmpty(), "of", band.of);
        attrIf(!band.condition.isEmpty(), "condition", band.condition);
        attrIf(!band.sort.isEmpty(), "sort", band.sort);
        attr("height", number(band.height));
        flag("stretch", band.stretch);
        flag("startNewPage", band.startNewPage);
        flag("keepTogether", band.keepTogether);
        flag("repeatOnEveryPage", band.repeatOnEveryPage);
        flag("printOnFirstPage", band.printOnFirstPage, true);
        flag("printIfEmpty", band.printIfEmpty);
        flag("printIfDetailEmpty", band.printIfDetailEmpty, true);
        attrIf(!band.printIf.isEmpty(), "printIf", band.printIf);
        for (const ReportObject& o : band.objects) writeObject(o, pageFont);
        xml_.writeEndElement();
    }

    // The element is named after the object's kind and always carries x, y, w and h. Other
    // attributes are left out at their defaults: black colour, no fill, border width 0.2, code128
    // and showText true.
    void writeObject(const ReportObject& o, const QFont& pageFont) {
        const bool line = o.kind == ObjectKind::Line;
        xml_.writeStartElement(objectKindName(o.kind));
        attr("x", number(o.x));
        attr("y", number(o.y));
        attr("w", number(o.w));
        attr("h", number(o.h));
        attrIf(!(o.font == pageFont), "font", fontText(o.font, pageFont));
        attrIf(!alignText(o.align).isEmpty(), "align", alignText(o.align));
        attrIf(!valignText(o.align).isEmpty(), "valign", valignText(o.align));
        flag("wrap", o.wrap);
        flag("stretch", o.stretch);
        attrIf(!o.format.isEmpty(), "format", o.format);
        flag("hideZeros", o.hideZeros);
        flag("shrink", o.shrink);
        // A line's colour is its pen's, read back into both.
        const QColor color = line ? o.borderColor : o.color;
        attrIf(color != QColor(Qt::black), "color", colorName(color));
        attrIf(o.fill.isValid(), "fill", colorName(o.fill));
        attrIf(o.fillTo.isValid(), "fillTo", colorName(o.fillTo));
        attrIf(o.gradient == Qt::Horizontal, "gradient", QStringLiteral("horizontal"));
        const bool framed = o.kind == ObjectKind::Rect || o.kind == ObjectKind::CheckBox;
        // Rectangles and check boxes default to BorderAll. One of them with no borders is written
        // as border="", which keeps the empty set.
        attrIf(o.borders != (framed ? BorderAll : 0), "border", bordersText(o.borders));
        // A line writes its pen width as width and takes no borderColor attribute, because its pen
        // colour has already gone out as color.
        attrIf(o.borderWidth != 0.2, line ? "width" : "borderWidth", number(o.borderWidth));
        attrIf(!line && o.borderColor != QColor(Qt::black), "borderColor",
               colorName(o.borderColor));
        attrIf(o.radius != 0, "radius", number(o.radius));
        attrIf(!o.printIf.isEmpty(), "printIf", o.printIf);
        attrIf(!o.file.isEmpty(), "file", o.file);
        attrIf(!o.field.isEmpty(), "field", o.field);
        attrIf(o.barcodeType != u"code128", "type", o.barcodeType);
        flag("showText", o.showText, true);
        attrIf(!o.dataset.isEmpty(), "dataset", o.dataset);
        attrIf(!o.label.isEmpty(), "label", o.label);
        attrIf(!o.value.isEmpty(), "value", o.value);
        // A rich text's markup too goes as escaped text: the reader takes it as the HTML it is.
        if (!o.text.isEmpty()) xml_.writeCharacters(o.text);
        xml_.writeEndElement();
    }

    QXmlStreamWriter xml_;
};

QString cannotWrite(const QString& path, const QString& why) {
    return QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, why);
}

// What the reader would refuse is not written: a chart needs its dataset and its value.
void refuseUnreadable(const ReportTemplate& report) {
    // Bands are numbered from 1 in the message, so a chart in bands[2] is reported as in the 3rd
    // band. The first offending chart stops the save before any file is touched.
    for (size_t b = 0; b < report.bands.size(); ++b)
        for (const ReportObject& o : report.bands[b].objects)
            if (o.kind == ObjectKind::Chart && (o.dataset.isEmpty() || o.value.isEmpty()))
                throw TemplateError(
                    QStringLiteral("%1. banttaki grafiğin veri kümesi ya da değeri boş. "
                                   "Grafiğin \"Veri Kümesi\" ve \"Değer\" özelliklerini "
                                   "doldurunuz.")
                        .arg(b + 1));
}

}  // namespace

QByteArray templateXml(const ReportTemplate& report) {
    QByteArray xml;
    Writer(&xml).write(report);
    return xml;
}

QString backupPath(const QString& path) { return path + QStringLiteral(".bak"); }

void saveTemplate(const ReportTemplate& report, const QString& path) {
    refuseUnreadable(report);
    const QByteArray xml = templateXml(report);
    // A directory at the path is refused, with its own reason, before QSaveFile is tried on it.
    if (QFileInfo(path).isDir())
        throw TemplateError(cannotWrite(path, QStringLiteral("bir klasör")));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file beside the target. A failed open or a short write
    // throws here, and the uncommitted temporary file is discarded, leaving the old file
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        throw TemplateError(cannotWrite(path, file.errorString()));
    // A copy, not a move: the old file stays in place until the new one replaces it whole.
    if (QFileInfo(path).isFile()) {
        // The previous backup is removed first because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(backupPath(path));
        QFile::copy(path, backupPath(path));
    }
    // commit() puts the temporary file in place of the target in one step.
    if (!file.commit()) throw TemplateError(cannotWrite(path, file.errorString()));
}

}  // namespace ortelan::reports
