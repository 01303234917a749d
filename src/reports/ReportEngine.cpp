#include "ReportEngine.h"

#include <zint.h>

#include <QDate>
#include <QDir>
#include <QImage>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Expressions.h"
#include "TextLayout.h"
#include "db/Dataset.h"
#include "db/Money.h"

namespace ortelan::reports {

namespace {

// Sums are exact: money in cents, each amount rounded as the database rounds money, so a
// total is the sum of the amounts printed above it. A total printed with more than two
// decimals (a quantity) is kept in ten-thousandths instead.
constexpr double kCents = 100.0;
constexpr double kTenThousandths = 10000.0;

// The decimals a display format prints: "#,##0.00" two, "0.####" four.
int decimalsOf(const QString& format) {
    const qsizetype dot = format.indexOf(u'.');
    int n = 0;
    for (qsizetype i = dot + 1;
         dot >= 0 && i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
        ++n;
    return n;
}

struct Segment {
    QString literal;
    int expr = -1;
};

struct CompiledObject {
    const ReportObject* object = nullptr;
    std::vector<Segment> segments;
    int printIf = -1;
    bool single = false;  // one expression and nothing else
    QImage image;         // a file image, read once
    int imageExpr = -1;
};

struct Node;

struct CompiledBand {
    const ReportBand* band = nullptr;
    std::vector<CompiledObject> objects;
    int printIf = -1;
    Node* node = nullptr;  // the data band it belongs to
    int groupLevel = -1;
};

struct Group {
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    int condition = -1;
};

struct Node {
    CompiledBand* data = nullptr;
    int sort = -1;  // the expression ordering the rows
    CompiledBand* header = nullptr;
    CompiledBand* footer = nullptr;
    std::vector<Group> groups;
    std::vector<Node*> children;
    Node* parent = nullptr;
    QString key;  // folded dataset name
    db::RowSource* source = nullptr;
    int line = 0;
};

struct Accumulator {
    AggregateReference ref;
    enum class Scope { Run, Group, Page, Report } scope = Scope::Run;
    Node* source = nullptr;
    Node* scopeNode = nullptr;
    int scopeLevel = -1;
    CompiledBand* host = nullptr;
    double scale = kCents;
    struct Value {
        qint64 sum = 0, count = 0;
        double min = 0, max = 0;
        bool any = false;
        void add(const QVariant& v, bool countOnly, double scale) {
            ++count;
            if (countOnly) return;
            const double d = v.toDouble();
            sum += scale == kCents ? db::Money::fromDouble(d).cents() : std::llround(d * scale);
            min = any ? std::min(min, d) : d;
            max = any ? std::max(max, d) : d;
            any = true;
        }
        void merge(const Value& o) {
            if (o.any) {
                min = any ? std::min(min, o.min) : o.min;
                max = any ? std::max(max, o.max) : o.max;
                any = true;
            }
            sum += o.sum, count += o.count;
        }
    } committed, pending;
    bool hasPending = false;
};

bool isText(db::FieldType type) {
    return type == db::FieldType::Text || type == db::FieldType::Memo;
}

bool truthy(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::QString:
            return !v.toString().isEmpty();
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toDouble() != 0;
        default:
            return true;
    }
}

std::vector<Segment> splitSegments(const QString& text, Expressions& expressions) {
    std::vector<Segment> segments;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        if (text[i] != u'[') {
            literal += text[i];
            continue;
        }
        int depth = 1;
        qsizetype j = i + 1;
        for (; j < text.size() && depth > 0; ++j) {
            const QChar c = text[j];
            if (c == u'\'' || c == u'"') {
                for (++j; j < text.size() && text[j] != c; ++j) {
                }
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']') {
                --depth;
            }
        }
        if (depth > 0) {  // no closing bracket: the rest is text
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty()) segments.push_back({std::exchange(literal, {}), -1});
        segments.push_back({{}, expressions.compile(text.mid(i + 1, j - i - 2))});
        i = j - 1;
    }
    if (!literal.isEmpty()) segments.push_back({literal, -1});
    return segments;
}

// A barcode as filled rectangles inside `box` (millimetres); empty with `error` set when the
// data cannot be encoded.
std::vector<QRectF> barcodeBars(const QString& type, const QString& data, const QRectF& box,
                                QString* error) {
    std::vector<QRectF> bars;
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = type == u"qr"      ? BARCODE_QRCODE
                        : type == u"ean13" ? BARCODE_EANX
                                           : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        *error = QString::fromLatin1(symbol->errtxt);
    } else {
        double sx = box.width() / symbol->vector->width, sy = box.height() / symbol->vector->height;
        if (symbol->symbology == BARCODE_QRCODE) sx = sy = std::min(sx, sy);
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            bars.emplace_back(box.x() + r->x * sx, box.y() + r->y * sy, r->width * sx,
                              r->height * sy);
    }
    ZBarcode_Delete(symbol);
    return bars;
}

class Layout {
  public:
    Layout(const ReportTemplate& report, const QString& folder,
           const QHash<QString, db::RowSource*>& sources, const VariableProvider& variables)
        : report_(report), folder_(folder), sources_(sources), variables_(variables) {
        expressions_.field = [this](int ref) { return fieldValue(ref); };
        expressions_.variable = [this](const QString& folded, const QString& name) {
            return variable(folded, name);
        };
        expressions_.aggregate = [this](int ref) { return aggregateValue(ref); };
    }

    PreparedReport run() {
        result_.name = report_.name;
        compile();
        startPage();
        for (CompiledBand* b : bandsOf(BandKind::ReportTitle)) place(*b);
        for (Node* n : topNodes_) runNode(*n);
        for (CompiledBand* b : bandsOf(BandKind::ReportSummary)) place(*b);
        closingLastPage_ = true;  // no page follows: the last page footer knows it
        endPage();
        fillPageCount();
        return std::move(result_);
    }

  private:
    // ------------------------------------------------------------------ compiling
    void compile() {
        bands_.reserve(report_.bands.size());
        for (const ReportBand& band : report_.bands) {
            auto cb = std::make_unique<CompiledBand>();
            cb->band = &band;
            const size_t firstAggregate = expressions_.aggregates().size();
            if (!band.printIf.isEmpty()) cb->printIf = expressions_.compile(band.printIf);
            for (const ReportObject& o : band.objects) {
                const size_t first = expressions_.aggregates().size();
                cb->objects.push_back(compileObject(o));
                aggregateScales_.resize(expressions_.aggregates().size(), kCents);
                if (decimalsOf(o.format) > 2)
                    std::fill(aggregateScales_.begin() + qsizetype(first), aggregateScales_.end(),
                              kTenThousandths);
            }
            for (size_t k = firstAggregate; k < expressions_.aggregates().size(); ++k)
                aggregateHosts_.push_back(cb.get());
            bands_.push_back(std::move(cb));
        }
        buildTree();  // compiles the group conditions; a total inside one belongs to no band
        for (size_t k = aggregateHosts_.size(); k < expressions_.aggregates().size(); ++k)
            aggregateHosts_.push_back(nullptr);
        for (size_t k = 0; k < expressions_.aggregates().size(); ++k)
            accumulators_.push_back(makeAccumulator(k));
    }

    CompiledObject compileObject(const ReportObject& o) {
        CompiledObject c;
        c.object = &o;
        if (!o.printIf.isEmpty()) c.printIf = expressions_.compile(o.printIf);
        if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
            c.segments = splitSegments(o.text, expressions_);
        } else if (o.kind == ObjectKind::CheckBox) {
            const QString e = o.text.trimmed();
            c.segments.push_back({{},
                                  expressions_.compile(e.startsWith(u'[') && e.endsWith(u']')
                                                           ? e.mid(1, e.size() - 2)
                                                           : e)});
        } else if (o.kind == ObjectKind::Image) {
            if (!o.file.isEmpty()) c.image = QImage(QDir(folder_).filePath(o.file));
            if (!o.field.isEmpty()) c.imageExpr = expressions_.compile(o.field);
        }
        c.single = c.segments.size() == 1 && c.segments[0].expr >= 0;
        return c;
    }

    std::vector<CompiledBand*> bandsOf(BandKind kind) {
        std::vector<CompiledBand*> list;
        for (auto& b : bands_)
            if (b->band->kind == kind) list.push_back(b.get());
        return list;
    }

    Node* nodeNamed(const QString& name) {
        for (auto& n : nodes_)
            if (!name.isEmpty() && n->data->band->name.compare(name, Qt::CaseInsensitive) == 0)
                return n.get();
        return nullptr;
    }

    // Headers and group headers belong to the next data band, footers to the one before,
    // unless `of` names another; a detail band nests in the master band before it.
    void buildTree() {
        for (auto& b : bands_) {
            if (b->band->kind != BandKind::Data) continue;
            auto node = std::make_unique<Node>();
            node->data = b.get();
            b->node = node.get();
            node->key = foldName(b->band->dataset);
            if (!b->band->sort.isEmpty()) node->sort = expressions_.compile(b->band->sort);
            node->source = sources_.value(node->key);
            nodes_.push_back(std::move(node));
        }
        Node* lastTop = nullptr;
        Node* last = nullptr;
        std::vector<CompiledBand*> waiting;  // headers before their data band
        for (auto& b : bands_) {
            const ReportBand& band = *b->band;
            switch (band.kind) {
                case BandKind::Data: {
                    Node* n = b->node;
                    if (isDetail(band) && lastTop) {
                        n->parent = lastTop;
                        lastTop->children.push_back(n);
                    } else {
                        topNodes_.push_back(n);
                        lastTop = n;
                    }
                    for (CompiledBand* h : waiting) attachHeader(h, n);
                    waiting.clear();
                    last = n;
                    break;
                }
                case BandKind::DataHeader:
                case BandKind::GroupHeader:
                    if (Node* n = nodeNamed(band.of))
                        attachHeader(b.get(), n);
                    else
                        waiting.push_back(b.get());
                    break;
                case BandKind::DataFooter:
                    if (Node* n = band.of.isEmpty() ? last : nodeNamed(band.of)) {
                        n->footer = b.get();
                        b->node = n;
                    }
                    break;
                case BandKind::GroupFooter:
                    attachGroupFooter(b.get(), last);
                    break;
                default:
                    break;
            }
        }
    }

    static bool isDetail(const ReportBand& band) { return band.detail; }

    void attachHeader(CompiledBand* h, Node* n) {
        h->node = n;
        if (h->band->kind == BandKind::DataHeader) {
            n->header = h;
        } else {
            h->groupLevel = int(n->groups.size());
            n->groups.push_back({h, nullptr, expressions_.compile(h->band->condition)});
        }
    }

    void attachGroupFooter(CompiledBand* f, Node* last) {
        // `of` names the group header; without it the innermost group still open takes it.
        for (auto& n : nodes_)
            for (Group& g : n->groups)
                if (!f->band->of.isEmpty() &&
                    g.header->band->name.compare(f->band->of, Qt::CaseInsensitive) == 0) {
                    g.footer = f, f->node = n.get(), f->groupLevel = g.header->groupLevel;
                    return;
                }
        for (auto& n : nodes_)
            for (auto g = n->groups.rbegin(); g != n->groups.rend(); ++g)
                if (!g->footer && (n.get() == last || !last)) {
                    g->footer = f, f->node = n.get(), f->groupLevel = g->header->groupLevel;
                    return;
                }
    }

    Accumulator makeAccumulator(size_t k) {
        Accumulator a;
        a.ref = expressions_.aggregates()[k];
        a.host = aggregateHosts_[k];
        a.scale = k < aggregateScales_.size() ? aggregateScales_[k] : kCents;
        Node* hostNode = a.host ? a.host->node : nullptr;
        a.source = nodeNamed(a.ref.band);
        if (!a.source && !a.ref.dataset.isEmpty()) {
            const QString key = foldName(a.ref.dataset);
            for (Node* n = hostNode; n && !a.source; n = n->parent)
                if (n->key == key) a.source = n;
            for (auto& n : nodes_)
                if (!a.source && n->key == key) a.source = n.get();
        }
        if (!a.source)
            a.source = hostNode ? hostNode : (nodes_.empty() ? nullptr : nodes_.back().get());
        const BandKind host = a.host ? a.host->band->kind : BandKind::ReportSummary;
        if (a.ref.function == AggregateFunction::RunningSum) {
            a.scope = Accumulator::Scope::Run, a.scopeNode = a.source;
        } else if (host == BandKind::GroupHeader || host == BandKind::GroupFooter) {
            a.scope = Accumulator::Scope::Group, a.scopeNode = hostNode,
            a.scopeLevel = a.host->groupLevel;
        } else if (host == BandKind::PageHeader || host == BandKind::PageFooter) {
            a.scope = Accumulator::Scope::Page;
        } else if (host == BandKind::ReportTitle || host == BandKind::ReportSummary) {
            a.scope = Accumulator::Scope::Report;
        } else {
            a.scope = Accumulator::Scope::Run, a.scopeNode = hostNode;
        }
        return a;
    }

    // ------------------------------------------------------------------ values
    Expressions::FieldValue fieldValue(int ref) {
        if (resolved_.size() < expressions_.fields().size())
            resolved_.resize(expressions_.fields().size());
        Resolved& r = resolved_[size_t(ref)];
        const FieldReference& f = expressions_.fields()[size_t(ref)];
        if (r.key.isEmpty()) {
            r.key = foldName(f.dataset);
            r.source = sources_.value(r.key);
        }
        if (!r.source) return {};
        if (r.column < 0 || r.column >= r.source->columnCount() ||
            r.source->columnName(r.column).compare(f.field, Qt::CaseInsensitive) != 0)
            r.column = r.source->columnIndex(f.field);
        if (r.column < 0) {
            fieldError_ = QStringLiteral("%1 içinde \"%2\" alanı yok").arg(f.dataset, f.field);
            return {};
        }
        const int row = cursors_.value(r.key, currentRowOf(r.source));
        if (row < 0 || row >= r.source->rowCount()) return {};
        return {r.source->value(row, r.column), !isText(r.source->columnType(r.column))};
    }

    // A dataset no band walks reads the row it stands on (the active company); other sources
    // their first row.
    static int currentRowOf(db::RowSource* source) {
        const auto* dataset = dynamic_cast<const db::Dataset*>(source);
        return dataset && dataset->currentRow() >= 0 ? dataset->currentRow() : 0;
    }

    QVariant variable(const QString& folded, const QString& name) {
        if (folded == u"page") return pageNumber_;
        if (folded == u"pages") return QString(Expressions::pagesPlaceholder());
        if (folded == u"islastpage") return closingLastPage_;
        if (folded == u"line") return currentNode_ ? currentNode_->line : 0;
        if (folded == u"date") return QDate::currentDate();
        if (folded == u"time") return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        return variables_ ? variables_(name) : QVariant();
    }

    QVariant aggregateValue(int k) {
        const Accumulator& a = accumulators_[size_t(k)];
        Accumulator::Value v = a.committed;
        if (a.hasPending && rowNode_ == a.source) v.merge(a.pending);
        switch (a.ref.function) {
            case AggregateFunction::Sum:
            case AggregateFunction::RunningSum:
                return double(v.sum) / a.scale;
            case AggregateFunction::Count:
                return v.count;
            case AggregateFunction::Avg:
                return v.count ? QVariant(double(v.sum) / a.scale / double(v.count)) : QVariant();
            case AggregateFunction::Min:
                return v.any ? QVariant(v.min) : QVariant();
            case AggregateFunction::Max:
                return v.any ? QVariant(v.max) : QVariant();
        }
        return {};
    }

    Expressions::Result evaluate(int id) {
        fieldError_.clear();
        Expressions::Result r = expressions_.evaluate(id);
        if (r.stopped) throw TemplateError(runawayMessage(id));
        if (!fieldError_.isEmpty() && r.error.isEmpty()) r.error = fieldError_;
        return r;
    }

    // Every row would wait a second more: the report stops, naming where the expression is.
    QString runawayMessage(int id) const {
        QString where = QStringLiteral("bir ifade");
        if (const ReportBand* band = evaluatingBand_) {
            const QString name =
                band->name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(band->name);
            const auto number = band - report_.bands.data() + 1;
            where = evaluatingObject_
                        ? QStringLiteral("%1. bandın%2 %3. nesnesindeki ifade")
                              .arg(number)
                              .arg(name)
                              .arg(evaluatingObject_ - band->objects.data() + 1)
                        : QStringLiteral("%1. banttaki%2 bir ifade").arg(number).arg(name);
        }
        return QStringLiteral("Rapor durduruldu: \"%1\" şablonunda %2 bir saniyede bitmedi.\n[%3]")
            .arg(report_.name, where, expressions_.source(id));
    }

    QString render(const std::vector<Segment>& segments, const ReportObject& o, QVariant* single) {
        QString text;
        for (const Segment& s : segments) {
            if (s.expr < 0) {
                text += s.literal;
                continue;
            }
            const Expressions::Result r = evaluate(s.expr);
            if (!r.error.isEmpty()) {
                text += QStringLiteral("[%1] Hata: %2").arg(expressions_.source(s.expr), r.error);
                continue;
            }
            if (single) *single = r.value;
            text += formatValue(r.value, o.format, o.hideZeros);
        }
        return text;
    }

    // ------------------------------------------------------------------ aggregates
    // Starts the matching totals again; a row waiting to be placed still counts once it is.
    template <typename Pred>
    void reset(Pred pred) {
        for (Accumulator& a : accumulators_)
            if (pred(a)) a.committed = {};
    }

    void addPending(Node* n) {
        for (size_t k = 0; k < accumulators_.size(); ++k) {
            Accumulator& a = accumulators_[k];
            if (a.source != n) continue;
            a.pending = {};
            a.hasPending = true;
            if (a.ref.argument < 0) {
                a.pending.add({}, true, a.scale);
                continue;
            }
            evaluatingBand_ = a.host ? a.host->band : nullptr, evaluatingObject_ = nullptr;
            const Expressions::Result r = evaluate(a.ref.argument);
            if (r.error.isEmpty() && r.value.isValid() && !r.value.isNull())
                a.pending.add(r.value, a.ref.function == AggregateFunction::Count, a.scale);
        }
    }

    void commit(Node* n) {
        for (Accumulator& a : accumulators_)
            if (a.source == n && a.hasPending)
                a.committed.merge(a.pending), a.pending = {}, a.hasPending = false;
    }

    // ------------------------------------------------------------------ band instances
    struct Instance {
        std::vector<Primitive> items;
        double height = 0;
    };

    Instance build(const CompiledBand& cb) {
        Instance inst;
        inst.height = cb.band->height;
        evaluatingBand_ = cb.band;
        for (const CompiledObject& c : cb.objects) {
            const ReportObject& o = *c.object;
            evaluatingObject_ = &o;
            if (c.printIf >= 0 && !truthy(evaluate(c.printIf).value)) continue;
            Primitive p;
            p.kind = o.kind;
            p.rect = QRectF(o.x, o.y, o.w, o.h);
            p.font = o.font;
            p.align = o.align;
            p.wrap = o.wrap;
            p.color = o.color;
            p.fill = o.fill;
            p.borders = o.borders;
            p.borderWidth = o.borderWidth;
            p.borderColor = o.borderColor;
            p.radius = o.radius;
            p.band = cb.band->kind;
            switch (o.kind) {
                case ObjectKind::Text: {
                    QVariant value;
                    p.text = render(c.segments, o, c.single ? &value : nullptr);
                    p.value = value;
                    if (o.shrink && !p.text.isEmpty()) p.font = fittingFont(o, p.text);
                    if (o.stretch && o.wrap && !p.text.isEmpty()) {
                        const double h = measureTextHeight(p.font, o.w, p.text);
                        if (h > o.h) {
                            p.rect.setHeight(h);
                            if (cb.band->stretch) inst.height = std::max(inst.height, o.y + h);
                        }
                    }
                    break;
                }
                case ObjectKind::Image:
                    p.image = c.image;
                    if (c.imageExpr >= 0) {
                        const QVariant v = evaluate(c.imageExpr).value;
                        if (v.typeId() == QMetaType::QByteArray)
                            p.image = QImage::fromData(v.toByteArray());
                    }
                    break;
                case ObjectKind::Barcode: {
                    const QString data = render(c.segments, o, nullptr);
                    QRectF box = p.rect;
                    const bool linear = o.barcodeType != u"qr";
                    if (linear && o.showText) box.setHeight(std::max(1.0, box.height() - 3.5));
                    QString error;
                    p.bars = data.isEmpty() ? std::vector<QRectF>{}
                                            : barcodeBars(o.barcodeType, data, box, &error);
                    p.text = data;
                    if (!error.isEmpty()) {  // the fault in place of the code
                        p.kind = ObjectKind::Text;
                        p.text = QStringLiteral("[%1] Hata: %2").arg(data, error);
                    } else if (linear && o.showText) {
                        Primitive caption = p;
                        caption.kind = ObjectKind::Text;
                        caption.bars.clear();
                        caption.borders = 0;
                        caption.rect = QRectF(o.x, o.y + box.height(), o.w, 3.5);
                        caption.align = Qt::AlignHCenter | Qt::AlignVCenter;
                        inst.items.push_back(std::move(p));
                        inst.items.push_back(std::move(caption));
                        continue;
                    }
                    break;
                }
                case ObjectKind::CheckBox: {
                    const Expressions::Result r = evaluate(c.segments[0].expr);
                    p.checked =
                        truthy(r.value) && r.value.toString() != u"0" && r.value.toString() != u"H";
                    break;
                }
                default:
                    break;
            }
            inst.items.push_back(std::move(p));
        }
        evaluatingObject_ = nullptr;
        if (cb.band->stretch && inst.height > cb.band->height) stretchFrames(inst, cb.band->height);
        return inst;
    }

    // The text's own font, or a smaller one in quarter points down to 4 pt when the text
    // does not fit its box: a label's name or contact prints whole.
    static QFont fittingFont(const ReportObject& o, const QString& text) {
        constexpr double kSmallest = 4;
        QFont font = o.font;
        const auto fits = [&] {
            return o.wrap ? WrappedText(font, o.w, text).height() <= o.h + 1e-6
                          : textWidth(font, text) <= o.w - 2 * kTextInset + 1e-6;
        };
        while (font.pointSizeF() > kSmallest && !fits())
            font.setPointSizeF(std::max(kSmallest, font.pointSizeF() - 0.25));
        return font;
    }

    // The shading and frames of a stretched row reach its new foot: rectangles, ellipses,
    // filled or framed texts and vertical lines that end at the band's foot grow with it; a
    // rule along the foot moves down with it. Plain texts keep their place.
    static void stretchFrames(Instance& inst, double designHeight) {
        for (Primitive& p : inst.items) {
            if (p.rect.bottom() < designHeight - 1e-6) continue;
            if (p.kind == ObjectKind::Line && p.rect.height() == 0)
                p.rect.translate(0, inst.height - designHeight);
            else if (isFrame(p))
                p.rect.setBottom(std::max(p.rect.bottom(), inst.height));
        }
    }

    static bool isFrame(const Primitive& p) {
        switch (p.kind) {
            case ObjectKind::Rect:
            case ObjectKind::Ellipse:
                return true;
            case ObjectKind::Text:
                return p.fill.isValid() || p.borders;
            case ObjectKind::Line:
                return p.rect.width() == 0 && p.rect.height() > 0;
            default:
                return false;
        }
    }

    void append(Instance& inst, double x, double y, bool repeated = false) {
        const int id = ++instanceCounter_;
        PreparedPage& page = result_.pages.back();
        for (Primitive& p : inst.items) {
            p.rect.translate(x, y);
            for (QRectF& bar : p.bars) bar.translate(x, y);
            p.bandInstance = id;
            p.repeated = repeated;
            page.items.push_back(std::move(p));
        }
    }

    bool printable(const CompiledBand& cb) {
        evaluatingBand_ = cb.band, evaluatingObject_ = nullptr;
        return cb.printIf < 0 || truthy(evaluate(cb.printIf).value);
    }

    double left() const { return report_.page.margins.left(); }

    // Puts a band on the page, first opening the next page when it does not fit here.
    // `keepWithNext` is the height that must fit below it (a header's first row).
    void place(CompiledBand& cb, double keepWithNext = 0, bool inColumns = false) {
        if (!printable(cb)) return;
        Instance inst = build(cb);
        if (inColumns && report_.page.columns > 1) {
            placeInColumn(cb, inst);
            return;
        }
        flushColumns();
        if (y_ + inst.height + keepWithNext > bottom_ + 1e-6 && y_ > bodyTop_ + 1e-6) {
            newPage();
            inst = build(cb);
        }
        // Taller than a whole page: what fits stays, the rest goes on, split between text lines.
        while (inst.height > bottom_ - y_ + 1e-6 && bottom_ - y_ > 5) {
            Instance rest = splitOff(inst, bottom_ - y_);
            append(inst, left(), y_);
            y_ = bottom_;
            newPage();
            inst = std::move(rest);
        }
        append(inst, left(), y_);
        y_ += inst.height;
    }

    // Cuts a band instance at `cut` mm from its top: `inst` keeps what is above, the returned
    // instance holds the rest moved up. A wrapped text crossing the cut is divided between
    // its lines; other objects crossing it are cut.
    static Instance splitOff(Instance& inst, double cut) {
        Instance rest;
        rest.height = inst.height - cut;
        std::vector<Primitive> keep;
        for (Primitive& p : inst.items) {
            if (p.rect.bottom() <= cut + 1e-6) {
                keep.push_back(std::move(p));
                continue;
            }
            if (p.rect.top() >= cut - 1e-6) {
                p.rect.translate(0, -cut);
                rest.items.push_back(std::move(p));
                continue;
            }
            Primitive below = p;
            below.rect.setTop(0);
            below.rect.setBottom(p.rect.bottom() - cut);
            p.rect.setBottom(cut);
            if (p.kind == ObjectKind::Text) {
                const auto [above, after] =
                    splitTextLines(p.text, p.font, p.rect.width(), cut - p.rect.top());
                p.text = above, below.text = after;
                p.value = below.value = QVariant();
                // whole lines only: what the page could not hold needs its own height below
                below.rect.setHeight(std::max(
                    below.rect.height(), measureTextHeight(below.font, below.rect.width(), after)));
                rest.height = std::max(rest.height, below.rect.bottom());
                if (p.borders & BorderBottom) p.borders &= ~BorderBottom;
                if (below.borders & BorderTop) below.borders &= ~BorderTop;
            } else if (p.kind == ObjectKind::Line) {
                continue;  // a slanted line is not cut; it stays whole on neither page
            }
            if (!p.text.isEmpty() || p.kind != ObjectKind::Text) keep.push_back(std::move(p));
            rest.items.push_back(std::move(below));
        }
        inst.items = std::move(keep);
        inst.height = cut;
        return rest;
    }

    // The lines of a wrapped text that fit `height` mm, and the rest.
    static std::pair<QString, QString> splitTextLines(const QString& text, const QFont& font,
                                                      double width, double height) {
        const WrappedText wrapped(font, width, text);
        const int fit =
            std::clamp(int((height + 1e-6) / wrapped.lineHeight()), 0, wrapped.lineCount());
        return {wrapped.text(0, fit).trimmed(), wrapped.text(fit, wrapped.lineCount()).trimmed()};
    }

    void placeInColumn(CompiledBand& cb, Instance& inst) {
        const ReportPage& page = report_.page;
        const double body = page.size.width() - page.margins.left() - page.margins.right();
        const double width = (body - page.columnGap * (page.columns - 1)) / page.columns;
        if (column_ == 0 && y_ + inst.height > bottom_ + 1e-6 && y_ > bodyTop_ + 1e-6) {
            newPage();
            inst = build(cb);
        }
        append(inst, left() + column_ * (width + page.columnGap), y_);
        rowHeight_ = std::max(rowHeight_, inst.height);
        if (++column_ == page.columns) flushColumns();
    }

    void flushColumns() {
        if (column_ == 0) return;
        y_ += rowHeight_;
        column_ = 0;
        rowHeight_ = 0;
    }

    CompiledBand* pageBand(BandKind kind) {
        for (auto& b : bands_)
            if (b->band->kind == kind && (b->band->printOnFirstPage || pageNumber_ > 1))
                return b.get();
        return nullptr;
    }

    void startPage() {
        result_.pages.push_back({report_.page.size, {}});
        ++pageNumber_;
        reset([](const Accumulator& a) { return a.scope == Accumulator::Scope::Page; });
        y_ = report_.page.margins.top();
        column_ = 0, rowHeight_ = 0;
        CompiledBand* footer = pageBand(BandKind::PageFooter);
        bottom_ = report_.page.size.height() - report_.page.margins.bottom() -
                  (footer ? footer->band->height : 0);
        bodyTop_ = y_;  // a header taller than the page must not loop
        if (CompiledBand* header = pageBand(BandKind::PageHeader)) placeFixed(*header);
        for (CompiledBand* repeated : repeating_) placeFixed(*repeated);
        bodyTop_ = y_;
    }

    void placeFixed(CompiledBand& cb) {
        if (!printable(cb)) return;
        Instance inst = build(cb);
        append(inst, left(), y_, true);
        y_ += inst.height;
    }

    void endPage() {
        flushColumns();
        if (CompiledBand* footer = pageBand(BandKind::PageFooter)) {
            if (!printable(*footer)) return;
            Instance inst = build(*footer);
            append(
                inst, left(),
                report_.page.size.height() - report_.page.margins.bottom() - footer->band->height,
                true);
        }
    }

    // The row that did not fit belongs to the next page: the closing footer and the new
    // page's headers must not count it.
    void newPage() {
        Node* pendingRow = std::exchange(rowNode_, nullptr);
        endPage();
        startPage();
        rowNode_ = pendingRow;
    }

    void fillPageCount() {
        const QString count = QString::number(result_.pages.size());
        for (PreparedPage& page : result_.pages)
            for (Primitive& p : page.items)
                if (p.text.contains(Expressions::pagesPlaceholder())) {
                    p.text.replace(Expressions::pagesPlaceholder(), count);
                    if (p.value.typeId() == QMetaType::QString) p.value = p.text;
                }
    }

    // ------------------------------------------------------------------ data bands
    void setCursor(Node& n, int row) { cursors_[n.key] = row; }

    // A screen's dataset walked by the report stands where it stood before, with its details.
    struct KeepCurrentRow {
        db::Dataset* dataset;
        int row;
        explicit KeepCurrentRow(db::RowSource* source)
            : dataset(dynamic_cast<db::Dataset*>(source)),
              row(dataset ? dataset->currentRow() : -1) {}
        ~KeepCurrentRow() {
            if (dataset && row >= 0 && row < dataset->rowCount() && dataset->currentRow() != row)
                dataset->selectRow(row);
        }
    };

    void runNode(Node& n) {
        const KeepCurrentRow keep(n.source);
        const std::vector<int> rows = printedRows(n);
        const int count = int(rows.size());
        reset([&](const Accumulator& a) {
            return a.scope == Accumulator::Scope::Run && a.scopeNode == &n;
        });
        n.line = 0;
        if (count == 0) {
            placeWithoutRows(n);
            return;
        }
        const int levels = int(n.groups.size());
        setCursor(n, rows[0]);
        if (n.header) place(*n.header, groupHeadersFrom(n, 0) + build(*n.data).height);
        const bool repeatHeader = n.header && n.header->band->repeatOnEveryPage;
        if (repeatHeader) repeating_.push_back(n.header);

        // The group each row belongs to, level by level, worked out before any band prints.
        std::vector<std::vector<QString>> keys(n.groups.size(), std::vector<QString>(rows.size()));
        for (int k = 0; k < count && levels > 0; ++k) {
            setCursor(n, rows[size_t(k)]);
            for (int g = 0; g < levels; ++g) keys[size_t(g)][size_t(k)] = groupKey(n, size_t(g));
        }
        for (int k = 0; k < count; ++k) {
            const int i = rows[size_t(k)];
            int changed = levels;
            for (int g = 0; g < levels && changed == levels; ++g)
                if (k == 0 || keys[size_t(g)][size_t(k)] != keys[size_t(g)][size_t(k - 1)])
                    changed = g;
            if (k > 0) {
                setCursor(n, rows[size_t(k - 1)]);
                for (int g = levels - 1; g >= changed; --g) closeGroup(n, g);
            }
            setCursor(n, i);
            n.source->selectRow(i);
            for (int g = changed; g < levels; ++g) openGroup(n, g, k, keys);
            if (n.data->band->startNewPage && k > 0) newPage();
            n.line = k + 1;
            currentNode_ = &n;
            addPending(&n);
            rowNode_ = &n;
            place(*n.data, closingHeight(n, k, count, keys) + detailLead(n), n.parent == nullptr);
            rowNode_ = nullptr;
            commit(&n);
            for (Node* child : n.children) runNode(*child);
            currentNode_ = &n;
        }
        setCursor(n, rows.back());
        for (int g = levels - 1; g >= 0; --g) closeGroup(n, g);
        if (repeatHeader) repeating_.pop_back();
        if (n.footer) place(*n.footer);
        currentNode_ = n.parent;
    }

    // The rows of a data band that print: every row, unless the band leaves out the master
    // rows whose detail bands have none (printIfDetailEmpty="false").
    std::vector<int> printedRows(Node& n) {
        const int count = n.source ? n.source->rowCount() : 0;
        std::vector<int> rows;
        const bool everyRow = n.data->band->printIfDetailEmpty || n.children.empty();
        for (int i = 0; i < count; ++i) {
            if (!everyRow) n.source->selectRow(i);
            if (everyRow || std::any_of(n.children.begin(), n.children.end(),
                                        [](const Node* c) { return rowCount(*c) > 0; }))
                rows.push_back(i);
        }
        if (n.sort >= 0) sortRows(n, rows);
        return rows;
    }

    // Rows without a value first; a faulty expression leaves the order alone.
    void sortRows(Node& n, std::vector<int>& rows) {
        std::vector<QVariant> keys(size_t(n.source->rowCount()));
        for (int i : rows) {
            setCursor(n, i);
            keys[size_t(i)] = evaluate(n.sort).value;
        }
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const QVariant &x = keys[size_t(a)], &y = keys[size_t(b)];
            if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        });
    }

    static int rowCount(const Node& n) { return n.source ? n.source->rowCount() : 0; }

    // A band without rows prints only the header and footer that ask for it.
    void placeWithoutRows(Node& n) {
        const bool header = n.header && n.header->band->printIfEmpty;
        const bool footer = n.footer && n.footer->band->printIfEmpty;
        if (header) place(*n.header, footer ? n.footer->band->height : 0);
        if (footer) place(*n.footer);
    }

    // What must fit below a master row: the start of its first detail band that prints, so
    // that the row never stands alone at a page's foot.
    double detailLead(Node& n) {
        for (Node* child : n.children)
            if (const double height = openingHeight(*child); height > 0) return height;
        return 0;
    }

    // How a band's run starts: its header, the group headers and the first row, with the
    // footers that follow that row directly (they take it along to their page).
    double openingHeight(Node& n) {
        const std::vector<int> rows = printedRows(n);
        if (rows.empty()) {
            double height = 0;
            if (n.header && n.header->band->printIfEmpty) height += n.header->band->height;
            if (n.footer && n.footer->band->printIfEmpty) height += n.footer->band->height;
            return height;
        }
        const int saved = cursors_.value(n.key, 0);
        const size_t firstTwo = std::min<size_t>(rows.size(), 2);
        std::vector<std::vector<QString>> keys(n.groups.size(), std::vector<QString>(firstTwo));
        for (size_t k = 0; k < firstTwo; ++k) {
            setCursor(n, rows[k]);
            for (size_t g = 0; g < n.groups.size(); ++g) keys[g][k] = groupKey(n, g);
        }
        setCursor(n, rows.front());
        const double height = (n.header ? n.header->band->height : 0) + groupHeadersFrom(n, 0) +
                              build(*n.data).height + closingHeight(n, 0, int(rows.size()), keys);
        setCursor(n, saved);
        return height;
    }

    QString groupKey(Node& n, size_t level) {
        evaluatingBand_ = n.groups[level].header->band, evaluatingObject_ = nullptr;
        const Expressions::Result r = evaluate(n.groups[level].condition);
        return r.error.isEmpty() ? formatValue(r.value) : r.error;
    }

    double groupHeadersFrom(const Node& n, int level) const {
        double height = 0;
        for (size_t g = size_t(level); g < n.groups.size(); ++g)
            height += n.groups[g].header->band->height;
        return height;
    }

    // The footers that follow row `row` directly: they must fit below it, so that a footer
    // never starts a page alone. A row with detail rows below it has none directly after it.
    double closingHeight(const Node& n, int row, int rows,
                         const std::vector<std::vector<QString>>& keys) const {
        if (!n.children.empty()) return 0;
        const bool last = row + 1 == rows;
        double height = last && n.footer ? n.footer->band->height : 0;
        bool closing = last;
        for (size_t g = 0; g < n.groups.size(); ++g) {
            closing = closing || keys[g][size_t(row)] != keys[g][size_t(row + 1)];
            if (closing && n.groups[g].footer) height += n.groups[g].footer->band->height;
        }
        return height;
    }

    void openGroup(Node& n, int level, int row, const std::vector<std::vector<QString>>& keys) {
        const Group& g = n.groups[size_t(level)];
        const ReportBand& band = *g.header->band;
        if (band.startNewPage && row > 0) newPage();
        if (band.keepTogether) {
            int count = 0;
            for (size_t i = size_t(row); i < keys[size_t(level)].size() &&
                                         keys[size_t(level)][i] == keys[size_t(level)][size_t(row)];
                 ++i)
                ++count;
            const double need = band.height + count * n.data->band->height +
                                (g.footer ? g.footer->band->height : 0);
            if (y_ + need > bottom_ && y_ > bodyTop_ + 1e-6 && need <= bottom_ - (bodyTop_))
                newPage();
        }
        reset([&](const Accumulator& a) {
            return a.scope == Accumulator::Scope::Group && a.scopeNode == &n &&
                   a.scopeLevel == level;
        });
        place(*g.header, groupHeadersFrom(n, level + 1) + build(*n.data).height);
        if (band.repeatOnEveryPage) repeating_.push_back(g.header);
    }

    void closeGroup(Node& n, int level) {
        const Group& g = n.groups[size_t(level)];
        if (g.header->band->repeatOnEveryPage && !repeating_.empty()) repeating_.pop_back();
        if (g.footer) place(*g.footer);
    }

    struct Resolved {
        QString key;
        db::RowSource* source = nullptr;
        int column = -1;
    };

    const ReportTemplate& report_;
    QString folder_;
    const QHash<QString, db::RowSource*>& sources_;
    const VariableProvider& variables_;
    Expressions expressions_;
    std::vector<std::unique_ptr<CompiledBand>> bands_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Node*> topNodes_;
    std::vector<CompiledBand*> aggregateHosts_;
    std::vector<double> aggregateScales_;
    std::vector<Accumulator> accumulators_;
    std::vector<Resolved> resolved_;
    QHash<QString, int> cursors_;
    QString fieldError_;
    const ReportBand* evaluatingBand_ = nullptr;  // where the expression being run stands
    const ReportObject* evaluatingObject_ = nullptr;
    Node* currentNode_ = nullptr;
    Node* rowNode_ = nullptr;
    std::vector<CompiledBand*> repeating_;

    PreparedReport result_;
    int pageNumber_ = 0;
    bool closingLastPage_ = false;
    int instanceCounter_ = 0;
    double y_ = 0, bottom_ = 0, bodyTop_ = 0, rowHeight_ = 0;
    int column_ = 0;
};

}  // namespace

double measureTextHeight(const QFont& font, double width, const QString& text) {
    return WrappedText(font, width, text).height() + 0.6;  // a little air under the last line
}

ReportEngine::ReportEngine(const ReportTemplate& report, QString templateFolder)
    : report_(report), folder_(std::move(templateFolder)) {}

void ReportEngine::setSource(const QString& name, db::RowSource* source) {
    sources_.insert(foldName(name), source);
}

PreparedReport ReportEngine::prepare() {
    return Layout(report_, folder_, sources_, variables_).run();
}

}  // namespace ortelan::reports
