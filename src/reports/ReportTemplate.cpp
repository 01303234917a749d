/*
 * Reads a report template from XML into a ReportTemplate, and supplies the paper sizes and default
 * font it falls back on. parseTemplate runs a one-shot Reader over the bytes. Its read() hands
 * each <page> under the root to readPage and each <band> to readBand, which turns every child
 * element into an object through readObject; other elements are skipped. The attribute helpers
 * give defaults for absent attributes. Any unknown kind, non-numeric value or XML error is thrown
 * as a TemplateError naming the template and the line the reader has reached. loadTemplate opens a
 * file and passes its bytes and file name on.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace ortelan::reports {

namespace {

// Maps a band's lower-cased kind attribute to its BandKind; master, detail and plain names share a
// kind, and readBand tells detail bands apart by the name's prefix instead.
const QHash<QString, BandKind>& bandKinds() {
    static const QHash<QString, BandKind> kinds{
        {QStringLiteral("reporttitle"), BandKind::ReportTitle},
        {QStringLiteral("pageheader"), BandKind::PageHeader},
        {QStringLiteral("masterheader"), BandKind::DataHeader},
        {QStringLiteral("detailheader"), BandKind::DataHeader},
        {QStringLiteral("dataheader"), BandKind::DataHeader},
        {QStringLiteral("masterdata"), BandKind::Data},
        {QStringLiteral("detaildata"), BandKind::Data},
        {QStringLiteral("data"), BandKind::Data},
        {QStringLiteral("masterfooter"), BandKind::DataFooter},
        {QStringLiteral("detailfooter"), BandKind::DataFooter},
        {QStringLiteral("datafooter"), BandKind::DataFooter},
        {QStringLiteral("groupheader"), BandKind::GroupHeader},
        {QStringLiteral("groupfooter"), BandKind::GroupFooter},
        {QStringLiteral("reportsummary"), BandKind::ReportSummary},
        {QStringLiteral("pagefooter"), BandKind::PageFooter},
    };
    return kinds;
}

// Maps a lower-cased object element name to its ObjectKind; each kind appears once, so
// objectKindName's reverse lookup finds a single name.
const QHash<QString, ObjectKind>& objectKinds() {
    static const QHash<QString, ObjectKind> kinds{
        {QStringLiteral("text"), ObjectKind::Text},
        {QStringLiteral("line"), ObjectKind::Line},
        {QStringLiteral("rect"), ObjectKind::Rect},
        {QStringLiteral("ellipse"), ObjectKind::Ellipse},
        {QStringLiteral("image"), ObjectKind::Image},
        {QStringLiteral("barcode"), ObjectKind::Barcode},
        {QStringLiteral("checkbox"), ObjectKind::CheckBox},
        {QStringLiteral("richtext"), ObjectKind::RichText},
        {QStringLiteral("chart"), ObjectKind::Chart},
    };
    return kinds;
}

// Holds the XML stream and the template built so far; read() moves the template out, so one Reader
// yields one template.
class Reader {
  public:
    Reader(const QByteArray& xml, const QString& name) : xml_(xml) { report_.name = name; }

    ReportTemplate read() {
        // Set before any element is read, so objects read without a <page>, or before it, take the
        // default font; a later <page> font reaches only objects read after it.
        report_.page.font = defaultReportFont();
        if (!xml_.readNextStartElement() || xml_.name() != u"report")
            fail(QStringLiteral("Şablonun kök öğesi <report> değil."));
        // Each handler must leave the reader on its child's end element: readPage skips the rest,
        // readBand reads objects up to </band>, readObject reads the element's text.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"page")
                readPage();
            else if (xml_.name() == u"band")
                readBand();
            else
                xml_.skipCurrentElement();
        }
        // readNextStartElement returns false both at </report> and on malformed XML, so the
        // stream's error is checked only after the loop.
        if (xml_.hasError()) fail(xml_.errorString());
        return std::move(report_);
    }

  private:
    [[noreturn]] void fail(const QString& why) {
        throw TemplateError(QStringLiteral("Rapor şablonu okunamadı (%1, satır %2): %3")
                                .arg(report_.name)
                                .arg(xml_.lineNumber())
                                .arg(why));
    }

    // An absent attribute and an empty one both give the fallback's default of empty text, so
    // callers test isEmpty for both.
    QString attr(const char* name, const QString& fallback = {}) const {
        const QString key = QString::fromLatin1(name);
        return xml_.attributes().hasAttribute(key) ? xml_.attributes().value(key).toString()
                                                   : fallback;
    }
    // Absent or empty gives `fallback`; anything else must parse as a C-locale number or the read
    // fails, e.g. height="12.5" gives 12.5 while "12,5" or "12mm" throw.
    double number(const char* name, double fallback = 0) {
        const QString text = attr(name);
        if (text.isEmpty()) return fallback;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" bir sayı değil: %2").arg(QString::fromLatin1(name), text));
        return v;
    }
    // Case-insensitive: "True", "1" and "yes" are true, any other non-empty text such as "no" or
    // "on" is false; only an absent or empty attribute gives `fallback`.
    bool flag(const char* name, bool fallback = false) const {
        const QString text = attr(name).toLower();
        if (text.isEmpty()) return fallback;
        return text == u"true" || text == u"1" || text == u"yes";
    }

    void readPage() {
        ReportPage& page = report_.page;
        // Starts from the named paper, A4 when absent or unknown, then width and height override
        // either side; paper="A5" width="100" gives 100 × 210 mm.
        page.size = paperSize(attr("paper", QStringLiteral("A4")));
        page.size = {number("width", page.size.width()), number("height", page.size.height())};
        // Turned only while the size stands upright, so a paper already lying, such as DL at 220 ×
        // 110, keeps its size under landscape.
        if (attr("orientation") == u"landscape" && page.size.width() < page.size.height())
            page.size.transpose();
        // Four numbers in CSS order are moved into QMarginsF's left, top, right, bottom: "5 10 15
        // 20" gives left 20, top 5, right 10, bottom 15. One number sets all sides; any other
        // count keeps the margins as they were, and unparsable parts become 0 without failing.
        const QStringList m = attr("margins").split(u' ', Qt::SkipEmptyParts);
        if (m.size() == 4)  // top right bottom left, as in CSS
            page.margins =
                QMarginsF(m[3].toDouble(), m[0].toDouble(), m[1].toDouble(), m[2].toDouble());
        else if (m.size() == 1)
            page.margins =
                QMarginsF(m[0].toDouble(), m[0].toDouble(), m[0].toDouble(), m[0].toDouble());
        // Truncated and kept at least 1: columns="0" gives 1, "2.7" gives 2.
        page.columns = std::max(1, int(number("columns", 1)));
        page.columnGap = number("columnGap");
        // Parsed over the default font, not over a font an earlier <page> set.
        if (!attr("font").isEmpty()) page.font = parseFont(attr("font"), defaultReportFont());
        xml_.skipCurrentElement();
    }

    void readBand() {
        ReportBand band;
        // Lower-cased, so "MasterData" matches; a missing kind is empty and fails as unknown.
        const QString kind = attr("kind").toLower();
        if (!bandKinds().contains(kind))
            fail(QStringLiteral("bilinmeyen bant türü \"%1\"").arg(kind));
        band.kind = bandKinds().value(kind);
        // True for detailheader, detaildata and detailfooter.
        band.detail = kind.startsWith(u"detail");
        band.name = attr("name");
        band.dataset = attr("dataset");
        band.of = attr("of");
        band.condition = attr("condition");
        band.sort = attr("sort");
        band.height = number("height");
        band.stretch = flag("stretch");
        band.startNewPage = flag("startNewPage");
        band.keepTogether = flag("keepTogether");
        band.repeatOnEveryPage = flag("repeatOnEveryPage");
        // Only printOnFirstPage and printIfDetailEmpty default to true; every other flag defaults
        // to false.
        band.printOnFirstPage = flag("printOnFirstPage", true);
        band.printIfEmpty = flag("printIfEmpty");
        band.printIfDetailEmpty = flag("printIfDetailEmpty", true);
        band.printIf = attr("printIf");
        // Only Data bands need a dataset; the check runs before the band's objects are read.
        if (band.kind == BandKind::Data && band.dataset.isEmpty())
            fail(QStringLiteral("veri bandının \"dataset\" özelliği yok"));
        while (xml_.readNextStartElement()) band.objects.push_back(readObject());
        report_.bands.push_back(std::move(band));
    }

    ReportObject readObject() {
        ReportObject o;
        const QString kind = xml_.name().toString().toLower();
        if (!objectKinds().contains(kind))
            fail(QStringLiteral("bilinmeyen nesne \"%1\"").arg(kind));
        o.kind = objectKinds().value(kind);
        // A line may be given by its ends, tested on x1 alone; w and h are then signed, so x1="50"
        // x2="10" gives x 50 and w -40, and a missing y1 or y2 is 0.
        if (o.kind == ObjectKind::Line && !attr("x1").isEmpty()) {
            const double x1 = number("x1"), y1 = number("y1"), x2 = number("x2"), y2 = number("y2");
            o.x = x1, o.y = y1, o.w = x2 - x1, o.h = y2 - y1;
        } else {
            o.x = number("x"), o.y = number("y"), o.w = number("w"), o.h = number("h");
        }
        // Font parts fill in over the page font as read so far.
        o.font = parseFont(attr("font"), report_.page.font);
        o.align = parseAlign(attr("align"), attr("valign"));
        o.wrap = flag("wrap");
        o.stretch = flag("stretch");
        o.format = attr("format");
        o.hideZeros = flag("hideZeros");
        o.shrink = flag("shrink");
        // An unparsable colour name gives an invalid QColor, which for `fill` is no fill.
        if (!attr("color").isEmpty()) o.color = QColor(attr("color"));
        if (!attr("fill").isEmpty()) o.fill = QColor(attr("fill"));
        if (!attr("fillTo").isEmpty()) o.fillTo = QColor(attr("fillTo"));
        // Any value but "horizontal", including none, runs the gradient top to bottom.
        o.gradient = attr("gradient") == u"horizontal" ? Qt::Horizontal : Qt::Vertical;
        if (o.kind == ObjectKind::Chart && !o.fill.isValid()) o.fill = QColor(0x44, 0x72, 0xc4);
        // Rectangles and check boxes are framed on all sides unless `border` says otherwise; other
        // kinds have no frame by default.
        o.borders =
            parseBorders(attr("border", o.kind == ObjectKind::Rect || o.kind == ObjectKind::CheckBox
                                            ? QStringLiteral("ltrb")
                                            : QString()));
        // A line's thickness comes from "width", every other kind's frame from "borderWidth", both
        // 0.2 mm when absent.
        o.borderWidth = number(o.kind == ObjectKind::Line ? "width" : "borderWidth", 0.2);
        if (!attr("borderColor").isEmpty()) o.borderColor = QColor(attr("borderColor"));
        // Runs after borderColor, so a line's `color` wins over a borderColor given with it.
        if (o.kind == ObjectKind::Line && !attr("color").isEmpty()) o.borderColor = o.color;
        o.radius = number("radius");
        o.printIf = attr("printIf");
        o.file = attr("file");
        o.field = attr("field");
        // Read for every kind; code128 when absent, lower-cased either way.
        o.barcodeType = attr("type", QStringLiteral("code128")).toLower();
        o.showText = flag("showText", true);
        o.dataset = attr("dataset");
        o.label = attr("label");
        o.value = attr("value");
        if (o.kind == ObjectKind::Chart && (o.dataset.isEmpty() || o.value.isEmpty()))
            fail(QStringLiteral("grafiğin \"dataset\" ya da \"value\" özelliği yok"));
        // Both branches leave the reader on the object's end element; readElementText with
        // SkipChildElements drops the text inside any child elements of a plain text.
        o.text = o.kind == ObjectKind::RichText
                     ? readMarkup()
                     : xml_.readElementText(QXmlStreamReader::SkipChildElements);
        return o;
    }

    // A rich text's content, HTML: written as elements (<b>, <p align=...>), or as text
    // (escaped, as a writer of the model writes it, or in CDATA), or both mixed.
    QString readMarkup() {
        // The object's start tag is already read, so depth starts at 1 and the loop stops when the
        // object's own end tag brings it to 0.
        QString markup;
        for (int depth = 1; depth > 0 && !xml_.atEnd();) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::StartElement:
                    ++depth;
                    // Names are copied as read; attribute values are escaped again, since the
                    // reader handed them back decoded.
                    markup += u'<' + xml_.name().toString();
                    for (const QXmlStreamAttribute& a : xml_.attributes())
                        markup += QStringLiteral(" %1=\"%2\"")
                                      .arg(a.qualifiedName(), a.value().toString().toHtmlEscaped());
                    markup += u'>';
                    break;
                case QXmlStreamReader::EndElement: {
                    // br, hr and img get no closing tag: <br/> in the file comes out as "<br>".
                    static const QStringList empty{QStringLiteral("br"), QStringLiteral("hr"),
                                                   QStringLiteral("img")};
                    // The end tag that brings depth to 0 is the object's own and is not written.
                    if (--depth > 0 && !empty.contains(xml_.name().toString().toLower()))
                        markup += QStringLiteral("</%1>").arg(xml_.name().toString());
                    break;
                }
                case QXmlStreamReader::Characters:  // already HTML: "&lt;b&gt;" is a <b>
                    markup += xml_.text();
                    break;
                // Comments, processing instructions and other tokens add nothing to the markup.
                default:
                    break;
            }
        }
        return markup;
    }

    // "family, size, style", e.g. "Arial, 10, bold italic" gives Arial 10 pt, bold and italic, not
    // underlined. Empty parts keep base's value, but a style part that is present sets all three
    // styles, so "Arial,10," turns off a bold inherited from base.
    static QFont parseFont(const QString& described, const QFont& base) {
        QFont font = base;
        if (described.isEmpty()) return font;
        const QStringList parts = described.split(u',');
        if (!parts.value(0).trimmed().isEmpty()) font.setFamily(parts[0].trimmed());
        if (!parts.value(1).trimmed().isEmpty()) font.setPointSizeF(parts[1].trimmed().toDouble());
        const QString style = parts.value(2).toLower();
        if (parts.size() > 2) {
            font.setBold(style.contains(u"bold"));
            font.setItalic(style.contains(u"italic"));
            font.setUnderline(style.contains(u"underline"));
        }
        return font;
    }

    // Case-sensitive; anything unknown or empty falls back to left and vertically centred.
    static Qt::Alignment parseAlign(const QString& h, const QString& v) {
        Qt::Alignment a = h == u"right"     ? Qt::AlignRight
                          : h == u"center"  ? Qt::AlignHCenter
                          : h == u"justify" ? Qt::AlignJustify
                                            : Qt::AlignLeft;
        a |= v == u"top" ? Qt::AlignTop : v == u"bottom" ? Qt::AlignBottom : Qt::AlignVCenter;
        return a;
    }

    // "all", or any text holding the side letters: "tb" gives top and bottom, empty gives no
    // frame.
    static int parseBorders(const QString& sides) {
        if (sides == u"all") return BorderAll;
        int b = 0;
        if (sides.contains(u'l')) b |= BorderLeft;
        if (sides.contains(u't')) b |= BorderTop;
        if (sides.contains(u'r')) b |= BorderRight;
        if (sides.contains(u'b')) b |= BorderBottom;
        return b;
    }

    QXmlStreamReader xml_;
    ReportTemplate report_;
};

}  // namespace

QString objectKindName(ObjectKind kind) { return objectKinds().key(kind); }

QStringList paperNames() {
    return {QStringLiteral("A4"),     QStringLiteral("A5"), QStringLiteral("A3"),
            QStringLiteral("Letter"), QStringLiteral("DL"), QStringLiteral("C5")};
}

// Case-insensitive; an unknown name gives A4 upright at 210 × 297 mm, while DL and C5 come back
// wider than tall.
QSizeF paperSize(const QString& paper) {
    const QString p = paper.toUpper();
    if (p == u"A5") return {148, 210};
    if (p == u"A3") return {297, 420};
    if (p == u"LETTER") return {215.9, 279.4};
    if (p == u"DL") return {220, 110};  // envelope, printed lying
    if (p == u"C5") return {229, 162};
    return {210, 297};
}

QFont defaultReportFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    font.setHintingPreference(QFont::PreferNoHinting);  // the same line breaks at every resolution
    font.setKerning(false);
    return font;
}

ReportTemplate parseTemplate(const QByteArray& xml, const QString& name) {
    return Reader(xml, name).read();
}

// Only the file name, without its folder, becomes the template's name used in error messages.
ReportTemplate loadTemplate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Rapor şablonu açılamadı: %1").arg(path));
    return parseTemplate(file.readAll(), QFileInfo(path).fileName());
}

}  // namespace ortelan::reports
