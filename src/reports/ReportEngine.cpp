/*
 * Turns a ReportTemplate and its named row sources into a PreparedReport. ReportEngine stores the
 * sources under folded names, and start() builds a Layout inside a ReportRun. layOut can be called
 * again and again with a time slice, and it picks up where it stopped because the walk's state
 * sits in a stack of frames. The walk places title bands, then each top data node row by row with
 * its group and detail bands, then summary bands. Each band reaches the Pager through the
 * PageFiller callbacks, and expressions read fields at the row kept in cursors_ for each source,
 * so look-ahead can move cursors without printing anything.
 */
#include "ReportEngine.h"

#include <zint.h>

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Accumulators.h"
#include "BandTree.h"
#include "Expressions.h"
#include "Pager.h"
#include "TextLayout.h"
#include "db/RowOrder.h"
#include "db/RowSource.h"
#include "ui/ValueFormat.h"

namespace ortelan::reports {

namespace {

using Clock = std::chrono::steady_clock;

bool isText(db::FieldType type) {
    // Only Text and Memo count as text; fieldValue marks values from any other column type with
    // true.
    return type == db::FieldType::Text || type == db::FieldType::Memo;
}

bool truthy(const QVariant& v) {
    // An invalid or null value is false, and a string is false only when empty, so "0" is true
    // here; check boxes test for it separately. Numbers are true when nonzero, and any other type,
    // such as a date, is true.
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

// A barcode as filled rectangles inside `box` (millimetres); empty with `error` set when the
// data cannot be encoded.
std::vector<QRectF> barcodeBars(const QString& type, const QString& data, const QRectF& box,
                                QString* error) {
    std::vector<QRectF> bars;
    zint_symbol* symbol = ZBarcode_Create();
    // "qr" gives QR Code, "ean13" gives EAN, and any other name, code128 included, gives Code 128.
    symbol->symbology = type == u"qr"      ? BARCODE_QRCODE
                        : type == u"ean13" ? BARCODE_EANX
                                           : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    // zint draws no text of its own; buildBarcode adds a separate caption below the bars instead.
    symbol->show_hrt = 0;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // An error status or a missing vector copies zint's error text into *error and returns no
    // bars; error must not be null.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        *error = QString::fromLatin1(symbol->errtxt);
    } else {
        // Vector units are scaled into the box: a symbol 100 units wide in a 50 mm box gives 0.5
        // mm per unit.
        double sx = box.width() / symbol->vector->width, sy = box.height() / symbol->vector->height;
        // QR codes use the smaller scale on both axes so they stay square: a 21×21 symbol in a
        // 30×20 box is scaled by 20/21 either way.
        if (symbol->symbology == BARCODE_QRCODE) sx = sy = std::min(sx, sy);
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            bars.emplace_back(box.x() + r->x * sx, box.y() + r->y * sy, r->width * sx,
                              r->height * sy);
    }
    // The symbol is freed on both the error path and the success path.
    ZBarcode_Delete(symbol);
    return bars;
}

// A text counts as a frame only when it is filled or bordered, and a line only when it is vertical
// (zero width, positive height).
bool isFrame(const Primitive& p) {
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

// The shading and frames of a stretched row reach its new foot: rectangles, ellipses,
// filled or framed texts and vertical lines that end at the band's foot grow with it; a
// rule along the foot moves down with it. Plain texts keep their place.
void stretchFrames(BandInstance& inst, double designHeight) {
    for (Primitive& p : inst.items) {
        // Items that end above the design foot (within 1e-6) are left alone. With a design height
        // of 10 and a stretched height of 16, a horizontal rule at 10 moves to 16, and a rectangle
        // from 2 to 10 grows to end at 16.
        if (p.rect.bottom() < designHeight - 1e-6) continue;
        if (p.kind == ObjectKind::Line && p.rect.height() == 0)
            p.rect.translate(0, inst.height - designHeight);
        else if (isFrame(p))
            p.rect.setBottom(std::max(p.rect.bottom(), inst.height));
    }
}

}  // namespace

Primitive primitiveOf(const ReportObject& o, BandKind band) {
    // Only placement and drawing attributes are copied; text, images, bars and chart data are
    // filled in later by build.
    Primitive p;
    p.kind = o.kind;
    p.rect = QRectF(o.x, o.y, o.w, o.h);
    p.font = o.font;
    p.align = o.align;
    p.wrap = o.wrap;
    p.color = o.color;
    p.fill = o.fill;
    p.fillTo = o.fillTo;
    p.gradient = o.gradient;
    p.borders = o.borders;
    p.borderWidth = o.borderWidth;
    p.borderColor = o.borderColor;
    p.radius = o.radius;
    p.band = band;
    return p;
}

// Walks the data bands over their sources and hands each band instance to the pager. The
// walk keeps its place in a stack of frames, one for each data band running (a master's
// row, then its details), so it can stop between any two rows and go on later.
class Layout : public PageFiller {
  public:
    Layout(ReportTemplate report, QString folder, QHash<QString, db::RowSource*> sources,
           VariableProvider variables)
        : report_(std::move(report)),
          sources_(std::move(sources)),
          variables_(std::move(variables)),
          tree_(report_, folder, expressions_, sources_),
          accumulators_(expressions_, tree_),
          pager_(report_.page, tree_, *this, result_) {
        result_.name = report_.name;
        // Expressions read fields, variables and aggregates through this Layout, so they see the
        // cursors and pager state of this run.
        expressions_.field = [this](int ref) { return fieldValue(ref); };
        expressions_.variable = [this](const QString& folded, const QString& name) {
            return variable(folded, name);
        };
        expressions_.aggregate = [this](int ref) { return accumulators_.value(ref, rowNode_); };
        // Every source is held for the whole run and released in the destructor.
        for (db::RowSource* source : sources_)
            if (source) source->holdRows();
    }

    ~Layout() override {
        // A run dropped partway through closes its open frames innermost first, so each walked
        // source goes back to the row it stood on before.
        while (!frames_.empty()) {
            restoreRow(frames_.back());
            frames_.pop_back();
        }
        for (db::RowSource* source : sources_)
            if (source) source->releaseRows();
    }

    bool layOut(Clock::time_point deadline) {
        // The title stage runs only once: it starts the first page and places the title bands.
        if (stage_ == Stage::Title) {
            pager_.startPage();
            for (CompiledBand* b : tree_.bandsOf(BandKind::ReportTitle)) pager_.place(*b);
            stage_ = Stage::Bands;
        }
        const std::vector<Node*>& tops = tree_.topNodes();
        // Each pass takes one step (go on in the open frame, enter the next top node, or move to
        // the summary), and the deadline is checked only after a step, so every call makes
        // progress and can stop between any two steps.
        while (stage_ == Stage::Bands) {
            if (!frames_.empty())
                advance();
            else if (nextTop_ < tops.size())
                enter(*tops[nextTop_++]);
            else
                stage_ = Stage::Summary;
            // False means work remains; the caller calls layOut again with a new deadline.
            if (stage_ == Stage::Bands && Clock::now() >= deadline) return false;
        }
        if (stage_ == Stage::Summary) {
            // Once the bands are done, the summary bands and the pager's finish run in the same
            // call, with no deadline check.
            for (CompiledBand* b : tree_.bandsOf(BandKind::ReportSummary)) pager_.place(*b);
            pager_.finish();
            stage_ = Stage::Done;
        }
        return true;
    }

    bool isDone() const { return stage_ == Stage::Done; }
    int finishedPages() const { return pager_.finishedPages(); }
    PreparedReport& result() { return result_; }
    const PreparedReport& result() const { return result_; }

    double progress() const {
        const size_t tops = tree_.topNodes().size();
        if (stage_ == Stage::Done) return 1;
        if (stage_ == Stage::Title || tops == 0) return 0;
        // The outer frame's share of rows counts as a fraction of its top node; one is taken off
        // because nextTop_ already counts the node being walked. With 4 top nodes, nextTop_ 2 and
        // 3 of 6 rows printed, this gives 1.5/4 = 0.375. rows is never empty in a frame, because
        // enter pushes only frames with rows.
        double done = double(nextTop_);
        if (!frames_.empty()) {
            const Frame& outer = frames_.front();
            done += double(outer.next) / double(outer.rows.size()) - 1;
        }
        return std::clamp(done / double(tops), 0.0, 1.0);
    }

    // ------------------------------------------------------------------ PageFiller
    bool printable(const CompiledBand& cb) override {
        // The band is recorded so that a runaway printIf message can name it; a band without a
        // printIf (index below 0) always prints.
        evaluatingBand_ = cb.band, evaluatingObject_ = nullptr;
        return cb.printIf < 0 || truthy(evaluate(cb.printIf).value);
    }

    BandInstance build(const CompiledBand& cb) override {
        BandInstance inst;
        // The band starts at its design height; stretching texts can only make it taller.
        inst.height = cb.band->height;
        evaluatingBand_ = cb.band;
        for (const CompiledObject& c : cb.objects) {
            const ReportObject& o = *c.object;
            evaluatingObject_ = &o;
            // An object whose printIf is false is left out of this instance entirely.
            if (c.printIf >= 0 && !truthy(evaluate(c.printIf).value)) continue;
            Primitive p = primitiveOf(o, cb.band->kind);
            switch (o.kind) {
                case ObjectKind::Text:
                    buildText(c, p, inst, cb.band->stretch);
                    break;
                case ObjectKind::RichText:
                    buildRichText(c, p, inst, cb.band->stretch);
                    break;
                case ObjectKind::Chart:
                    buildChart(c, p);
                    break;
                case ObjectKind::Image:
                    p.image = c.image;
                    // An image expression that yields bytes replaces the static image; any other
                    // value keeps c.image.
                    if (c.imageExpr >= 0) {
                        const QVariant v = evaluate(c.imageExpr).value;
                        if (v.typeId() == QMetaType::QByteArray)
                            p.image = QImage::fromData(v.toByteArray());
                    }
                    break;
                case ObjectKind::Barcode:
                    // A barcode with a caption has already pushed its own two items, so continue
                    // skips the push below.
                    if (buildBarcode(c, p, inst)) continue;
                    break;
                case ObjectKind::CheckBox: {
                    const Expressions::Result r = evaluate(c.segments[0].expr);
                    // The box is unchecked for false values and for the strings "0" and "H": "E"
                    // is checked, while 0, "0" and "H" are not.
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
        // Frames are stretched only when the band stretches and actually grew past its design
        // height.
        if (cb.band->stretch && inst.height > cb.band->height) stretchFrames(inst, cb.band->height);
        return inst;
    }

    // Page-level totals start again on each new page.
    void pageStarted() override { accumulators_.startPage(); }

    void turningPage(bool turning) override {
        // While the pager turns a page, rowNode_ is put aside, so aggregates evaluated in page
        // bands are not tied to the row being placed; it is put back afterwards.
        if (turning)
            turningRow_ = std::exchange(rowNode_, nullptr);
        else
            rowNode_ = std::exchange(turningRow_, nullptr);
    }

  private:
    // ------------------------------------------------------------------ the walk
    struct Frame {
        Node* node = nullptr;
        int keptRow = -1;  // where the source stood before the report walked it
        // The source row indexes that print, in printing order, after filtering and sorting.
        std::vector<int> rows;
        std::vector<std::vector<QString>> keys;  // the group of each row, level by level
        int next = 0;                            // the row to print next
        size_t child = 0;  // the detail band to run next under the row printed last
        // Set when the header was registered to repeat on every page; finish stops the repetition.
        bool repeatHeader = false;
    };

    enum class Stage { Title, Bands, Summary, Done };

    void enter(Node& n) {
        Frame f;
        f.node = &n;
        // Remembered so that restoreRow can put the source back when the run of this band ends.
        f.keptRow = n.source ? n.source->currentRow() : -1;
        f.rows = printedRows(n);
        // The run's accumulators start fresh, and the [Line] counter starts at 0.
        accumulators_.startRun(&n);
        n.line = 0;
        // An empty band pushes no frame, so advance and progress never see a frame without rows.
        if (f.rows.empty()) {
            placeWithoutRows(n);
            restoreRow(f);
            return;
        }
        setCursor(n, f.rows[0]);
        // The header is placed with room for the first group headers and the first data row, so it
        // never ends a page by itself; the data band is built here only to measure its height, on
        // row 0.
        if (n.header) pager_.place(*n.header, groupHeadersFrom(n, 0) + build(*n.data).height);
        f.repeatHeader = n.header && n.header->band->repeatOnEveryPage;
        if (f.repeatHeader) pager_.repeat(n.header);
        // The group each row belongs to, worked out before any band prints.
        f.keys.assign(n.groups.size(), std::vector<QString>(f.rows.size()));
        for (size_t k = 0; k < f.rows.size() && !n.groups.empty(); ++k) {
            setCursor(n, f.rows[k]);
            for (size_t g = 0; g < n.groups.size(); ++g) f.keys[g][k] = groupKey(n, g);
        }
        frames_.push_back(std::move(f));
    }

    // One step: the detail bands under the row printed last, the next row, or the end.
    void advance() {
        Frame& f = frames_.back();
        Node& n = *f.node;
        // A row's detail nodes are entered one at a time after the row has printed (next > 0);
        // printRow resets child to 0 for each row.
        if (f.next > 0 && f.child < n.children.size())
            enter(*n.children[f.child++]);
        else if (f.next < int(f.rows.size()))
            printRow(f);
        else
            finish();
    }

    void printRow(Frame& f) {
        Node& n = *f.node;
        const int k = f.next++;
        f.child = 0;
        const int levels = int(n.groups.size());
        // changed is the outermost level whose key differs from the previous row, or levels when
        // none differs. With level-0 keys A, A and level-1 keys x, y, row 1 gives changed = 1:
        // only the inner group closes and opens again. Row 0 opens every level.
        int changed = levels;
        for (int g = 0; g < levels && changed == levels; ++g)
            if (k == 0 || f.keys[size_t(g)][size_t(k)] != f.keys[size_t(g)][size_t(k - 1)])
                changed = g;
        if (k > 0) {
            // Groups are closed with the cursor back on the previous row, so their footers show
            // that row's values.
            setCursor(n, f.rows[size_t(k - 1)]);
            for (int g = levels - 1; g >= changed; --g) closeGroup(n, g);
        }
        const int row = f.rows[size_t(k)];
        setCursor(n, row);
        // The source itself is moved to the row as well, not only the cursor.
        n.source->selectRow(row);
        for (int g = changed; g < levels; ++g) openGroup(n, g, k, f.keys);
        // A data band with startNewPage puts every row after the first on a new page.
        if (n.data->band->startNewPage && k > 0) pager_.newPage();
        // [Line] is 1-based: row k prints as line k + 1.
        n.line = k + 1;
        currentNode_ = &n;
        // Accumulator expressions are evaluated through this callback, with their host band
        // recorded for error messages.
        accumulators_.addPending(&n, [this](int expression, const CompiledBand* host) {
            evaluatingBand_ = host ? host->band : nullptr, evaluatingObject_ = nullptr;
            return evaluate(expression);
        });
        rowNode_ = &n;
        // Room is kept for the footers that close right after this row and for the start of its
        // first detail band.
        pager_.place(*n.data, closingHeight(n, k, int(f.rows.size()), f.keys) + detailLead(n),
                     n.parent == nullptr);
        rowNode_ = nullptr;
        // The row's values count in the accumulators only after the row has been placed.
        accumulators_.commit(&n);
    }

    void finish() {
        Frame& f = frames_.back();
        Node& n = *f.node;
        currentNode_ = &n;
        setCursor(n, f.rows.back());
        // On the last row, every open group closes, innermost first, before the band's footer.
        for (int g = int(n.groups.size()) - 1; g >= 0; --g) closeGroup(n, g);
        if (f.repeatHeader) pager_.stopRepeating(n.header);
        if (n.footer) pager_.place(*n.footer);
        // [Line] in outer bands reads the parent's line again from here on.
        currentNode_ = n.parent;
        restoreRow(f);
        frames_.pop_back();
    }

    // A screen's dataset walked by the report stands where it stood before, with its details.
    static void restoreRow(const Frame& f) {
        db::RowSource* source = f.node->source;
        // The source is moved only when the kept row is still within range and differs from where
        // the source now stands.
        if (source && f.keptRow >= 0 && f.keptRow < source->rowCount() &&
            source->currentRow() != f.keptRow)
            source->selectRow(f.keptRow);
    }

    // fieldValue looks cursors up by the folded dataset name.
    void setCursor(const Node& n, int row) { cursors_[n.key] = row; }

    // The rows of a data band that print: every row, unless the band leaves out the master
    // rows whose detail bands have none (printIfDetailEmpty="false").
    std::vector<int> printedRows(Node& n) {
        const int count = rowCount(n);
        std::vector<int> rows;
        // Every row prints when the band allows empty details or has no detail nodes.
        const bool everyRow = n.data->band->printIfDetailEmpty || n.children.empty();
        for (int i = 0; i < count; ++i) {
            // The master source is moved to each row before its detail nodes are asked for their
            // row counts, because those counts are taken while it stands on that row.
            if (!everyRow) n.source->selectRow(i);
            if (everyRow || std::any_of(n.children.begin(), n.children.end(),
                                        [](const Node* c) { return rowCount(*c) > 0; }))
                rows.push_back(i);
        }
        // Sorting comes after filtering, so only the rows that print are ordered.
        if (n.sort >= 0) sortRows(n, rows);
        return rows;
    }

    // Rows without a value first; texts in the Turkish alphabet, as the grids sort them (Ç
    // after C, not after Z). The key's kind is that of its values.
    void sortRows(Node& n, std::vector<int>& rows) {
        // Keys are indexed by source row, so the vector covers the whole source, even rows that do
        // not print.
        std::vector<QVariant> keys(size_t(n.source->rowCount()));
        db::FieldType type = db::FieldType::Double;
        for (int i : rows) {
            setCursor(n, i);
            QVariant& key = keys[size_t(i)];
            key = evaluate(n.sort).value;
            // The key type comes from the last non-null value; when every value is null, it stays
            // Double.
            if (!key.isNull()) type = fieldType(key);
        }
        // The rows are sorted on one key column (index 0) of that type, read from the precomputed
        // keys.
        db::sortRows(rows, {{0, type}}, [&keys](int row, int) { return keys[size_t(row)]; });
    }

    static db::FieldType fieldType(const QVariant& v) {
        switch (v.typeId()) {
            case QMetaType::QString:
                return db::FieldType::Text;
            case QMetaType::QDate:
                return db::FieldType::Date;
            case QMetaType::QDateTime:
                return db::FieldType::Timestamp;
            case QMetaType::QTime:
                return db::FieldType::Time;
            default:
                return db::FieldType::Double;
        }
    }

    static int rowCount(const Node& n) { return n.source ? n.source->rowCount() : 0; }

    // A band without rows prints only the header and footer that ask for it.
    void placeWithoutRows(Node& n) {
        const bool header = n.header && n.header->band->printIfEmpty;
        const bool footer = n.footer && n.footer->band->printIfEmpty;
        // The header reserves the footer's height, so both land on the same page.
        if (header) pager_.place(*n.header, footer ? n.footer->band->height : 0);
        if (footer) pager_.place(*n.footer);
    }

    // What must fit below a master row: the start of its first detail band that prints, so
    // that the row never stands alone at a page's foot.
    double detailLead(Node& n) {
        // The first detail node whose start has any height decides; detail nodes that print
        // nothing are skipped.
        for (Node* child : n.children)
            if (const double height = openingHeight(*child); height > 0) return height;
        return 0;
    }

    // How a band's run starts: its header, the group headers and the first row, with the
    // footers that follow that row directly (they take it along to their page).
    double openingHeight(Node& n) {
        // This is look-ahead: printedRows may move the source, and the cursor is saved and put
        // back around the measuring.
        const std::vector<int> rows = printedRows(n);
        if (rows.empty()) {
            double height = 0;
            if (n.header && n.header->band->printIfEmpty) height += n.header->band->height;
            if (n.footer && n.footer->band->printIfEmpty) height += n.footer->band->height;
            return height;
        }
        const int saved = cursors_.value(n.key, 0);
        // Only two rows of keys are needed, because closingHeight for row 0 compares it only with
        // row 1. With a single row, last is true and the comparison is never reached.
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
        // An error's text serves as the key, so rows with the same error fall into one group.
        return r.error.isEmpty() ? ui::formatValue(r.value, QString()) : r.error;
    }

    static double groupHeadersFrom(const Node& n, int level) {
        double height = 0;
        // Headers that do not print on the group's first page take no room here.
        for (size_t g = size_t(level); g < n.groups.size(); ++g)
            if (n.groups[g].header->band->printOnFirstPage)
                height += n.groups[g].header->band->height;
        return height;
    }

    // The footers that follow row `row` directly: they must fit below it, so that a footer
    // never starts a page alone. A row with detail rows below it has none directly after it.
    static double closingHeight(const Node& n, int row, int rows,
                                const std::vector<std::vector<QString>>& keys) {
        // A row followed by detail rows has nothing printed right after it, so nothing needs
        // reserving.
        if (!n.children.empty()) return 0;
        const bool last = row + 1 == rows;
        double height = last && n.footer ? n.footer->band->height : 0;
        bool closing = last;
        for (size_t g = 0; g < n.groups.size(); ++g) {
            // Once an outer level closes, every inner level closes too: on the last row with two
            // levels, the band footer and both group footers count.
            closing = closing || keys[g][size_t(row)] != keys[g][size_t(row + 1)];
            if (closing && n.groups[g].footer) height += n.groups[g].footer->band->height;
        }
        return height;
    }

    void openGroup(Node& n, int level, int row, const std::vector<std::vector<QString>>& keys) {
        const Group& g = n.groups[size_t(level)];
        const ReportBand& band = *g.header->band;
        // A group that starts at row 0 never forces a page break.
        if (band.startNewPage && row > 0) pager_.newPage();
        if (band.keepTogether) {
            const std::vector<QString>& mine = keys[size_t(level)];
            int count = 0;
            // The rows that follow with the same key at this level are counted, and the whole
            // group is kept on one page when possible: a header of 8, three rows of 5 and a footer
            // of 6 ask for 29 mm.
            for (size_t i = size_t(row); i < mine.size() && mine[i] == mine[size_t(row)]; ++i)
                ++count;
            pager_.keepTogether(band.height + count * n.data->band->height +
                                (g.footer ? g.footer->band->height : 0));
        }
        // Group accumulators reset before the header is placed, so aggregates in the header read
        // the new group.
        accumulators_.startGroup(&n, level);
        if (band.printOnFirstPage)  // else a heading of the group's continued pages only
            pager_.place(*g.header, groupHeadersFrom(n, level + 1) + build(*n.data).height);
        if (band.repeatOnEveryPage)
            pager_.repeat(g.header, band.printOnFirstPage ? nullptr : n.header);
    }

    void closeGroup(Node& n, int level) {
        const Group& g = n.groups[size_t(level)];
        // Repetition stops before the footer, so the header does not reappear on a page the footer
        // opens.
        if (g.header->band->repeatOnEveryPage) pager_.stopRepeating(g.header);
        if (g.footer) pager_.place(*g.footer);
    }

    // ------------------------------------------------------------------ values
    Expressions::FieldValue fieldValue(int ref) {
        // resolved_ grows on demand as expressions register fields.
        if (resolved_.size() < expressions_.fields().size())
            resolved_.resize(expressions_.fields().size());
        Resolved& r = resolved_[size_t(ref)];
        const FieldReference& f = expressions_.fields()[size_t(ref)];
        // The source is looked up only once per field reference; a missing source stays null and
        // gives an empty value on every call.
        if (r.key.isEmpty()) {
            r.key = foldName(f.dataset);
            r.source = sources_.value(r.key);
        }
        if (!r.source) return {};
        // The column index is cached and looked up again when it is out of range or its name no
        // longer matches, for example after the source's columns change.
        if (r.column < 0 || r.column >= r.source->columnCount() ||
            r.source->columnName(r.column).compare(f.field, Qt::CaseInsensitive) != 0)
            r.column = r.source->columnIndex(f.field);
        if (r.column < 0) {
            // evaluate picks up fieldError_ and reports it as the expression's error.
            fieldError_ = QStringLiteral("%1 içinde \"%2\" alanı yok").arg(f.dataset, f.field);
            return {};
        }
        // A source no band walks reads the row it stands on (the active company), or its first.
        const int row = cursors_.value(r.key, std::max(0, r.source->currentRow()));
        if (row < 0 || row >= r.source->rowCount()) return {};
        // The flag is true for non-text columns.
        return {r.source->value(row, r.column), !isText(r.source->columnType(r.column))};
    }

    QVariant variable(const QString& folded, const QString& name) {
        if (folded == u"page") return pager_.pageNumber();
        // "pages" gives kPageCountMark as text, not a number.
        if (folded == u"pages") return QString(kPageCountMark);
        if (folded == u"islastpage") return pager_.closingLastPage();
        // Outside any data band, [Line] is 0.
        if (folded == u"line") return currentNode_ ? currentNode_->line : 0;
        if (folded == u"date") return QDate::currentDate();
        if (folded == u"time") return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        // Names are matched in folded form, but the caller's provider receives the name as
        // written.
        return variables_ ? variables_(name) : QVariant();
    }

    Expressions::Result evaluate(int id) {
        // Cleared first, so that only field errors from this evaluation are reported.
        fieldError_.clear();
        Expressions::Result r = expressions_.evaluate(id);
        // A runaway expression aborts the whole layout with a TemplateError that names where it
        // stands.
        if (r.stopped) throw TemplateError(runawayMessage(id));
        // The expression's own error takes priority over a field error.
        if (!fieldError_.isEmpty() && r.error.isEmpty()) r.error = fieldError_;
        return r;
    }

    // Every row would wait a second more: the report stops, naming where the expression is.
    QString runawayMessage(int id) const {
        QString where = QStringLiteral("bir ifade");
        if (const ReportBand* band = evaluatingBand_) {
            const QString name =
                band->name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(band->name);
            // The 1-based band number comes from a pointer difference, so evaluatingBand_ must
            // point into report_'s own bands.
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

    // `markup`: the values go into HTML, escaped.
    QString render(const std::vector<Segment>& segments, const ReportObject& o, QVariant* single,
                   bool markup = false) {
        const auto put = [markup](const QString& value) {
            // In markup mode, values are HTML-escaped and their newlines become <br>.
            return markup ? value.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) : value;
        };
        QString text;
        for (const Segment& s : segments) {
            if (s.expr < 0) {
                text += s.literal;
                continue;
            }
            const Expressions::Result r = evaluate(s.expr);
            if (!r.error.isEmpty()) {
                // An error is written into the text as "[expression] Hata: message", and rendering
                // goes on with the next segment.
                text +=
                    put(QStringLiteral("[%1] Hata: %2").arg(expressions_.source(s.expr), r.error));
                continue;
            }
            // For single-value objects, the value of the last expression is kept for p.value.
            if (single) *single = r.value;
            text += put(ui::formatValue(r.value, o.format, o.hideZeros));
        }
        return text;
    }

    void buildText(const CompiledObject& c, Primitive& p, BandInstance& inst, bool bandStretches) {
        const ReportObject& o = *c.object;
        QVariant value;
        p.text = render(c.segments, o, c.single ? &value : nullptr);
        p.value = value;
        // Empty text needs no fitting and keeps its design box.
        if (p.text.isEmpty()) return;
        // fitText can return a different font and wrap setting from the object's; both are taken
        // over.
        const FittedText fit = fitText(p.text, o.font,
                                       {QSizeF(o.w, o.h), o.wrap || o.stretch,
                                        o.stretch && !o.shrink, looksLikeNumber(p.text)});
        p.font = fit.font;
        p.wrap = fit.wrap;
        if (fit.height > o.h) {
            p.rect.setHeight(fit.height);
            // An object at y 4 whose text needs 12 mm makes a stretching band at least 16 mm tall;
            // a non-stretching band keeps its height.
            if (bandStretches) inst.height = std::max(inst.height, o.y + fit.height);
        }
    }

    void buildRichText(const CompiledObject& c, Primitive& p, BandInstance& inst,
                       bool bandStretches) {
        const ReportObject& o = *c.object;
        p.markup = render(c.segments, o, nullptr, true);
        p.text = richTextPlain(p.markup);
        // Rich text grows only when the object itself stretches.
        if (!o.stretch) return;
        const double h = richTextHeight(p.font, o.w, p.markup);
        if (h > o.h) {
            p.rect.setHeight(h);
            if (bandStretches) inst.height = std::max(inst.height, o.y + h);
        }
    }

    // One bar for each row of the chart's dataset; rows of the same label add up, in the
    // order their labels first come. Exact to 1/10,000, as totals are.
    void buildChart(const CompiledObject& c, Primitive& p) {
        const ReportObject& o = *c.object;
        p.text = render(c.segments, o, nullptr);
        const QString key = foldName(o.dataset);
        db::RowSource* source = sources_.value(key);
        if (!source) return;
        const std::optional<int> walking =
            cursors_.contains(key) ? std::optional(cursors_.value(key)) : std::nullopt;
        std::vector<std::pair<QString, qint64>> sums;
        QHash<QString, size_t> index;
        // The whole chart dataset is read by moving its cursor through it; the cursor a walk had
        // set is put back afterwards, or removed when no walk was using it.
        for (int row = 0; row < source->rowCount(); ++row) {
            cursors_[key] = row;
            const Expressions::Result value = evaluate(c.valueExpr);
            // When there is no label expression, the label is the 1-based row number.
            QString label = QString::number(row + 1);
            if (c.labelExpr >= 0) {
                const Expressions::Result r = evaluate(c.labelExpr);
                label = r.error.isEmpty() ? ui::formatValue(r.value, QString()) : r.error;
            }
            // Rows with errors or non-numeric values add nothing, although their label has already
            // been evaluated.
            if (!value.error.isEmpty() || !ui::isNumber(value.value)) continue;
            auto at = index.find(label);
            if (at == index.end()) {
                at = index.insert(label, sums.size());
                sums.emplace_back(label, 0);
            }
            // Sums are kept in ten-thousandths: 0.1 + 0.2 adds 1000 + 2000 = 3000, which gives
            // exactly 0.3.
            sums[*at].second += qint64(std::llround(value.value.toDouble() * 10000));
        }
        if (walking)
            cursors_[key] = *walking;
        else
            cursors_.remove(key);
        for (const auto& [label, sum] : sums) {
            const double v = double(sum) / 10000;
            p.chart.push_back({label, v, ui::formatValue(v, o.format, false)});
        }
    }

    // True when the code went into `inst` with its caption below it.
    bool buildBarcode(const CompiledObject& c, Primitive& p, BandInstance& inst) {
        const ReportObject& o = *c.object;
        const QString data = render(c.segments, o, nullptr);
        QRectF box = p.rect;
        const bool linear = o.barcodeType != u"qr";
        // Linear codes with a caption keep 3.5 mm below the bars and never less than 1 mm of bars:
        // a 10 mm box gets 6.5 mm of bars, a 4 mm box gets 1 mm.
        if (linear && o.showText) box.setHeight(std::max(1.0, box.height() - 3.5));
        QString error;
        p.bars =
            data.isEmpty() ? std::vector<QRectF>{} : barcodeBars(o.barcodeType, data, box, &error);
        p.text = data;
        if (!error.isEmpty()) {  // the fault in place of the code
            // On an error, the object becomes a text showing the data and zint's message, and
            // build pushes it as usual.
            p.kind = ObjectKind::Text;
            p.text = QStringLiteral("[%1] Hata: %2").arg(data, error);
            return false;
        }
        // QR codes and codes without a caption are pushed by build.
        if (!linear || !o.showText) return false;
        Primitive caption = p;
        caption.kind = ObjectKind::Text;
        caption.bars.clear();
        caption.borders = 0;
        // The caption fills the 3.5 mm strip under the bars, centred and without borders.
        caption.rect = QRectF(o.x, o.y + box.height(), o.w, 3.5);
        caption.align = Qt::AlignHCenter | Qt::AlignVCenter;
        inst.items.push_back(std::move(p));
        inst.items.push_back(std::move(caption));
        return true;
    }

    struct Resolved {
        // The folded dataset name, the source found for it (null when there is none) and the
        // cached column index (-1 until resolved).
        QString key;
        db::RowSource* source = nullptr;
        int column = -1;
    };

    const ReportTemplate report_;
    const QHash<QString, db::RowSource*> sources_;
    const VariableProvider variables_;
    Expressions expressions_;
    BandTree tree_;
    Accumulators accumulators_;
    PreparedReport result_;
    Pager pager_;

    // The walk's position: stage_, the next top node to enter, and the stack of open frames.
    Stage stage_ = Stage::Title;
    size_t nextTop_ = 0;
    std::vector<Frame> frames_;
    std::vector<Resolved> resolved_;
    // The row each walked or charted source stands on, keyed by folded dataset name, as fieldValue
    // reads it.
    QHash<QString, int> cursors_;
    QString fieldError_;
    const ReportBand* evaluatingBand_ = nullptr;  // where the expression being run stands
    const ReportObject* evaluatingObject_ = nullptr;
    // The node whose [Line] expressions read; set while rows print and on finishing.
    Node* currentNode_ = nullptr;
    Node* rowNode_ = nullptr;  // the data band whose row is being placed
    Node* turningRow_ = nullptr;
};

// ---------------------------------------------------------------------- ReportRun

ReportRun::ReportRun(std::unique_ptr<Layout> layout) : layout_(std::move(layout)) {}

// Defaulted here, where Layout is a complete type, because unique_ptr's deleter needs the full
// type.
ReportRun::~ReportRun() = default;

bool ReportRun::layOut(std::chrono::milliseconds slice) {
    // The maximum slice means no deadline; any other slice ends that long after now.
    const Clock::time_point deadline =
        slice == std::chrono::milliseconds::max() ? Clock::time_point::max() : Clock::now() + slice;
    return layout_->layOut(deadline);
}

bool ReportRun::isDone() const { return layout_->isDone(); }

double ReportRun::progress() const { return layout_->progress(); }

int ReportRun::finishedPages() const { return layout_->finishedPages(); }

const PreparedReport& ReportRun::report() const { return layout_->result(); }

// The result is moved out, so after this call the run's report is left moved-from.
PreparedReport ReportRun::takeReport() { return std::move(layout_->result()); }

// ---------------------------------------------------------------------- ReportEngine

ReportEngine::ReportEngine(const ReportTemplate& report, QString templateFolder)
    : report_(report), folder_(std::move(templateFolder)) {}

void ReportEngine::setSource(const QString& name, db::RowSource* source) {
    // Names are stored folded, matching the foldName lookups in Layout; a second source with the
    // same folded name replaces the first.
    sources_.insert(foldName(name), source);
}

PreparedReport ReportEngine::prepare() {
    const std::unique_ptr<ReportRun> run = start();
    // A single unbounded slice runs the whole layout to the end.
    run->layOut(std::chrono::milliseconds::max());
    return run->takeReport();
}

std::unique_ptr<ReportRun> ReportEngine::start() const {
    return std::unique_ptr<ReportRun>(
        new ReportRun(std::make_unique<Layout>(report_, folder_, sources_, variables_)));
}

}  // namespace ortelan::reports
