#include "Pager.h"

#include <algorithm>

#include "TextLayout.h"

namespace ortelan::reports {

namespace {

constexpr double kEpsilon = 1e-6;

// The lines of a wrapped text that fit `height` mm, and the rest.
std::pair<QString, QString> splitTextLines(const QString& text, const QFont& font, double width,
                                           double height) {
    const WrappedText wrapped(font, width, text);
    const int fit =
        std::clamp(int((height + kEpsilon) / wrapped.lineHeight()), 0, wrapped.lineCount());
    return {wrapped.text(0, fit).trimmed(), wrapped.text(fit, wrapped.lineCount()).trimmed()};
}

// Cuts a band instance at `cut` mm from its top: `inst` keeps what is above, the returned
// instance holds the rest moved up. A wrapped text crossing the cut is divided between its
// lines; other objects crossing it are cut.
BandInstance splitOff(BandInstance& inst, double cut) {
    BandInstance rest;
    rest.height = inst.height - cut;
    std::vector<Primitive> keep;
    for (Primitive& p : inst.items) {
        if (p.rect.bottom() <= cut + kEpsilon) {
            keep.push_back(std::move(p));
            continue;
        }
        if (p.rect.top() >= cut - kEpsilon) {
            p.rect.translate(0, -cut);
            rest.items.push_back(std::move(p));
            continue;
        }
        if (p.kind == ObjectKind::RichText) {  // goes on whole: its lines are not cut
            p.rect.moveTop(0);
            rest.height = std::max(rest.height, p.rect.bottom());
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

}  // namespace

Pager::Pager(const ReportPage& page, const BandTree& tree, PageFiller& filler,
             PreparedReport& result)
    : page_(page), tree_(tree), filler_(filler), result_(result) {}

void Pager::startPage() {
    result_.addPage(page_.size);
    ++pageNumber_;
    filler_.pageStarted();
    y_ = page_.margins.top();
    column_ = 0, rowHeight_ = 0;
    const CompiledBand* footer = tree_.pageBand(BandKind::PageFooter, pageNumber_);
    bottom_ = page_.size.height() - page_.margins.bottom() - (footer ? footer->band->height : 0);
    bodyTop_ = y_;  // a header taller than the page must not loop
    if (const CompiledBand* header = tree_.pageBand(BandKind::PageHeader, pageNumber_))
        placeFixed(*header);
    for (const CompiledBand* repeated : repeating_) placeFixed(*repeated);
    bodyTop_ = y_;
}

void Pager::placeFixed(const CompiledBand& band) {
    if (!filler_.printable(band)) return;
    BandInstance inst = filler_.build(band);
    append(inst, left(), y_, true);
    y_ += inst.height;
}

void Pager::endPage() {
    flushColumns();
    const CompiledBand* footer = tree_.pageBand(BandKind::PageFooter, pageNumber_);
    if (!footer || !filler_.printable(*footer)) return;
    BandInstance inst = filler_.build(*footer);
    append(inst, left(), page_.size.height() - page_.margins.bottom() - footer->band->height, true);
}

void Pager::newPage() {
    filler_.turningPage(true);
    endPage();
    startPage();
    filler_.turningPage(false);
}

void Pager::keepTogether(double height) {
    if (y_ + height > bottom_ && y_ > bodyTop_ + kEpsilon && height <= bottom_ - bodyTop_)
        newPage();
}

void Pager::repeat(const CompiledBand* header, const CompiledBand* above) {
    repeating_.insert(std::find(repeating_.begin(), repeating_.end(), above), header);
}

void Pager::stopRepeating(const CompiledBand* header) {
    const auto last = std::find(repeating_.rbegin(), repeating_.rend(), header);
    if (last != repeating_.rend()) repeating_.erase(std::next(last).base());
}

void Pager::finish() {
    closingLastPage_ = true;  // no page follows: the last page footer knows it
    endPage();
    finished_ = true;
    for (PreparedPage& page : result_.pages) page.fillPageCount(int(result_.pages.size()));
}

void Pager::place(const CompiledBand& band, double keepWithNext, bool inColumns) {
    if (!filler_.printable(band)) return;
    BandInstance inst = filler_.build(band);
    if (inColumns && page_.columns > 1) {
        placeInColumn(band, inst);
        return;
    }
    flushColumns();
    if (y_ + inst.height + keepWithNext > bottom_ + kEpsilon && y_ > bodyTop_ + kEpsilon) {
        newPage();
        inst = filler_.build(band);
    }
    // Taller than a whole page: what fits stays, the rest goes on, split between text lines.
    while (inst.height > bottom_ - y_ + kEpsilon && bottom_ - y_ > 5) {
        BandInstance rest = splitOff(inst, bottom_ - y_);
        append(inst, left(), y_);
        y_ = bottom_;
        newPage();
        inst = std::move(rest);
    }
    append(inst, left(), y_);
    y_ += inst.height;
}

void Pager::placeInColumn(const CompiledBand& band, BandInstance& inst) {
    const double body = page_.size.width() - page_.margins.left() - page_.margins.right();
    const double width = (body - page_.columnGap * (page_.columns - 1)) / page_.columns;
    if (column_ == 0 && y_ + inst.height > bottom_ + kEpsilon && y_ > bodyTop_ + kEpsilon) {
        newPage();
        inst = filler_.build(band);
    }
    append(inst, left() + column_ * (width + page_.columnGap), y_);
    rowHeight_ = std::max(rowHeight_, inst.height);
    if (++column_ == page_.columns) flushColumns();
}

void Pager::flushColumns() {
    if (column_ == 0) return;
    y_ += rowHeight_;
    column_ = 0;
    rowHeight_ = 0;
}

void Pager::append(BandInstance& inst, double x, double y, bool repeated) {
    const int id = ++instanceCounter_;
    PreparedPage& page = result_.pages.back();
    for (Primitive& p : inst.items) {
        p.rect.translate(x, y);
        for (QRectF& bar : p.bars) bar.translate(x, y);
        p.bandInstance = id;
        p.repeated = repeated;
        page.add(p);
    }
}

}  // namespace ortelan::reports
