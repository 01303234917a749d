/*
 * Builds the tables of editable properties that the designer shows for report objects, bands and
 * pages. Each Property pairs a caption and an editor kind with a getter that reads one member into
 * a QVariant and a setter that writes a QVariant back into it. Small templates over
 * pointers-to-member make the number, flag, text, colour, font and choice rows, and per-kind
 * builders join them in display order, with placed() putting the position and size rows first.
 * objectTypes, bandTypes and pageProperties build their tables once into function-local statics
 * and return references, which panelRows turns into panel lines. objectType and bandType look up
 * an entry and fall back to the first entry when none matches.
 */
#include "DesignProperties.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "DesignDocument.h"

namespace ortelan::reports {

namespace {

// A numeric row over a double member: the getter returns it unchanged, the setter stores the value
// after passing it through snapped(…, 0); choices stay empty and the unit is millimetres unless
// given.
template <class T>
Property<T> number(const QString& caption, double T::*member,
                   const QString& unit = QStringLiteral("mm")) {
    return {caption,
            PropertyKind::Number,
            [member](const T& t) { return QVariant(t.*member); },
            [member](T& t, const QVariant& v) { t.*member = snapped(v.toDouble(), 0); },
            {},
            unit};
}

// A tick-box row: the stored bool is whatever QVariant::toBool makes of the written value.
template <class T>
Property<T> flag(const QString& caption, bool T::*member) {
    return {caption, PropertyKind::Bool, [member](const T& t) { return QVariant(t.*member); },
            [member](T& t, const QVariant& v) { t.*member = v.toBool(); }};
}

// The kind lets one string member be edited as a single line, a memo or rich text while reading
// and writing it the same way.
template <class T>
Property<T> text(const QString& caption, QString T::*member,
                 PropertyKind kind = PropertyKind::Text) {
    return {caption, kind, [member](const T& t) { return QVariant(t.*member); },
            [member](T& t, const QVariant& v) { t.*member = v.toString(); }};
}

// A colour as "#rrggbb"; an empty text is no colour, or `fallback` where one is needed.
template <class T>
Property<T> color(const QString& caption, QColor T::*member, QColor fallback = {}) {
    return {caption, PropertyKind::Color,
            [member](const T& t) {
                // An invalid colour reads as an empty text; an opaque one reads as #rrggbb, a
                // translucent one as #aarrggbb so its alpha survives a round trip.
                const QColor& c = t.*member;
                return QVariant(c.isValid()
                                    ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb)
                                    : QString());
            },
            [member, fallback](T& t, const QVariant& v) {
                // Surrounding spaces are dropped, so a text of only spaces counts as empty and
                // stores the fallback; the default fallback is an invalid QColor, which reads back
                // as empty.
                const QString name = v.toString().trimmed();
                t.*member = name.isEmpty() ? fallback : QColor(name);
            }};
}

// get and set are plain function pointers, so only captureless lambdas can be passed; the font
// member is read or written whole and each part touches one attribute of it.
template <class T>
Property<T> fontPart(const QString& caption, QFont T::*member, PropertyKind kind,
                     QVariant (*get)(const QFont&), void (*set)(QFont&, const QVariant&)) {
    Property<T> p{caption, kind, [member, get](const T& t) { return get(t.*member); },
                  [member, set](T& t, const QVariant& v) { set(t.*member, v); }};
    // Only the size part is a Number, so it alone is measured in points.
    if (kind == PropertyKind::Number) p.unit = QStringLiteral("pt");
    return p;
}

template <class T>
std::vector<Property<T>> fontProperties(QFont T::*font) {
    // Five rows in fixed order: family, size, bold, italic, underline.
    return {
        fontPart<T>(
            QStringLiteral("Yazı Tipi"), font, PropertyKind::FontFamily,
            [](const QFont& f) { return QVariant(f.family()); },
            [](QFont& f, const QVariant& v) { f.setFamily(v.toString()); }),
        fontPart<T>(
            QStringLiteral("Yazı Boyutu"), font, PropertyKind::Number,
            [](const QFont& f) { return QVariant(f.pointSizeF()); },
            [](QFont& f, const QVariant& v) {
                // The size never goes below one point: a written 0 or a negative value stores 1.0.
                f.setPointSizeF(std::max(1.0, snapped(v.toDouble(), 0)));
            }),
        fontPart<T>(
            QStringLiteral("Kalın"), font, PropertyKind::Bool,
            [](const QFont& f) { return QVariant(f.bold()); },
            [](QFont& f, const QVariant& v) { f.setBold(v.toBool()); }),
        fontPart<T>(
            QStringLiteral("İtalik"), font, PropertyKind::Bool,
            [](const QFont& f) { return QVariant(f.italic()); },
            [](QFont& f, const QVariant& v) { f.setItalic(v.toBool()); }),
        fontPart<T>(
            QStringLiteral("Altı Çizili"), font, PropertyKind::Bool,
            [](const QFont& f) { return QVariant(f.underline()); },
            [](QFont& f, const QVariant& v) { f.setUnderline(v.toBool()); }),
    };
}

// A choice among texts, each standing for one value of the member.
template <class T, class V>
Property<T> choice(const QString& caption, std::function<V(const T&)> read,
                   std::function<void(T&, V)> write, std::vector<std::pair<QString, V>> options) {
    // The shown texts, in option order, become the editor's list of choices.
    QStringList texts;
    for (const auto& [shown, value] : options) texts << shown;
    return {caption, PropertyKind::Choice,
            [read, options](const T& t) {
                // The first option whose value equals the member's value gives the text; with no
                // match the result is a null QVariant and the editor shows no choice.
                const V now = read(t);
                for (const auto& [shown, value] : options)
                    if (value == now) return QVariant(shown);
                return QVariant();
            },
            [write, options](T& t, const QVariant& v) {
                // Every option whose text matches is written, so a text not among the options
                // changes nothing; with duplicate texts the last match would win.
                for (const auto& [shown, value] : options)
                    if (shown == v.toString()) write(t, value);
            },
            texts};
}

// `side` is one bit of the borders mask; ticking sets it and unticking clears it, leaving the
// other sides alone, e.g. Left|Top with Top unticked becomes Left.
ObjectProperty border(const QString& caption, int side) {
    return {caption, PropertyKind::Bool,
            [side](const ReportObject& o) { return QVariant((o.borders & side) != 0); },
            [side](ReportObject& o, const QVariant& v) {
                o.borders = v.toBool() ? (o.borders | side) : (o.borders & ~side);
            }};
}

std::vector<ObjectProperty> frameProperties() {
    // Four side flags, then width, then colour; an emptied line colour becomes black rather than
    // none.
    return {border(QStringLiteral("Sol Çizgi"), BorderLeft),
            border(QStringLiteral("Üst Çizgi"), BorderTop),
            border(QStringLiteral("Sağ Çizgi"), BorderRight),
            border(QStringLiteral("Alt Çizgi"), BorderBottom),
            number(QStringLiteral("Çizgi Kalınlığı"), &ReportObject::borderWidth),
            color(QStringLiteral("Çizgi Rengi"), &ReportObject::borderColor, QColor(Qt::black))};
}

// A fill that runs from the fill colour into a second one, down or across.
std::vector<ObjectProperty> fillProperties(const QString& caption) {
    // Neither fill colour has a fallback, so emptying either stores an invalid colour.
    return {color(caption, &ReportObject::fill),
            color(QStringLiteral("Geçiş Rengi"), &ReportObject::fillTo),
            choice<ReportObject, Qt::Orientation>(
                QStringLiteral("Geçiş Yönü"), [](const ReportObject& o) { return o.gradient; },
                [](ReportObject& o, Qt::Orientation way) { o.gradient = way; },
                {{QStringLiteral("Yukarıdan Aşağı"), Qt::Vertical},
                 {QStringLiteral("Soldan Sağa"), Qt::Horizontal}})};
}

// Concatenates the groups in the order given, which is the order the rows appear in the panel.
std::vector<ObjectProperty> joined(std::initializer_list<std::vector<ObjectProperty>> parts) {
    std::vector<ObjectProperty> rows;
    for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

ObjectProperty printCondition() {
    return text(QStringLiteral("Yazdırma Koşulu"), &ReportObject::printIf);
}

std::vector<ObjectProperty> textProperties() {
    using Align = Qt::Alignment;
    // The getter sees only the horizontal bits and the setter replaces only those, so the vertical
    // part survives: Right|Bottom with Ortaya chosen becomes HCenter|Bottom. When no horizontal
    // bit is set, no option matches and nothing is shown.
    const auto horizontal = choice<ReportObject, Align>(
        QStringLiteral("Yatay Hizalama"),
        [](const ReportObject& o) { return o.align & Qt::AlignHorizontal_Mask; },
        [](ReportObject& o, Align a) { o.align = (o.align & ~Qt::AlignHorizontal_Mask) | a; },
        {{QStringLiteral("Sola"), Qt::AlignLeft},
         {QStringLiteral("Ortaya"), Qt::AlignHCenter},
         {QStringLiteral("Sağa"), Qt::AlignRight},
         {QStringLiteral("İki Yana"), Qt::AlignJustify}});
    // The same masking on the vertical bits keeps the horizontal choice intact.
    const auto vertical = choice<ReportObject, Align>(
        QStringLiteral("Dikey Hizalama"),
        [](const ReportObject& o) { return o.align & Qt::AlignVertical_Mask; },
        [](ReportObject& o, Align a) { o.align = (o.align & ~Qt::AlignVertical_Mask) | a; },
        {{QStringLiteral("Üste"), Qt::AlignTop},
         {QStringLiteral("Ortaya"), Qt::AlignVCenter},
         {QStringLiteral("Alta"), Qt::AlignBottom}});
    // Text objects list the text first, then font, alignment and text colour, fill, layout flags
    // and format, frame, and the print condition last.
    return joined({{text(QStringLiteral("Metin"), &ReportObject::text, PropertyKind::Memo)},
                   fontProperties(&ReportObject::font),
                   {horizontal, vertical,
                    color(QStringLiteral("Yazı Rengi"), &ReportObject::color, QColor(Qt::black))},
                   fillProperties(QStringLiteral("Dolgu Rengi")),
                   {flag(QStringLiteral("Satır Kaydır"), &ReportObject::wrap),
                    flag(QStringLiteral("Uzayabilir"), &ReportObject::stretch),
                    flag(QStringLiteral("Küçülterek Sığdır"), &ReportObject::shrink),
                    text(QStringLiteral("Biçim"), &ReportObject::format),
                    flag(QStringLiteral("Sıfırları Gizle"), &ReportObject::hideZeros)},
                   frameProperties(),
                   {printCondition()}});
}

// A line's colour is its pen's; the file keeps one colour for both.
std::vector<ObjectProperty> lineProperties() {
    // A line has no frame sides or fill, only width, colour and condition.
    return {number(QStringLiteral("Çizgi Kalınlığı"), &ReportObject::borderWidth),
            {QStringLiteral("Çizgi Rengi"), PropertyKind::Color,
             [](const ReportObject& o) { return QVariant(o.borderColor.name()); },
             [](ReportObject& o, const QVariant& v) {
                 // Empty or unparsable text gives an invalid QColor, which is replaced by black
                 // before both members are set, so a line always keeps a valid colour and its two
                 // colour members stay equal.
                 const QColor c(v.toString().trimmed());
                 o.borderColor = o.color = c.isValid() ? c : QColor(Qt::black);
             }},
            printCondition()};
}

// Rectangles add a corner radius to fill and frame.
std::vector<ObjectProperty> rectProperties() {
    return joined(
        {fillProperties(QStringLiteral("Dolgu Rengi")),
         frameProperties(),
         {number(QStringLiteral("Köşe Yuvarlaklığı"), &ReportObject::radius), printCondition()}});
}

// Ellipses have one frame tick in place of four sides.
std::vector<ObjectProperty> ellipseProperties() {
    return joined(
        {fillProperties(QStringLiteral("Dolgu Rengi")),
         {{QStringLiteral("Çerçeve"), PropertyKind::Bool,
           [](const ReportObject& o) { return QVariant(o.borders != 0); },
           [](ReportObject& o, const QVariant& v) { o.borders = v.toBool() ? BorderAll : 0; }},
          number(QStringLiteral("Çizgi Kalınlığı"), &ReportObject::borderWidth),
          color(QStringLiteral("Çizgi Rengi"), &ReportObject::borderColor, QColor(Qt::black)),
          printCondition()}});
}

// The formatting lives in the text itself; the font is where it starts from.
std::vector<ObjectProperty> richTextProperties() {
    // The font rows still come right after the text, as for plain text, but alignment and the
    // layout flags other than stretch are left out.
    return joined({{text(QStringLiteral("Metin"), &ReportObject::text, PropertyKind::RichText)},
                   fontProperties(&ReportObject::font),
                   {color(QStringLiteral("Yazı Rengi"), &ReportObject::color, QColor(Qt::black))},
                   fillProperties(QStringLiteral("Dolgu Rengi")),
                   {flag(QStringLiteral("Uzayabilir"), &ReportObject::stretch)},
                   frameProperties(),
                   {printCondition()}});
}

// One bar for each row of a dataset: the label and the value are expressions over its
// fields (Fr_Rapor_Alt."EVRAK_TIPI"), without brackets.
std::vector<ObjectProperty> chartProperties() {
    // The dataset is chosen from the fixed report dataset names and stored as its name text.
    return joined({{text(QStringLiteral("Başlık"), &ReportObject::text),
                    {QStringLiteral("Veri Kümesi"), PropertyKind::Choice,
                     [](const ReportObject& o) { return QVariant(o.dataset); },
                     [](ReportObject& o, const QVariant& v) { o.dataset = v.toString(); },
                     reportDatasetNames()},
                    text(QStringLiteral("Etiket"), &ReportObject::label),
                    text(QStringLiteral("Değer"), &ReportObject::value),
                    text(QStringLiteral("Biçim"), &ReportObject::format)},
                   fillProperties(QStringLiteral("Çubuk Rengi")),
                   {color(QStringLiteral("Yazı Rengi"), &ReportObject::color, QColor(Qt::black))},
                   fontProperties(&ReportObject::font),
                   frameProperties(),
                   {printCondition()}});
}

std::vector<ObjectProperty> imageProperties() {
    // Built by appending rather than joined, with the same result: file and field, then the frame
    // rows, then the condition.
    std::vector<ObjectProperty> rows{text(QStringLiteral("Dosya"), &ReportObject::file),
                                     text(QStringLiteral("Alan"), &ReportObject::field)};
    for (auto& p : frameProperties()) rows.push_back(p);
    rows.push_back(printCondition());
    return rows;
}

std::vector<ObjectProperty> barcodeProperties() {
    // The type is stored as a short identifier while the panel shows its display name; a stored
    // identifier not among the three shows no choice.
    return {text(QStringLiteral("Veri"), &ReportObject::text),
            choice<ReportObject, QString>(
                QStringLiteral("Tür"), [](const ReportObject& o) { return o.barcodeType; },
                [](ReportObject& o, QString type) { o.barcodeType = type; },
                {{QStringLiteral("Code 128"), QStringLiteral("code128")},
                 {QStringLiteral("EAN-13"), QStringLiteral("ean13")},
                 {QStringLiteral("QR"), QStringLiteral("qr")}}),
            flag(QStringLiteral("Metni Göster"), &ReportObject::showText), printCondition()};
}

std::vector<ObjectProperty> checkBoxProperties() {
    // The expression is held in the text member; the colour falls back to black when emptied.
    return {text(QStringLiteral("İfade"), &ReportObject::text),
            color(QStringLiteral("İşaret Rengi"), &ReportObject::color, QColor(Qt::black)),
            number(QStringLiteral("Çizgi Kalınlığı"), &ReportObject::borderWidth),
            printCondition()};
}

// Position and size rows come first for every object kind, then the kind's own rows.
std::vector<ObjectProperty> placed(std::vector<ObjectProperty> own) {
    std::vector<ObjectProperty> rows = placeProperties();
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// Built anew at each call site, so every band kind that uses it gets its own copy with the same
// fixed dataset list.
BandProperty datasetChoice() {
    return {QStringLiteral("Veri Kümesi"), PropertyKind::Choice,
            [](const ReportBand& b) { return QVariant(b.dataset); },
            [](ReportBand& b, const QVariant& v) { b.dataset = v.toString(); },
            reportDatasetNames()};
}

// The properties every band has, then those of its kind.
std::vector<BandProperty> bandProperties(BandKind kind) {
    // Height, name and stretch come first for every band kind, and the print condition is appended
    // last for every kind.
    std::vector<BandProperty> rows{number(QStringLiteral("Yükseklik"), &ReportBand::height),
                                   text(QStringLiteral("Ad"), &ReportBand::name),
                                   flag(QStringLiteral("Uzayabilir"), &ReportBand::stretch)};
    // These rows are built once and inserted into several kinds, so a band kind shows only those
    // that apply to it.
    const auto of = text(QStringLiteral("Bağlı Olduğu Bant"), &ReportBand::of);
    const auto repeat =
        flag(QStringLiteral("Her Sayfada Tekrarla"), &ReportBand::repeatOnEveryPage);
    const auto newPage = flag(QStringLiteral("Yeni Sayfada Başla"), &ReportBand::startNewPage);
    const auto ifEmpty = flag(QStringLiteral("Boşken de Yazdır"), &ReportBand::printIfEmpty);
    const auto firstPage =
        flag(QStringLiteral("İlk Sayfada Yazdır"), &ReportBand::printOnFirstPage);
    switch (kind) {
        case BandKind::Data:
            // Only data bands pick a dataset and a sort order.
            rows.insert(rows.end(), {datasetChoice(),
                                     text(QStringLiteral("Sıralama"), &ReportBand::sort), newPage,
                                     flag(QStringLiteral("Alt Verisi Boşken de Yazdır"),
                                          &ReportBand::printIfDetailEmpty)});
            break;
        case BandKind::DataHeader:
            rows.insert(rows.end(), {of, repeat, ifEmpty});
            break;
        case BandKind::DataFooter:
            rows.insert(rows.end(), {of, ifEmpty});
            break;
        case BandKind::GroupHeader:
            rows.insert(rows.end(),
                        {text(QStringLiteral("Koşul"), &ReportBand::condition), of,
                         flag(QStringLiteral("Bir Arada Tut"), &ReportBand::keepTogether), newPage,
                         repeat, firstPage});
            break;
        case BandKind::GroupFooter:
            rows.push_back(of);
            break;
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            rows.push_back(firstPage);
            break;
        // Title and summary bands get just the common rows and the print condition.
        case BandKind::ReportTitle:
        case BandKind::ReportSummary:
            break;
    }
    rows.push_back(text(QStringLiteral("Yazdırma Koşulu"), &ReportBand::printIf));
    return rows;
}

// Margin getter and setter are QMarginsF member functions picked by the caller; a written value
// below zero stores 0, e.g. -5 becomes 0.
PageProperty margin(const QString& caption, qreal (QMarginsF::*get)() const,
                    void (QMarginsF::*set)(qreal)) {
    return {caption,
            PropertyKind::Number,
            [get](const ReportPage& p) { return QVariant((p.margins.*get)()); },
            [set](ReportPage& p, const QVariant& v) {
                (p.margins.*set)(std::max(0.0, snapped(v.toDouble(), 0)));
            },
            {},
            QStringLiteral("mm")};
}

// A page side is never shorter than 10 mm: writing 3 stores 10.0.
PageProperty pageSide(const QString& caption, qreal (QSizeF::*get)() const,
                      void (QSizeF::*set)(qreal)) {
    return {caption,
            PropertyKind::Number,
            [get](const ReportPage& p) { return QVariant((p.size.*get)()); },
            [set](ReportPage& p, const QVariant& v) {
                (p.size.*set)(std::max(10.0, snapped(v.toDouble(), 0)));
            },
            {},
            QStringLiteral("mm")};
}

}  // namespace

// Built on first call and kept; every object type's list starts with copies of these four rows.
const std::vector<ObjectProperty>& placeProperties() {
    static const std::vector<ObjectProperty> rows{
        number(QStringLiteral("Sol"), &ReportObject::x),
        number(QStringLiteral("Üst"), &ReportObject::y),
        number(QStringLiteral("Genişlik"), &ReportObject::w),
        number(QStringLiteral("Yükseklik"), &ReportObject::h)};
    return rows;
}

const std::vector<ObjectType>& objectTypes() {
    // Each entry gives the kind, its caption, a pair of numbers and its placed property list; the
    // table is built on first call and references to it stay valid.
    static const std::vector<ObjectType> types{
        {ObjectKind::Text, QStringLiteral("Metin"), {40, 5}, placed(textProperties())},
        {ObjectKind::Line, QStringLiteral("Çizgi"), {40, 0}, placed(lineProperties())},
        {ObjectKind::Rect, QStringLiteral("Dikdörtgen"), {40, 10}, placed(rectProperties())},
        {ObjectKind::Ellipse, QStringLiteral("Elips"), {20, 10}, placed(ellipseProperties())},
        {ObjectKind::Image, QStringLiteral("Resim"), {30, 20}, placed(imageProperties())},
        {ObjectKind::Barcode, QStringLiteral("Barkod"), {40, 12}, placed(barcodeProperties())},
        {ObjectKind::CheckBox, QStringLiteral("Onay Kutusu"), {4, 4}, placed(checkBoxProperties())},
        {ObjectKind::RichText,
         QStringLiteral("Zengin Metin"),
         {60, 10},
         placed(richTextProperties())},
        {ObjectKind::Chart, QStringLiteral("Grafik"), {100, 50}, placed(chartProperties())},
    };
    return types;
}

// Every kind of object has its entry.
const ObjectType& objectType(ObjectKind kind) {
    // A linear search; a debug build asserts that the kind has an entry, and a release build falls
    // back to the first, the text type.
    const auto& types = objectTypes();
    const auto found = std::find_if(types.begin(), types.end(),
                                    [kind](const ObjectType& type) { return type.kind == kind; });
    Q_ASSERT(found != types.end());
    return found != types.end() ? *found : types.front();
}

const std::vector<BandType>& bandTypes() {
    // The table order is the order of the returned list. Header, data and footer kinds appear
    // twice, once as master and once as detail, and since rows come from the kind alone, master
    // and detail bands of one kind share the same rows.
    static const std::vector<BandType> types = [] {
        const struct {
            BandKind kind;
            bool detail;
            const char* caption;
        } kinds[] = {
            {BandKind::ReportTitle, false, "Rapor Başlığı"},
            {BandKind::PageHeader, false, "Sayfa Başlığı"},
            {BandKind::DataHeader, false, "Ana Veri Başlığı"},
            {BandKind::GroupHeader, false, "Grup Başlığı"},
            {BandKind::Data, false, "Ana Veri"},
            {BandKind::DataHeader, true, "Alt Veri Başlığı"},
            {BandKind::Data, true, "Alt Veri"},
            {BandKind::DataFooter, true, "Alt Veri Altlığı"},
            {BandKind::GroupFooter, false, "Grup Altlığı"},
            {BandKind::DataFooter, false, "Ana Veri Altlığı"},
            {BandKind::ReportSummary, false, "Rapor Özeti"},
            {BandKind::PageFooter, false, "Sayfa Altlığı"},
        };
        std::vector<BandType> list;
        for (const auto& k : kinds)
            list.push_back(
                {k.kind, k.detail, QString::fromUtf8(k.caption), bandProperties(k.kind)});
        return list;
    }();
    return types;
}

// Matches kind and detail together; with no match the first entry, the report title, is returned.
const BandType& bandType(const ReportBand& band) {
    for (const BandType& type : bandTypes())
        if (type.kind == band.kind && type.detail == band.detail) return type;
    return bandTypes().front();
}

// A master data band on Fr_Rapor_Ust named "X" gets the title "Ana Veri: Fr_Rapor_Ust (X)"; an
// empty dataset or name adds nothing.
QString bandTitle(const ReportBand& band) {
    QString title = bandType(band).caption;
    if (!band.dataset.isEmpty()) title += QStringLiteral(": ") + band.dataset;
    if (!band.name.isEmpty()) title += QStringLiteral(" (%1)").arg(band.name);
    return title;
}

ReportBand newBand(const BandType& type) {
    ReportBand band;
    band.kind = type.kind;
    band.detail = type.detail;
    // Data bands start 6 high and all other bands 10.
    band.height = type.kind == BandKind::Data ? 6 : 10;
    // Only data bands get a dataset: detail bands Fr_Rapor_Alt and master ones Fr_Rapor_Ust; other
    // kinds keep an empty one.
    if (type.kind == BandKind::Data)
        band.dataset =
            type.detail ? QStringLiteral("Fr_Rapor_Alt") : QStringLiteral("Fr_Rapor_Ust");
    return band;
}

const std::vector<PageProperty>& pageProperties() {
    static const std::vector<PageProperty> rows = [] {
        using Size = QSizeF;
        std::vector<std::pair<QString, QString>> papers;
        // Each paper maps to its own name; "Özel" maps to an empty name so it has something to
        // match.
        for (const QString& name : paperNames()) papers.push_back({name, name});
        papers.push_back({QStringLiteral("Özel"), QString()});
        std::vector<PageProperty> list{
            choice<ReportPage, QString>(
                QStringLiteral("Kâğıt"),
                [](const ReportPage& p) {
                    // A page matches a paper in either orientation; no match returns an empty
                    // name, which equals the "Özel" option's value, so a custom size shows as
                    // "Özel".
                    for (const QString& name : paperNames()) {
                        const QSizeF size = paperSize(name);
                        if (p.size == size || p.size == size.transposed()) return name;
                    }
                    return QString();
                },
                [](ReportPage& p, QString name) {
                    // Choosing "Özel" leaves the size as it is; the sides are then edited
                    // directly.
                    if (name.isEmpty()) return;
                    // The new paper takes the page's current orientation, e.g. a landscape page
                    // switched to another paper is transposed to landscape.
                    const bool lying = p.size.width() > p.size.height();
                    p.size = paperSize(name);
                    if (lying != (p.size.width() > p.size.height())) p.size.transpose();
                },
                papers),
            choice<ReportPage, bool>(
                QStringLiteral("Yönlendirme"),
                [](const ReportPage& p) { return p.size.width() > p.size.height(); },
                [](ReportPage& p, bool lying) {
                    // The page is transposed only when the orientation changes; a square page
                    // reads as Dikey, and choosing Yatay transposes it to the same square, so it
                    // still reads as Dikey.
                    if (lying != (p.size.width() > p.size.height())) p.size.transpose();
                },
                {{QStringLiteral("Dikey"), false}, {QStringLiteral("Yatay"), true}}),
            pageSide(QStringLiteral("Genişlik"), &Size::width, &Size::setWidth),
            pageSide(QStringLiteral("Yükseklik"), &Size::height, &Size::setHeight),
            margin(QStringLiteral("Sol Kenar Boşluğu"), &QMarginsF::left, &QMarginsF::setLeft),
            margin(QStringLiteral("Üst Kenar Boşluğu"), &QMarginsF::top, &QMarginsF::setTop),
            margin(QStringLiteral("Sağ Kenar Boşluğu"), &QMarginsF::right, &QMarginsF::setRight),
            margin(QStringLiteral("Alt Kenar Boşluğu"), &QMarginsF::bottom, &QMarginsF::setBottom),
            {QStringLiteral("Sütun Sayısı"),
             PropertyKind::Number,
             [](const ReportPage& p) { return QVariant(p.columns); },
             [](ReportPage& p, const QVariant& v) { p.columns = std::max(1, v.toInt()); },
             {},
             {},
             0},
            number(QStringLiteral("Sütun Aralığı"), &ReportPage::columnGap),
        };
        // The page's default font rows come last.
        for (auto& p : fontProperties(&ReportPage::font)) list.push_back(p);
        return list;
    }();
    return rows;
}

// A fixed list returned as a new copy at each call; the chart and data-band choices both offer it.
QStringList reportDatasetNames() {
    return {QStringLiteral("Fr_Rapor"), QStringLiteral("Fr_Rapor_Ust"),
            QStringLiteral("Fr_Rapor_Alt"), QStringLiteral("Fr_Firma")};
}

}  // namespace ortelan::reports
