/*
 * Holds prepared pages in a compact form and converts them to and from a binary stream.
 * PreparedPage::add splits each primitive into several parts: an Item (rect, ids, flags, a small
 * value), an index into a StyleTable, a span of the page's text buffer, and, only for rarer data,
 * an Extra record. item() rebuilds the whole primitive from these parts. PreparedReport::addPage
 * makes every page of one report share a single StyleTable. save writes each page's rebuilt
 * primitives field by field. load reads into a temporary report and replaces this one only when
 * the stream stayed Ok.
 */
#include "PreparedReport.h"

#include <QDataStream>
#include <QDate>
#include <QHash>

namespace ortelan::reports {

namespace {

constexpr quint32 kMagic = 0x4F525052;  // "ORPR"
// 2: rich texts, gradients and charts. Files of version 1 still open.
constexpr quint16 kVersion = 2;

// This field order is the file format and must match readPrimitive. The fields of version 2 come
// after those of version 1, so a reader of a version-1 file can stop early.
void writePrimitive(QDataStream& s, const Primitive& p) {
    s << qint32(p.kind) << p.rect << p.text << p.value << p.font << qint32(p.align) << p.wrap
      << p.color << p.fill << qint32(p.borders) << p.borderWidth << p.borderColor << p.radius
      << p.image << quint32(p.bars.size());
    for (const QRectF& r : p.bars) s << r;
    s << p.checked << qint32(p.band) << qint32(p.bandInstance) << p.repeated;
    s << p.markup << p.fillTo << qint32(p.gradient) << quint32(p.chart.size());
    for (const ChartBar& bar : p.chart) s << bar.label << bar.value << bar.valueText;
}

// Enums travel as qint32 and are cast back. Only the counts of bars and chart entries decide how
// many records follow.
void readPrimitive(QDataStream& s, Primitive& p, quint16 version) {
    qint32 kind, align, borders, band, instance;
    quint32 bars;
    s >> kind >> p.rect >> p.text >> p.value >> p.font >> align >> p.wrap >> p.color >> p.fill >>
        borders >> p.borderWidth >> p.borderColor >> p.radius >> p.image >> bars;
    // The count is capped at 100000 before resizing, which bounds the allocation a damaged count
    // can ask for.
    p.bars.resize(std::min<quint32>(bars, 100000));
    for (QRectF& r : p.bars) s >> r;
    s >> p.checked >> band >> instance >> p.repeated;
    p.kind = ObjectKind(kind), p.align = Qt::Alignment(align), p.borders = borders;
    p.band = BandKind(band), p.bandInstance = instance;
    // A version-1 primitive ends here, so markup, fillTo, gradient and chart keep their defaults.
    if (version < 2) return;
    qint32 gradient;
    quint32 chartBars;
    s >> p.markup >> p.fillTo >> gradient >> chartBars;
    p.gradient = Qt::Orientation(gradient);
    p.chart.resize(std::min<quint32>(chartBars, 100000));
    for (ChartBar& bar : p.chart) s >> bar.label >> bar.value >> bar.valueText;
}

}  // namespace

// How a primitive looks, apart from where it stands and what it says.
struct Style {
    // Every field takes part in the defaulted == and in qHash, so equal looks always share one
    // table entry.
    QFont font;
    Qt::Alignment align;
    bool wrap = false;
    QColor color, fill, fillTo, borderColor;
    Qt::Orientation gradient = Qt::Vertical;
    int borders = 0;
    double borderWidth = 0, radius = 0;

    explicit Style(const Primitive& p)
        : font(p.font),
          align(p.align),
          wrap(p.wrap),
          color(p.color),
          fill(p.fill),
          fillTo(p.fillTo),
          borderColor(p.borderColor),
          gradient(p.gradient),
          borders(p.borders),
          borderWidth(p.borderWidth),
          radius(p.radius) {}
    bool operator==(const Style&) const = default;
};

// Invalid colours, such as an unset fill, hash as 0, so two unset colours hash alike, just as they
// compare alike.
size_t qHash(const Style& s, size_t seed = 0) {
    const auto rgba = [](const QColor& c) { return c.isValid() ? c.rgba() : 0u; };
    return qHashMulti(seed, s.font, int(s.align), s.wrap, rgba(s.color), rgba(s.fill),
                      rgba(s.fillTo), int(s.gradient), rgba(s.borderColor), s.borders,
                      s.borderWidth, s.radius);
}

// The looks of a report's primitives, each kept once.
class StyleTable {
  public:
    // Ids are positions in styles_ in order of first appearance. The first look seen gets 0, the
    // next distinct one 1, and a repeated look gets back its earlier id.
    quint32 idOf(const Primitive& p) {
        const Style style(p);
        const auto found = ids_.constFind(style);
        if (found != ids_.constEnd()) return *found;
        styles_.push_back(style);
        return ids_[style] = quint32(styles_.size() - 1);
    }
    // There is no bounds check, so the id must come from idOf on this same table.
    const Style& at(quint32 id) const { return styles_[id]; }

  private:
    std::vector<Style> styles_;
    QHash<Style, quint32> ids_;
};

PreparedPage::PreparedPage() = default;

PreparedPage::PreparedPage(QSizeF size, std::shared_ptr<StyleTable> styles)
    : size(size), styles_(std::move(styles)) {}

void PreparedPage::add(const Primitive& p) {
    // A page built with the default constructor gets a table of its own, shared with no other
    // page.
    if (!styles_) styles_ = std::make_shared<StyleTable>();
    Item& item = items_.emplace_back();
    item.rect = p.rect;
    item.style = styles_->idOf(p);
    item.bandInstance = p.bandInstance;
    item.kind = quint8(p.kind);
    item.band = quint8(p.band);
    // The flags pack two booleans into one byte: Checked is 1 and Repeated is 2.
    item.flags = (p.checked ? Checked : 0) | (p.repeated ? Repeated : 0);
    setText(item, p.text);
    setValue(item, p);
    if (!p.image.isNull()) extraOf(item).image = p.image;
    if (!p.bars.empty()) extraOf(item).bars = p.bars;
    if (!p.markup.isEmpty()) extraOf(item).markup = p.markup;
    if (!p.chart.empty()) extraOf(item).chart = p.chart;
    // Only texts that carry the page-count mark are remembered, so fillPageCount touches no other
    // item.
    if (p.text.contains(kPageCountMark)) placeholders_.push_back(int(items_.size() - 1));
}

Primitive PreparedPage::item(int i) const {
    const Item& item = items_[size_t(i)];
    const Style& style = styles_->at(item.style);
    Primitive p;
    p.kind = ObjectKind(item.kind);
    p.rect = item.rect;
    p.text = text(i).toString();
    p.value = valueOf(item);
    p.font = style.font;
    p.align = style.align;
    p.wrap = style.wrap;
    p.color = style.color;
    p.fill = style.fill;
    p.fillTo = style.fillTo;
    p.gradient = style.gradient;
    p.borders = style.borders;
    p.borderWidth = style.borderWidth;
    p.borderColor = style.borderColor;
    p.radius = style.radius;
    // An extra of -1 means the item has no image, bars, markup or chart, so those members keep
    // their empty defaults.
    if (item.extra >= 0) {
        p.image = extras_[size_t(item.extra)].image;
        p.bars = extras_[size_t(item.extra)].bars;
        p.markup = extras_[size_t(item.extra)].markup;
        p.chart = extras_[size_t(item.extra)].chart;
    }
    p.checked = item.flags & Checked;
    p.band = BandKind(item.band);
    p.bandInstance = item.bandInstance;
    p.repeated = item.flags & Repeated;
    return p;
}

std::vector<Primitive> PreparedPage::items() const {
    std::vector<Primitive> all;
    all.reserve(items_.size());
    for (int i = 0; i < itemCount(); ++i) all.push_back(item(i));
    return all;
}

// The view points into texts_. Any later setText appends to that buffer and may reallocate it, so
// the view should not be kept.
QStringView PreparedPage::text(int i) const {
    const Item& item = items_[size_t(i)];
    return QStringView(texts_).mid(item.text, item.length);
}

// Each marked text is rewritten with the count and placed at the end of the buffer, while its old
// span stays in the buffer. For example, with 12 pages, a text ending in the mark becomes one
// ending in 12.
void PreparedPage::fillPageCount(int pages) {
    const QString count = QString::number(pages);
    for (int i : placeholders_) {
        Item& item = items_[size_t(i)];
        // toString() copies the text first, because setText appends to the same buffer that
        // text(i) views.
        setText(item, text(i).toString().replace(kPageCountMark, count));
        // A string value that differed from its text, for example because it held the mark, is now
        // read from the rewritten text. The Other kind guarantees that the item's extra exists.
        const bool textValue = item.valueKind == ValueKind::Other &&
                               extras_[size_t(item.extra)].value.typeId() == QMetaType::QString;
        if (textValue) item.valueKind = ValueKind::Text;  // a text value is what it prints
    }
    if (!placeholders_.empty()) squeeze();
    placeholders_.clear();
}

void PreparedPage::squeeze() {
    items_.shrink_to_fit();
    texts_.squeeze();
    extras_.shrink_to_fit();
}

// The text is appended and the item records where it starts. If the buffer holds 40 characters and
// a 5-character text is added, the item gets text 40 and length 5.
void PreparedPage::setText(Item& item, QStringView text) {
    item.text = quint32(texts_.size());
    item.length = quint32(text.size());
    texts_.append(text);
}

// Numbers, dates and a text's own value fit in the item; anything else goes aside.
void PreparedPage::setValue(Item& item, const Primitive& p) {
    const QVariant& v = p.value;
    // An invalid value leaves the kind None. A null value of any type falls through the switch to
    // Other and keeps the null variant.
    if (!v.isValid()) return;
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::Double:
            item.valueKind = ValueKind::Double, item.real = v.toDouble();
            return;
        case QMetaType::Int:
            item.valueKind = ValueKind::Int, item.whole = v.toInt();
            return;
        case QMetaType::LongLong:
            item.valueKind = ValueKind::LongLong, item.whole = v.toLongLong();
            return;
        case QMetaType::QDate:
            // A date is stored as its Julian day in the same 64-bit slot that holds integers.
            item.valueKind = ValueKind::Date, item.whole = v.toDate().toJulianDay();
            return;
        case QMetaType::QString:
            // A string equal to the printed text costs no storage, because valueOf reads it back
            // from the text span.
            if (v.toString() == p.text) {
                item.valueKind = ValueKind::Text;
                return;
            }
            break;
        default:
            break;
    }
    item.valueKind = ValueKind::Other;
    extraOf(item).value = v;
}

// An Int is stored in the 64-bit slot and narrowed back to int here. A Text value rebuilds its
// string from the item's span.
QVariant PreparedPage::valueOf(const Item& item) const {
    switch (item.valueKind) {
        case ValueKind::None:
            return {};
        case ValueKind::Double:
            return item.real;
        case ValueKind::Int:
            return int(item.whole);
        case ValueKind::LongLong:
            return qlonglong(item.whole);
        case ValueKind::Date:
            return QDate::fromJulianDay(item.whole);
        case ValueKind::Text:
            return QStringView(texts_).mid(item.text, item.length).toString();
        case ValueKind::Other:
            return extras_[size_t(item.extra)].value;
    }
    return {};
}

// An Extra record is created on first need and reused by later calls for the same item.
PreparedPage::Extra& PreparedPage::extraOf(Item& item) {
    if (item.extra < 0) {
        item.extra = qint32(extras_.size());
        extras_.emplace_back();
    }
    return extras_[size_t(item.extra)];
}

PreparedPage& PreparedReport::addPage(QSizeF size) {
    if (!styles_) styles_ = std::make_shared<StyleTable>();
    // Squeezing here assumes that pages are filled one at a time and that the previous page takes
    // no more primitives.
    if (!pages.empty()) pages.back().squeeze();  // finished: no room kept for more
    // A reference into `pages` becomes invalid once a later addPage grows the vector.
    return pages.emplace_back(size, styles_);
}

void PreparedReport::save(QIODevice& device) const {
    QDataStream s(&device);
    // save and load set the same stream version, so Qt types are encoded the same way on both
    // sides.
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << kVersion << name << quint32(pages.size());
    for (const PreparedPage& page : pages) {
        s << page.size << quint32(page.itemCount());
        // Primitives are written whole, repeating their style each time, so the file does not
        // depend on the in-memory style table.
        for (int i = 0; i < page.itemCount(); ++i) writePrimitive(s, page.item(i));
    }
}

bool PreparedReport::load(QIODevice& device) {
    QDataStream s(&device);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic, count;
    quint16 version;
    s >> magic >> version;
    // A wrong magic number, or a version of 0 or above kVersion, is refused before anything is
    // read.
    if (magic != kMagic || version < 1 || version > kVersion) return false;
    PreparedReport read;
    s >> read.name >> count;
    // Both loops stop at the first stream error. Pages go through addPage and add, so styles are
    // deduplicated again as they are read.
    for (quint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QSizeF size;
        quint32 items;
        s >> size >> items;
        PreparedPage& page = read.addPage(size);
        for (quint32 k = 0; k < items && s.status() == QDataStream::Ok; ++k) {
            Primitive p;
            readPrimitive(s, p, version);
            page.add(p);
        }
    }
    // On failure, the half-read report is dropped and this report stays as it was.
    if (s.status() != QDataStream::Ok) return false;
    *this = std::move(read);
    return true;
}

}  // namespace ortelan::reports
