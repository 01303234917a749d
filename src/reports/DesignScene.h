#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <vector>

#include "DesignDocument.h"

namespace ortelan::reports {

class BandItem;
class ObjectItem;

// The template drawn for editing, in millimetres: its bands as strips one under the other,
// each titled above its body, and their objects in them. The items only show the document;
// a drag or a key asks the document for the change, and the items follow what it holds.
class DesignScene : public QGraphicsScene {
    Q_OBJECT
  public:
    static constexpr double kTitleHeight = 5;  // mm above each band's body
    static constexpr double kBandGap = 3;

    DesignScene(DesignDocument& document, QString templateFolder, QObject* parent = nullptr);
    ~DesignScene() override;

    DesignDocument& document() const { return document_; }
    const QString& templateFolder() const { return templateFolder_; }

    // Lengths snap to this grid; 0: to 1/100 mm only.
    double grid() const { return snap_ ? grid_ : 0; }
    double gridStep() const { return grid_; }
    void setGrid(double mm);
    void setSnap(bool on) { snap_ = on; }
    bool snaps() const { return snap_; }

    // The band new objects go into and whose properties show when no object is selected.
    int currentBand() const { return currentBand_; }
    void setCurrentBand(int band);
    // The object the others align to: the one clicked last, else the first selected.
    ObjectRef anchor() const;

    // Where a band's body starts, and the band whose body (or title) holds a point.
    QPointF bandOrigin(int band) const;
    int bandAt(QPointF scenePos) const;
    double bandWidth() const;
    ObjectItem* itemOf(ObjectRef ref) const;
    // The object is marked: a large amount or its longest text would not fit it.
    bool marksOverflow(ObjectRef ref) const;

    // Handles are drawn this many millimetres wide: the view keeps them a few pixels.
    double handleSize() const { return handleSize_; }
    void setHandleSize(double mm);

    // A drag of the selected objects (handle -1) or of one handle of `grabbed`, from where
    // the mouse went down; every step is an edit, consecutive ones one undo step. Dropped
    // over another band, the objects move into it.
    void beginDrag(ObjectRef grabbed, QPointF scenePos, int handle);
    void dragTo(QPointF scenePos);
    void endDrag(QPointF scenePos);
    // Moves or resizes the selected objects by whole millimetres or grid steps.
    void nudge(double dx, double dy);
    void resizeSelected(double dw, double dh);
    // A band's foot dragged: its new height.
    void setBandHeight(int band, double height);

  signals:
    void currentBandChanged();

  protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

  private:
    void sync();
    void rebuild();
    void place();
    void showSelection();
    void takeSelection();
    bool sameShape() const;

    DesignDocument& document_;
    QString templateFolder_;
    double grid_ = 1;
    bool snap_ = true;
    int currentBand_ = -1;
    double handleSize_ = 1.5;
    std::vector<BandItem*> bands_;
    std::vector<std::vector<ObjectItem*>> objects_;
    ReportTemplate shown_;  // what the items were built for
    bool selecting_ = false;

    struct Drag {
        ObjectRef grabbed;
        int handle = -1;
        QPointF from;
        ReportTemplate start;
        bool active = false;
    } drag_;
};

// The view of the design: zoom, arrow keys, Delete, and fields dropped from the data tree.
class DesignView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit DesignView(DesignScene* scene, QWidget* parent = nullptr);
    DesignScene* designScene() const { return scene_; }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1: the page at its real size

  signals:
    void deleteRequested();
    // Text dropped over a band (a field of the data tree): where, in the band's millimetres.
    void textDropped(int band, QPointF at, const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    DesignScene* scene_;
    double zoom_ = 1;
};

}  // namespace ortelan::reports
