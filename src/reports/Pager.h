#pragma once

#include <vector>

#include "BandTree.h"
#include "PreparedReport.h"

namespace ortelan::reports {

// A band as it prints once: its primitives placed from the band's top-left corner, and
// the height it takes (more than designed when a text stretched it).
struct BandInstance {
    std::vector<Primitive> items;
    double height = 0;
};

// What the pager asks of whoever walks the data.
class PageFiller {
  public:
    virtual ~PageFiller() = default;
    virtual bool printable(const CompiledBand& band) = 0;
    // Evaluated where it is placed: a band moved to the next page is built again there.
    virtual BandInstance build(const CompiledBand& band) = 0;
    // A page opens, before its headers print.
    virtual void pageStarted() = 0;
    // True while a page closes and the next opens under a band that did not fit: that band
    // belongs to the next page, so the footer and headers must not count its row.
    virtual void turningPage(bool turning) = 0;
};

// Puts band instances on pages. The page footer's height is kept free; a band that does
// not fit (with what must stay with it) closes the page with its footer and opens the
// next with its header and the headers repeated on every page; a band taller than a page
// is split between text lines; labels fill columns. Page numbers are known as pages open,
// the page count once the last has closed.
class Pager {
  public:
    Pager(const ReportPage& page, const BandTree& tree, PageFiller& filler, PreparedReport& result);

    void startPage();
    // `keepWithNext` is the height that must fit below the band (a header's first row).
    void place(const CompiledBand& band, double keepWithNext = 0, bool inColumns = false);
    void newPage();
    // Opens a new page when `height` does not fit below but would on an empty page.
    void keepTogether(double height);
    // Headers printed again at the top of every page, innermost last; or just above
    // `above`, one of them (a group's heading above its rows' captions).
    void repeat(const CompiledBand* header, const CompiledBand* above = nullptr);
    void stopRepeating(const CompiledBand* header);
    // Closes the last page, its footer knowing it is the last, and fills in the page count.
    void finish();

    int pageNumber() const { return pageNumber_; }
    bool closingLastPage() const { return closingLastPage_; }
    // Pages that take no more bands.
    int finishedPages() const { return finished_ ? pageNumber_ : std::max(0, pageNumber_ - 1); }

  private:
    void endPage();
    void placeFixed(const CompiledBand& band);
    void placeInColumn(const CompiledBand& band, BandInstance& inst);
    void flushColumns();
    void append(BandInstance& inst, double x, double y, bool repeated = false);
    double left() const { return page_.margins.left(); }

    const ReportPage& page_;
    const BandTree& tree_;
    PageFiller& filler_;
    PreparedReport& result_;
    std::vector<const CompiledBand*> repeating_;
    int pageNumber_ = 0;
    bool closingLastPage_ = false;
    bool finished_ = false;
    int instanceCounter_ = 0;
    double y_ = 0, bottom_ = 0, bodyTop_ = 0, rowHeight_ = 0;
    int column_ = 0;
};

}  // namespace ortelan::reports
