/*
 * Shows a DesignDocument's report as a QGraphicsScene in millimetres: one BandItem per band
 * stacked top to bottom, with an ObjectItem child for each object, and a DesignView that scales it
 * to the screen. When the document changes, sync either moves and refreshes the existing items
 * through place or, when band or object counts differ, rebuilds them all. Selection runs both
 * ways: showSelection copies the document's selection onto the items, and takeSelection copies
 * item selection back, with selecting_ keeping the two from feeding each other. A drag goes
 * beginDrag, then dragTo for each move, then endDrag, each step editing the document from the
 * snapshot taken at the press.
 */
#include "DesignScene.h"

#include <QCursor>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <algorithm>

#include "DesignProperties.h"
#include "PageRenderer.h"
#include "ReportEngine.h"
#include "TextLayout.h"

namespace ortelan::reports {

namespace {

// Pixels of the painter's device in one millimetre: fonts take their size from the device.
double deviceDotsPerMm(const QPainter* painter) {
    // A painter without a device falls back to 96 dpi, about 3.78 dots per millimetre.
    const QPaintDevice* device = painter->device();
    return (device ? device->logicalDpiY() : 96) / 25.4;
}

// A text in a millimetre rectangle, in a font sized in points on the device.
void drawLabel(QPainter* painter, const QRectF& mm, const QString& text, const QFont& font,
               const QColor& color) {
    // Drawing is scaled down by k so text is laid out in device dots, where a point-sized font has
    // its true size; at 96 dpi a 10 × 5 mm rectangle becomes 37.8 × 18.9 dots.
    const double k = deviceDotsPerMm(painter);
    painter->save();
    painter->scale(1 / k, 1 / k);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

// Width 0 and cosmetic: one device pixel wide at any zoom.
QPen hairline(const QColor& color, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color, 0, style);
    pen.setCosmetic(true);
    return pen;
}

// Handles clockwise from the top-left corner; which edges each one moves.
constexpr int kHandles = 8;
// The edge tests number the handles 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5
// bottom, 6 bottom-left, 7 left.
bool movesLeft(int h) { return h == 0 || h == 6 || h == 7; }
bool movesRight(int h) { return h == 2 || h == 3 || h == 4; }
bool movesTop(int h) { return h == 0 || h == 1 || h == 2; }
bool movesBottom(int h) { return h == 4 || h == 5 || h == 6; }

// A handle that moves neither edge of an axis sits at the centre of that axis, so handle 3 is at
// (right, centre y).
QPointF handlePoint(const QRectF& r, int h) {
    const double x = movesLeft(h) ? r.left() : movesRight(h) ? r.right() : r.center().x();
    const double y = movesTop(h) ? r.top() : movesBottom(h) ? r.bottom() : r.center().y();
    return {x, y};
}

}  // namespace

// ------------------------------------------------------------------------ BandItem

class BandItem : public QGraphicsItem {
  public:
    // index_ is the band's place in the document; rebuild makes new items whenever the band count
    // changes, so it stays in step.
    BandItem(DesignScene& scene, int index) : scene_(scene), index_(index) {
        setAcceptHoverEvents(true);
    }

    void display(const ReportBand& band, double width, bool current) {
        // Height and width feed boundingRect, so the scene must hear of the change before they are
        // set.
        prepareGeometryChange();
        title_ = bandTitle(band);
        height_ = band.height;
        width_ = width;
        current_ = current;
        update();
    }

    QRectF boundingRect() const override {
        // Local y 0 is the top of the band's body; the title strip lies above it at negative y,
        // and the rectangle reaches a handle size past the sides and the foot so the foot grip
        // stays inside it.
        const double grip = scene_.handleSize();
        return QRectF(-grip, -DesignScene::kTitleHeight, width_ + 2 * grip,
                      DesignScene::kTitleHeight + height_ + grip);
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF title(0, -DesignScene::kTitleHeight, width_, DesignScene::kTitleHeight);
        // The current band's title is tinted blue, the others grey.
        painter->fillRect(title, current_ ? QColor(0xc6, 0xd9, 0xf1) : QColor(0xe4, 0xe4, 0xe4));
        QFont font;
        font.setPointSizeF(7.5);
        drawLabel(painter, title.adjusted(1, 0, 0, 0), title_, font, QColor(0x30, 0x30, 0x30));
        const QRectF body(0, 0, width_, height_);
        painter->fillRect(body, Qt::white);
        paintGrid(painter, body);
        painter->setPen(hairline(QColor(0x90, 0x90, 0x90)));
        painter->drawRect(body);
    }

  protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override {
        // The vertical-resize cursor shows only over the foot, the zone onFoot tests.
        setCursor(onFoot(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }
    // The title makes the band the current one; the foot drags its height; the body is left
    // to the view's rubber band.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        // An ignored press goes on to whatever lies below, so a right click or a press on the body
        // reaches the view.
        if (event->button() != Qt::LeftButton) return event->ignore();
        if (onFoot(event->pos())) {
            resizing_ = true;
        } else if (event->pos().y() < 0) {
            // Selection is cleared before the band changes, so takeSelection does not move the
            // current band back to a selected object's band.
            scene_.clearSelection();
            scene_.setCurrentBand(index_);
        } else {
            return event->ignore();
        }
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        // The local y of the mouse is the new height; setBandHeight snaps it to the grid and keeps
        // it at 0 or more.
        if (resizing_) scene_.setBandHeight(index_, event->pos().y());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override { resizing_ = false; }

  private:
    bool onFoot(QPointF pos) const {
        // Within half a handle above or below the bottom edge, and across the band's width.
        return std::abs(pos.y() - height_) <= scene_.handleSize() / 2 && pos.x() >= 0 &&
               pos.x() <= width_;
    }

    // A line each grid step where the steps are far enough apart to tell, a darker one each
    // centimetre.
    void paintGrid(QPainter* painter, const QRectF& body) const {
        // m22 is the vertical scale from scene millimetres to device pixels.
        const double pixelsPerMm = painter->worldTransform().m22();
        // The step doubles until lines are at least 5 pixels apart: a 1 mm grid at 2 px/mm becomes
        // 2, then 4 mm, which is 8 px.
        double step = scene_.gridStep();
        while (step * pixelsPerMm < 5) step *= 2;
        painter->setPen(hairline(QColor(0xee, 0xf0, 0xf6)));
        for (double x = step; x < body.width(); x += step)
            painter->drawLine(QPointF(x, 0), QPointF(x, body.height()));
        for (double y = step; y < body.height(); y += step)
            painter->drawLine(QPointF(0, y), QPointF(body.width(), y));
        // Darker lines are drawn vertically only, every 10 mm from the band's left edge.
        painter->setPen(hairline(QColor(0xd8, 0xdc, 0xe8)));
        for (double x = 10; x < body.width(); x += 10)
            painter->drawLine(QPointF(x, 0), QPointF(x, body.height()));
    }

    DesignScene& scene_;
    int index_;
    QString title_;
    double height_ = 0, width_ = 0;
    bool current_ = false;
    bool resizing_ = false;
};

// ---------------------------------------------------------------------- ObjectItem

class ObjectItem : public QGraphicsItem {
  public:
    // As a child of the band item, the object's position is in millimetres from the top-left
    // corner of the band's body.
    ObjectItem(DesignScene& scene, ObjectRef ref, QGraphicsItem* band)
        : QGraphicsItem(band), scene_(scene), ref_(ref) {
        setFlag(ItemIsSelectable);
        setAcceptHoverEvents(true);
    }

    ObjectRef ref() const { return ref_; }

    void display(const ReportObject& object, BandKind band) {
        prepareGeometryChange();
        // A null image is reloaded on every display, so a file that fails to load is tried again
        // each time.
        if (object.file != object_.file || image_.isNull()) loadImage(object.file);
        // The overflow check runs only when the object or its band's kind differs from what was
        // last shown.
        if (object != object_ || band != band_) {
            overflow_ = overflowingSample(object, band);
            setToolTip(overflow_.isEmpty()
                           ? QString()
                           : QStringLiteral("Bu değer kutuya sığmaz: %1").arg(overflow_));
        }
        object_ = object;
        band_ = band;
        setPos(object.x, object.y);
        update();
    }

    // Normalized, so an object with a negative width or height still gives a rectangle with
    // positive sides.
    QRectF frame() const { return QRectF(0, 0, object_.w, object_.h).normalized(); }
    QRectF boundingRect() const override {
        const double m = scene_.handleSize();
        // The margin is a whole handle size so the handles, centred on the frame's corners and
        // edges, lie inside.
        return frame().adjusted(-m, -m, m, m);
    }
    // Thin objects (a line) can still be caught.
    QPainterPath shape() const override {
        QPainterPath path;
        // When selected, the hit area takes in the handles; otherwise 0.6 mm all round gives a
        // zero-height line a 1.2 mm band to click.
        const double m = isSelected() ? scene_.handleSize() / 2 : 0.6;
        path.addRect(frame().adjusted(-m, -m, m, m));
        return path;
    }

    bool overflows() const { return !overflow_.isEmpty(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // The object is drawn first, then the overflow mark, then the selection frame and handles
        // over both.
        drawObject(painter);
        if (overflows()) drawOverflowMark(painter);
        if (!isSelected()) return;
        painter->setPen(hairline(QColor(0x1a, 0x5f, 0xd0), Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame());
        painter->setPen(hairline(QColor(0x1a, 0x5f, 0xd0)));
        painter->setBrush(Qt::white);
        for (int h = 0; h < kHandles; ++h) painter->drawRect(handleRect(h));
    }

    int handleAt(QPointF pos) const {
        // Handles exist only on a selected object; -1 means the press or hover is on the body or
        // outside it.
        if (!isSelected()) return -1;
        for (int h = 0; h < kHandles; ++h)
            if (handleRect(h).contains(pos)) return h;
        return -1;
    }

  protected:
    // A selected object lies over its neighbours, so its handles are the ones caught.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
        // Z values rank items sharing a parent, so this lifts the object over the other objects of
        // its band only.
        if (change == ItemSelectedHasChanged) setZValue(value.toBool() ? 1 : 0);
        return QGraphicsItem::itemChange(change, value);
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override {
        const int h = handleAt(event->pos());
        // Handles 0 and 4 lie on one diagonal and 2 and 6 on the other; 1 and 5 move vertically, 3
        // and 7 horizontally.
        const bool diagonal = h == 0 || h == 4;
        const bool other = h == 2 || h == 6;
        setCursor(h < 0              ? Qt::SizeAllCursor
                  : diagonal         ? Qt::SizeFDiagCursor
                  : other            ? Qt::SizeBDiagCursor
                  : h == 1 || h == 5 ? Qt::SizeVerCursor
                                     : Qt::SizeHorCursor);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return event->ignore();
        const int handle = handleAt(event->pos());
        // On a handle the base press is skipped, so the selection is left as it is; the object is
        // already selected, since handleAt found a handle.
        if (handle < 0) QGraphicsItem::mousePressEvent(event);  // selects, Ctrl adds
        // A drag begins in either case; handle -1 means a move of the whole selection.
        scene_.beginDrag(ref_, event->scenePos(), handle);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override {
        // The item holds the mouse grab after the press, so every move of the drag comes here.
        scene_.dragTo(event->scenePos());
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        // The base release goes first, then endDrag, which may move objects to another band.
        QGraphicsItem::mouseReleaseEvent(event);
        scene_.endDrag(event->scenePos());
    }

  private:
    QRectF handleRect(int h) const {
        const double s = scene_.handleSize();
        // A square of one handle size centred on the handle's point of the frame.
        return QRectF(handlePoint(frame(), h) - QPointF(s / 2, s / 2), QSizeF(s, s));
    }

    void loadImage(const QString& file) {
        // The file is taken relative to the template folder; an empty name leaves a null image.
        image_ = file.isEmpty() ? QImage() : QImage(QDir(scene_.templateFolder()).filePath(file));
    }

    // A red frame with a corner: a large amount or the longest answer would print smaller
    // than the object's font, or wrap.
    void drawOverflowMark(QPainter* painter) const {
        const QColor red(0xd0, 0x20, 0x20);
        painter->setPen(hairline(red, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame());
        // The corner triangle has 1.6 mm sides, shorter on an object smaller than that.
        const double side = std::min({1.6, frame().width(), frame().height()});
        painter->setPen(Qt::NoPen);
        painter->setBrush(red);
        painter->drawPolygon(QPolygonF{frame().topLeft(), frame().topLeft() + QPointF(side, 0),
                                       frame().topLeft() + QPointF(0, side)});
    }

    // As the report draws it, with the expressions' text in place of their values, within
    // its box: an expression's text is not what prints, so it must not cover the neighbours.
    void drawObject(QPainter* painter) const {
        // The primitive is built as for a data band, then given the object's local frame and its
        // raw text in place of a value.
        Primitive p = primitiveOf(object_, BandKind::Data);
        p.rect = QRectF(0, 0, object_.w, object_.h);
        p.text = object_.text;
        if (object_.kind == ObjectKind::RichText) p.markup = object_.text;
        // A chart with no data gets three fixed bars so it is recognisable.
        if (object_.kind == ObjectKind::Chart)  // bars of no data, to show what it is
            p.chart = {{QStringLiteral("1"), 3, {}},
                       {QStringLiteral("2"), 5, {}},
                       {QStringLiteral("3"), 2, {}}};
        p.image = image_;
        // A barcode is drawn as framed, centred text with a symbol before its data.
        if (object_.kind == ObjectKind::Barcode) {  // its bars come with its data
            p.kind = ObjectKind::Text;
            p.text = QStringLiteral("▥ ") + object_.text;
            p.borders = BorderAll;
            p.align = Qt::AlignCenter;
        }
        // A one-primitive page the size of the frame; paintPage gets k dots per millimetre after
        // the painter is scaled down by k, the same scheme drawLabel uses.
        PreparedPage page(frame().size());
        page.add(p);
        const double k = deviceDotsPerMm(painter);
        painter->save();
        // Clipped to the frame so long expression text does not spill over neighbouring objects.
        painter->setClipRect(frame(), Qt::IntersectClip);
        painter->scale(1 / k, 1 / k);
        paintPage(*painter, page, k);
        painter->restore();
        // Unframed objects other than lines get a dotted outline so their extent can be seen.
        if (p.kind != ObjectKind::Line && !p.borders) {  // where an unframed object stands
            painter->setPen(hairline(QColor(0xb0, 0xb0, 0xb0), Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(frame());
        }
    }

    DesignScene& scene_;
    ObjectRef ref_;
    ReportObject object_;
    BandKind band_ = BandKind::Data;
    // Empty when every sample fits; overflows() tests this.
    QString overflow_;  // the sample that would not fit
    QImage image_;
};

// ---------------------------------------------------------------------- DesignScene

DesignScene::DesignScene(DesignDocument& document, QString templateFolder, QObject* parent)
    : QGraphicsScene(parent), document_(document), templateFolder_(std::move(templateFolder)) {
    setBackgroundBrush(QColor(0xc8, 0xcb, 0xd0));
    // Document changes drive sync; the document's selection drives showSelection; the scene's
    // selection drives takeSelection.
    connect(&document_, &DesignDocument::changed, this, &DesignScene::sync);
    connect(&document_, &DesignDocument::selectionChanged, this, &DesignScene::showSelection);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignScene::takeSelection);
    // With no bands, currentBand_ keeps its initial value.
    if (!document_.report().bands.empty()) currentBand_ = 0;
    rebuild();
}

// The items go first, without telling the document: its selection stays as it was.
DesignScene::~DesignScene() {
    // Disconnected first: clearing deletes the selected items, and takeSelection would otherwise
    // pass an empty selection to the document.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &DesignScene::takeSelection);
    clear();
}

void DesignScene::setGrid(double mm) {
    grid_ = mm;
    update();
}

void DesignScene::setCurrentBand(int band) {
    // Setting the band it already has does nothing; otherwise place repaints the title tints
    // before listeners are told.
    if (band == currentBand_) return;
    currentBand_ = band;
    place();
    emit currentBandChanged();
}

ObjectRef DesignScene::anchor() const {
    const Selection& selected = document_.selection();
    // With nothing selected the result is an empty ref.
    if (selected.empty()) return {};
    // The grabbed object leads while it is still selected; otherwise the first of the selection.
    if (std::find(selected.begin(), selected.end(), drag_.grabbed) != selected.end())
        return drag_.grabbed;
    return selected.front();
}

QPointF DesignScene::bandOrigin(int band) const {
    // Each body starts one title height down, after the bodies, gaps and titles above it: band 1
    // starts at T + h0 + G + T for title height T, gap G and band 0 height h0.
    double y = kTitleHeight;
    const auto& bands = document_.report().bands;
    // A band index at or past the count gives the y one title height below the last band, which
    // place uses for the scene's bottom.
    for (int i = 0; i < band && i < int(bands.size()); ++i)
        y += bands[size_t(i)].height + kBandGap + kTitleHeight;
    return {0, y};
}

int DesignScene::bandAt(QPointF scenePos) const {
    const auto& bands = document_.report().bands;
    // Only within the printable width between the page margins.
    if (scenePos.x() < 0 || scenePos.x() > bandWidth()) return -1;
    for (int i = 0; i < int(bands.size()); ++i) {
        const double top = bandOrigin(i).y();
        // A band's hit area includes its title strip above the body.
        if (scenePos.y() >= top - kTitleHeight && scenePos.y() < top + bands[size_t(i)].height)
            return i;
    }
    return -1;
}

double DesignScene::bandWidth() const {
    const ReportPage& page = document_.report().page;
    // The page width minus the left and right margins, the width every band item is shown at.
    return page.size.width() - page.margins.left() - page.margins.right();
}

ObjectItem* DesignScene::itemOf(ObjectRef ref) const {
    // A ref that is stale or out of range gives nullptr, so marksOverflow answers false for it.
    if (ref.band < 0 || ref.band >= int(objects_.size())) return nullptr;
    const auto& items = objects_[size_t(ref.band)];
    return ref.object >= 0 && ref.object < int(items.size()) ? items[size_t(ref.object)] : nullptr;
}

bool DesignScene::marksOverflow(ObjectRef ref) const {
    const ObjectItem* item = itemOf(ref);
    return item && item->overflows();
}

void DesignScene::setHandleSize(double mm) {
    // Object and band bounding rectangles depend on the handle size, so place redisplays every
    // item, which tells the scene of the geometry change.
    handleSize_ = mm;
    place();
}

// A report without bands has nothing to click: it says where to begin.
void DesignScene::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsScene::drawBackground(painter, rect);
    // The hint appears only when the report has no bands, at the scene's top-left.
    if (!document_.report().bands.empty()) return;
    QFont font;
    font.setPointSizeF(10);
    drawLabel(painter, QRectF(0, 0, bandWidth(), 10),
              QStringLiteral("Raporda bant yok: Ekle > Bant Ekle ile bir bant ekleyerek başlayın."),
              font, QColor(0x30, 0x30, 0x30));
}

// ---- following the document

bool DesignScene::sameShape() const {
    const auto& bands = document_.report().bands;
    // Only counts are compared, against shown_, the copy of the report place last displayed.
    if (bands.size() != shown_.bands.size()) return false;
    for (size_t i = 0; i < bands.size(); ++i)
        if (bands[i].objects.size() != shown_.bands[i].objects.size()) return false;
    return true;
}

void DesignScene::sync() {
    if (sameShape()) {
        // Same counts: the existing items are reused and refreshed in place.
        place();
    } else if (mouseGrabberItem()) {
        // Not under the item whose mouse event made the change: once that event is done.
        QTimer::singleShot(0, this, &DesignScene::sync);
        // The retry runs once control returns to the event loop; it calls showSelection itself, so
        // this return skips it.
        return;
    } else {
        rebuild();
    }
    showSelection();
}

void DesignScene::rebuild() {
    // selecting_ is set while clear deletes selected items, so takeSelection ignores the selection
    // change that causes.
    selecting_ = true;
    clear();
    selecting_ = false;
    bands_.clear();
    objects_.clear();
    const auto& bands = document_.report().bands;
    for (int b = 0; b < int(bands.size()); ++b) {
        auto* band = new BandItem(*this, b);
        addItem(band);
        bands_.push_back(band);
        // objects_ holds one vector per band, in document order, so an ObjectRef indexes it
        // directly.
        auto& items = objects_.emplace_back();
        for (int o = 0; o < int(bands[size_t(b)].objects.size()); ++o)
            items.push_back(new ObjectItem(*this, {b, o}, band));
    }
    // The current band is pulled back to the last band when bands were removed, to -1 when none
    // remain.
    if (currentBand_ >= int(bands.size())) currentBand_ = int(bands.size()) - 1;
    place();
    showSelection();
}

void DesignScene::place() {
    const ReportTemplate& report = document_.report();
    const double width = bandWidth();
    for (size_t b = 0; b < bands_.size(); ++b) {
        const ReportBand& band = report.bands[b];
        bands_[b]->setPos(bandOrigin(int(b)));
        bands_[b]->display(band, width, int(b) == currentBand_);
        for (size_t o = 0; o < objects_[b].size(); ++o)
            objects_[b][o]->display(band.objects[o], band.kind);
    }
    // Recorded so the next sync can tell whether the counts changed.
    shown_ = report;
    const double bottom = bandOrigin(int(report.bands.size())).y();
    // Ten millimetres of margin all round, the height at least 60 mm: width 190 and bottom 100
    // give (-10, -10, 210, 110).
    setSceneRect(QRectF(-10, -10, width + 20, std::max(bottom, 60.0) + 10));
}

void DesignScene::showSelection() {
    const Selection& selected = document_.selection();
    selecting_ = true;
    // binary_search relies on the document's selection being sorted, as takeSelection makes it.
    for (const auto& band : objects_)
        for (ObjectItem* item : band)
            item->setSelected(std::binary_search(selected.begin(), selected.end(), item->ref()));
    selecting_ = false;
}

void DesignScene::takeSelection() {
    // Changes the scene makes itself, under selecting_, are not sent back.
    if (selecting_) return;
    Selection selected;
    for (QGraphicsItem* item : selectedItems())
        if (auto* object = dynamic_cast<ObjectItem*>(item)) selected.push_back(object->ref());
    // Sorted into the order showSelection and endDrag rely on; the current band follows the first
    // selected object.
    std::sort(selected.begin(), selected.end());
    if (!selected.empty()) setCurrentBand(selected.front().band);
    document_.setSelection(std::move(selected));
}

// ---- editing

void DesignScene::beginDrag(ObjectRef grabbed, QPointF scenePos, int handle) {
    // The whole report is saved at the press: each move is computed from these starting values and
    // the total offset, not from the previous move.
    drag_ = {grabbed, handle, scenePos, document_.report(), true};
}

void DesignScene::dragTo(QPointF scenePos) {
    if (!drag_.active) return;
    // The mouse's total travel since the press, in scene millimetres.
    const QPointF d = scenePos - drag_.from;
    const ReportTemplate& start = drag_.start;
    const ReportObject& g =
        start.bands[size_t(drag_.grabbed.band)].objects[size_t(drag_.grabbed.object)];
    const double grid = this->grid();
    if (drag_.handle < 0) {
        // The grabbed object lands on the grid; the others keep their distance to it.
        const double dx = snapped(g.x + d.x(), grid) - g.x;
        const double dy = snapped(g.y + d.y(), grid) - g.y;
        const Selection moving = document_.selection();
        document_.edit(
            QStringLiteral("Taşı"),
            [&](ReportTemplate& report) {
                for (ObjectRef ref : moving) {
                    // Each object moves from where it stood at the press.
                    const ReportObject& was =
                        start.bands[size_t(ref.band)].objects[size_t(ref.object)];
                    ReportObject& o = objectAt(report, ref);
                    o.x = snapped(was.x + dx, 0);
                    o.y = snapped(was.y + dy, 0);
                }
            },
            DesignDocument::Merge::Move);
        return;
    }
    const int h = drag_.handle;
    // Normalized first, so the handle numbers refer to the frame as drawn.
    const QRectF r = QRectF(g.x, g.y, g.w, g.h).normalized();
    double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    // Each moved edge snaps to the grid and stops at the opposite edge, so dragging past it gives
    // zero width or height instead of flipping the rectangle.
    if (movesLeft(h)) left = std::min(snapped(left + d.x(), grid), right);
    if (movesRight(h)) right = std::max(snapped(right + d.x(), grid), left);
    if (movesTop(h)) top = std::min(snapped(top + d.y(), grid), bottom);
    if (movesBottom(h)) bottom = std::max(snapped(bottom + d.y(), grid), top);
    const ObjectRef grabbed = drag_.grabbed;
    document_.edit(
        QStringLiteral("Boyutlandır"),
        [&](ReportTemplate& report) {
            // Only the grabbed object is resized, even with several selected.
            ReportObject& o = objectAt(report, grabbed);
            o.x = left;
            o.y = top;
            o.w = snapped(right - left, 0);
            o.h = snapped(bottom - top, 0);
        },
        DesignDocument::Merge::Resize);
}

void DesignScene::endDrag(QPointF scenePos) {
    if (!drag_.active) return;
    drag_.active = false;
    const int target = bandAt(scenePos);
    // Only a move whose release lands in a different band, over its title or body, changes bands.
    if (drag_.handle >= 0 || target < 0 || target == drag_.grabbed.band) return;
    // Into another band, where they stood on the page, after the objects it holds.
    const Selection moving = document_.selection();
    // y is carried through the page: old y + old band's top - target's top, so the object stays
    // where it is on screen; from band 1 to band 0 that adds h0 + G + T.
    const double targetTop = bandOrigin(target).y();
    Selection after;
    // Objects from other bands get new refs after those the target already holds, in selection
    // order; those already in the target keep theirs.
    int next = int(document_.report().bands[size_t(target)].objects.size());
    for (ObjectRef ref : moving)
        after.push_back(ref.band == target ? ref : ObjectRef{target, next++});
    document_.edit(
        QStringLiteral("Taşı"),
        [&](ReportTemplate& report) {
            std::vector<ReportObject> taken;
            // Going from the back of the sorted selection, the later indices in a band are erased
            // first, so the earlier ones still point at the right objects.
            for (size_t i = moving.size(); i-- > 0;) {  // from the back: the places stay valid
                const ObjectRef ref = moving[i];
                if (ref.band == target) continue;
                auto& objects = report.bands[size_t(ref.band)].objects;
                ReportObject o = objects[size_t(ref.object)];
                o.y = snapped(o.y + bandOrigin(ref.band).y() - targetTop, 0);
                // Inserting at the front puts the taken objects back in selection order.
                taken.insert(taken.begin(), o);
                objects.erase(objects.begin() + ref.object);
            }
            auto& into = report.bands[size_t(target)].objects;
            into.insert(into.end(), taken.begin(), taken.end());
        },
        DesignDocument::Merge::Move, after);
}

void DesignScene::nudge(double dx, double dy) {
    document_.edit(
        QStringLiteral("Taşı"),
        [&](ReportTemplate& report) {
            // Moves by the given millimetres without snapping to the grid.
            for (ObjectRef ref : document_.selection()) {
                ReportObject& o = objectAt(report, ref);
                o.x = snapped(o.x + dx, 0);
                o.y = snapped(o.y + dy, 0);
            }
        },
        DesignDocument::Merge::Move);
}

void DesignScene::resizeSelected(double dw, double dh) {
    document_.edit(
        QStringLiteral("Boyutlandır"),
        [&](ReportTemplate& report) {
            for (ObjectRef ref : document_.selection()) {
                ReportObject& o = objectAt(report, ref);
                // Width and height are kept at zero or more.
                o.w = std::max(0.0, snapped(o.w + dw, 0));
                o.h = std::max(0.0, snapped(o.h + dh, 0));
            }
        },
        DesignDocument::Merge::Resize);
}

void DesignScene::setBandHeight(int band, double height) {
    // Snapped to the grid and kept at zero or more.
    const double h = std::max(0.0, snapped(height, grid()));
    document_.edit(
        QStringLiteral("Bant Yüksekliği"),
        [&](ReportTemplate& report) { report.bands[size_t(band)].height = h; },
        DesignDocument::Merge::BandHeight);
}

// ----------------------------------------------------------------------- DesignView

DesignView::DesignView(DesignScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), scene_(scene) {
    setDragMode(RubberBandDrag);
    // The rubber band selects every object whose shape it touches.
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setZoom(1);
}

void DesignView::setZoom(double zoom) {
    // Zoom is kept between 0.25 and 4.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    const double pixelsPerMm = zoom_ * logicalDpiX() / 25.4;
    setTransform(QTransform::fromScale(pixelsPerMm, pixelsPerMm));
    // Handles stay 7 pixels wide at any zoom: at zoom 1 and 96 dpi, 3.78 px/mm gives about 1.85
    // mm.
    scene_->setHandleSize(7 / pixelsPerMm);
}

// The page's top-left corner first, where a report starts.
void DesignView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    // Both scroll bars go to their minimum.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DesignView::keyPressEvent(QKeyEvent* event) {
    const bool fine = event->modifiers() & Qt::ControlModifier;
    // Ctrl steps 0.1 mm; otherwise one grid step, or 1 mm when the grid is 0.
    const double step = fine ? 0.1 : scene_->grid() > 0 ? scene_->grid() : 1;
    double dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        case Qt::Key_Delete:
            // Delete is signalled whether or not anything is selected; arrows with nothing
            // selected do nothing.
            emit deleteRequested();
            return;
        default:
            return QGraphicsView::keyPressEvent(event);
    }
    if (scene_->document().selection().empty()) return;
    // Shift with an arrow resizes instead of moving.
    if (event->modifiers() & Qt::ShiftModifier)
        scene_->resizeSelected(dx, dy);
    else
        scene_->nudge(dx, dy);
}

void DesignView::mousePressEvent(QMouseEvent* event) {
    // Outside every band the page's properties show.
    scene_->setCurrentBand(scene_->bandAt(mapToScene(event->position().toPoint())));
    QGraphicsView::mousePressEvent(event);
}

void DesignView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry text are accepted.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void DesignView::dragMoveEvent(QDragMoveEvent* event) {
    // The drop is offered only while the pointer is over a band.
    const bool overBand = scene_->bandAt(mapToScene(event->position().toPoint())) >= 0;
    if (event->mimeData()->hasText() && overBand)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignView::dropEvent(QDropEvent* event) {
    const QPointF at = mapToScene(event->position().toPoint());
    const int band = scene_->bandAt(at);
    if (band < 0 || !event->mimeData()->hasText()) return event->ignore();
    event->acceptProposedAction();
    // The position is given relative to the band's body, so a drop on its title strip has a
    // negative y.
    emit textDropped(band, at - scene_->bandOrigin(band), event->mimeData()->text());
}

}  // namespace ortelan::reports
