/*
 * Compiles a report template's bands once for printing. textPieces cuts each text at its bracketed
 * expressions, and the constructor compiles these band by band through the shared Expressions
 * object. For every aggregate it creates (by its index in aggregates()), the constructor notes the
 * band that hosts it and whether its sum needs ten-thousandths. buildTree then makes a Node for
 * each data band, nests detail bands under their master, and attaches headers, footers and groups.
 * The expressions buildTree compiles come after all band aggregates, so they have no host.
 */
#include "BandTree.h"

#include <QDir>
#include <utility>

#include "ui/ValueFormat.h"

namespace ortelan::reports {

namespace {

// Sums are kept in cents; a total printed with more than two decimals (a quantity) in
// ten-thousandths instead.
constexpr double kCents = 100.0;
constexpr double kTenThousandths = 10000.0;

// An expression written among a rich text's markup, as the script reads it.
QString unescapeMarkup(QString source) {
    return source.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Literal pieces keep expr -1. An expression piece has an empty literal and the index that compile
// returns.
std::vector<Segment> splitSegments(const QString& text, Expressions& expressions,
                                   bool markup = false) {
    std::vector<Segment> segments;
    for (TextPiece& piece : textPieces(text)) {
        if (!piece.expression)
            segments.push_back({std::move(piece.text), -1});
        else
            segments.push_back(
                {{}, expressions.compile(markup ? unescapeMarkup(piece.text) : piece.text)});
    }
    return segments;
}

}  // namespace

// Literal text collects until a '[' that opens an expression. "[[" adds one '[', and a lone ']'
// stays literal. Inside an expression, nested brackets count in `depth` and text quoted with ' or
// " is skipped, so "[IIF(a, ']', b)]" is one piece.
std::vector<TextPiece> textPieces(const QString& text) {
    std::vector<TextPiece> pieces;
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
        // When this loop ends with depth 0, j is one past the closing ']'. An unclosed quote runs
        // j to the end, which leaves depth above zero.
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
        if (!literal.isEmpty()) pieces.push_back({std::exchange(literal, {}), false});
        // Example: in "A[x]B", i is 1 and j is 4, so the expression is text.mid(2, 1), "x".
        // Setting i to 3 lets the loop's ++i resume at "B".
        pieces.push_back({text.mid(i + 1, j - i - 2), true});
        i = j - 1;
    }
    if (!literal.isEmpty()) pieces.push_back({literal, false});
    return pieces;
}

BandTree::BandTree(const ReportTemplate& report, const QString& folder, Expressions& expressions,
                   const QHash<QString, db::RowSource*>& sources)
    : expressions_(expressions) {
    bands_.reserve(report.bands.size());
    for (const ReportBand& band : report.bands) {
        auto cb = std::make_unique<CompiledBand>();
        cb->band = &band;
        // Aggregates created from here on belong to this band, including any in its printIf.
        const size_t firstAggregate = expressions_.aggregates().size();
        if (!band.printIf.isEmpty()) cb->printIf = expressions_.compile(band.printIf);
        for (const ReportObject& o : band.objects) {
            const size_t first = expressions_.aggregates().size();
            cb->objects.push_back(compileObject(o, folder));
            // Each resize pads the new entries with false, so there is one flag for every
            // aggregate compiled so far. An object whose format shows more than two decimals then
            // marks only the aggregates it just added.
            fineAggregates_.resize(expressions_.aggregates().size(), false);
            if (ui::patternDecimals(o.format) > 2)
                std::fill(fineAggregates_.begin() + qsizetype(first), fineAggregates_.end(), true);
        }
        for (size_t k = firstAggregate; k < expressions_.aggregates().size(); ++k)
            aggregateHosts_.push_back(cb.get());
        bands_.push_back(std::move(cb));
    }
    buildTree(sources);  // compiles the group conditions; a total inside one belongs to no band
}

// An index past the flags, such as an aggregate compiled in buildTree, counts as cents.
double BandTree::aggregateScale(size_t k) const {
    return k < fineAggregates_.size() && fineAggregates_[k] ? kTenThousandths : kCents;
}

CompiledObject BandTree::compileObject(const ReportObject& o, const QString& folder) {
    CompiledObject c;
    c.object = &o;
    if (!o.printIf.isEmpty()) c.printIf = expressions_.compile(o.printIf);
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode ||
        o.kind == ObjectKind::Chart) {
        c.segments = splitSegments(o.text, expressions_);
    } else if (o.kind == ObjectKind::RichText) {
        c.segments = splitSegments(o.text, expressions_, true);
    } else if (o.kind == ObjectKind::CheckBox) {
        const QString e = o.text.trimmed();
        // A checkbox's text is one expression, with or without a single pair of enclosing
        // brackets, so "[Paid]" and "Paid" compile alike.
        const bool bracketed = e.startsWith(u'[') && e.endsWith(u']');
        c.segments.push_back({{}, expressions_.compile(bracketed ? e.mid(1, e.size() - 2) : e)});
    } else if (o.kind == ObjectKind::Image) {
        // The file is read relative to the template's folder while the tree is built. A file that
        // cannot be read leaves a null image.
        if (!o.file.isEmpty()) c.image = QImage(QDir(folder).filePath(o.file));
        if (!o.field.isEmpty()) c.imageExpr = expressions_.compile(o.field);
    }
    if (o.kind == ObjectKind::Chart) {
        c.valueExpr = expressions_.compile(o.value);
        if (!o.label.isEmpty()) c.labelExpr = expressions_.compile(o.label);
    }
    // Only a text that is exactly one expression, with no literal around it, is single.
    c.single = c.segments.size() == 1 && c.segments[0].expr >= 0;
    return c;
}

std::vector<CompiledBand*> BandTree::bandsOf(BandKind kind) const {
    std::vector<CompiledBand*> list;
    for (const auto& b : bands_)
        if (b->band->kind == kind) list.push_back(b.get());
    return list;
}

// Bands are searched in template order and the first match wins. A band not marked
// printOnFirstPage is passed over on page 1.
CompiledBand* BandTree::pageBand(BandKind kind, int page) const {
    for (const auto& b : bands_)
        if (b->band->kind == kind && (b->band->printOnFirstPage || page > 1)) return b.get();
    return nullptr;
}

// An empty name never matches, so a band with no `of` finds no node. Names compare without regard
// to case, and the first match wins.
Node* BandTree::nodeNamed(const QString& name) const {
    for (const auto& n : nodes_)
        if (!name.isEmpty() && n->data->band->name.compare(name, Qt::CaseInsensitive) == 0)
            return n.get();
    return nullptr;
}

// Headers and group headers belong to the next data band, footers to the one before,
// unless `of` names another; a detail band nests in the master band before it.
void BandTree::buildTree(const QHash<QString, db::RowSource*>& sources) {
    // All nodes exist before anything is attached, so a header whose `of` names a later data band
    // still finds it.
    for (auto& b : bands_) {
        if (b->band->kind != BandKind::Data) continue;
        auto node = std::make_unique<Node>();
        node->data = b.get();
        b->node = node.get();
        node->key = foldName(b->band->dataset);
        if (!b->band->sort.isEmpty()) node->sort = expressions_.compile(b->band->sort);
        // A dataset with no entry in `sources` leaves source null.
        node->source = sources.value(node->key);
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
                // A detail band nests under the latest non-detail data band before it. A detail
                // band with no master before it becomes a top node itself.
                if (band.detail && lastTop) {
                    n->parent = lastTop;
                    lastTop->children.push_back(n);
                } else {
                    topNodes_.push_back(n);
                    lastTop = n;
                }
                // Headers waiting since the previous data band go to this one. Any still waiting
                // after the last data band stay without a node.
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
                // Without `of`, the footer takes the last data band seen. Before any data band, or
                // when `of` names no band, the footer is left unattached.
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

void BandTree::attachHeader(CompiledBand* header, Node* node) {
    header->node = node;
    if (header->band->kind == BandKind::DataHeader) {
        node->header = header;
    } else {
        // The level is the header's index among its node's groups, so the groups attached first
        // are the outer ones.
        header->groupLevel = int(node->groups.size());
        node->groups.push_back({header, nullptr, expressions_.compile(header->band->condition)});
    }
}

// `of` names the group header; without it the innermost group still open takes it.
void BandTree::attachGroupFooter(CompiledBand* footer, Node* last) {
    const auto attach = [&](Group& g, Node* n) {
        g.footer = footer, footer->node = n, footer->groupLevel = g.header->groupLevel;
    };
    const QString& of = footer->band->of;
    // A header name match in any node wins. If `of` is empty or names no group header, the second
    // search looks in `last`'s groups from the innermost out and takes the first one without a
    // footer. When no data band came before, it takes the first such group of any node. A footer
    // with no open group is left unattached.
    for (auto& n : nodes_)
        for (Group& g : n->groups)
            if (!of.isEmpty() && g.header->band->name.compare(of, Qt::CaseInsensitive) == 0) {
                attach(g, n.get());
                return;
            }
    for (auto& n : nodes_)
        for (auto g = n->groups.rbegin(); g != n->groups.rend(); ++g)
            if (!g->footer && (n.get() == last || !last)) {
                attach(*g, n.get());
                return;
            }
}

}  // namespace ortelan::reports
