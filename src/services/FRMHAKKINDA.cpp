/*
 * Builds and shows the about box: a frameless white dialog whose edge is a one-pixel grey frame,
 * holding a painted banner, a read-only two-column list of product and vendor details, and a close
 * button. The constructor lays everything out once and sizes the list so that all its rows show.
 * showEvent then places the box over the parent's window, or in the middle of the screen when
 * there is no parent. showModal keeps the box on the stack for the length of exec(), so it is gone
 * when the call returns.
 */
#include "FRMHAKKINDA.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/Product.h"
#include "ui/Vendor.h"

namespace ortelan::services {

namespace {

// The full product name for the list: the shared product name followed by the program's
// description.
const QString kProductName = product::kName + QStringLiteral(" Hesap Yönetim Programı");
// A reference, not a copy, to the shared version string, so the list shows whatever that string
// holds when the dialog is built.
const QString& kProductVersion = product::kVersion;

// The picture at the top, drawn rather than shipped as a file.
class Banner : public QWidget {
  public:
    // The height is fixed so the layout gives the banner exactly 96 pixels whatever the dialog's
    // width; the painting below places its texts inside that height.
    explicit Banner(QWidget* parent) : QWidget(parent) { setFixedHeight(96); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs corner to corner of the current rect, so it follows the banner's size
        // each time it is painted.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0.0, QColor(0xF2, 0xA9, 0x00));  // machine yellow
        gradient.setColorAt(1.0, QColor(0x8A, 0x4B, 0x08));  // earth brown
        p.fillRect(rect(), gradient);

        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 2.0);
        title.setBold(true);
        p.setFont(title);
        // The title area leaves 30 pixels at the bottom free for the subtitle drawn below, so the
        // two lines do not overlap.
        const QRect textArea = rect().adjusted(20, 10, -20, -30);
        // A translucent black copy drawn 2 pixels down and to the right comes first, then the
        // white title over it, which gives the title a drop shadow.
        p.setPen(QColor(0, 0, 0, 70));
        p.drawText(textArea.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, product::kName);
        p.setPen(Qt::white);
        p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, product::kName);

        QFont sub = font();
        sub.setItalic(true);
        p.setFont(sub);
        // Aligned to the bottom of a rect inset 22 pixels on the left and 10 from the bottom,
        // which puts the subtitle under the title and 2 pixels further in.
        p.drawText(rect().adjusted(22, 0, -20, -10), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("Hesap Yönetim Programı"));
    }
};

}  // namespace

// Frameless, so the window has no title bar of its own; this is why the grey frame below has to
// draw its edge.
FRMHAKKINDA::FRMHAKKINDA(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FRMHAKKINDA"));
    setWindowTitle(QStringLiteral("Hakkında"));
    // Autofilled with a white Window colour, so no style background shows around the frame.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    // Without a title bar the window's edge is this grey frame.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("border"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#border { border: 1px solid #808080; background: white; }"));
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    // One-pixel margins keep the content off the frame's border, so the banner does not paint over
    // it; the 12 at the bottom is room under the close button.
    layout->setContentsMargins(1, 1, 1, 12);
    layout->setSpacing(10);
    layout->addWidget(new Banner(frame));

    auto* list = new QTreeWidget(frame);
    list->setObjectName(QStringLiteral("infoList"));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    // The list only displays: no editing, no selection and no focus, so it never shows a
    // highlighted row or a focus rectangle.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformRowHeights(true);
    list->setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 2px 0px; }"));
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Ürün Adı"), QStringLiteral(": ") + kProductName},
        {QStringLiteral("Ürün Sürümü"), QStringLiteral(": ") + kProductVersion},
        {QStringLiteral("E-Mail"), QStringLiteral(": ") + ui::vendor::kSupportMail},
        {QStringLiteral("Web Adresi"), QStringLiteral(": ") + ui::vendor::kWebAddress},
        {QStringLiteral("GSM No"), QStringLiteral(": ") + ui::vendor::kGsm},
        {QStringLiteral("Telefon No"), QStringLiteral(": ") + ui::vendor::kPhone},
    };
    for (const auto& [caption, value] : rows) {
        auto* item = new QTreeWidgetItem(list, {caption, value});
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }
    // Both columns are sized to their texts, then the caption column gets 12 more pixels as a gap
    // before the values.
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
    list->setColumnWidth(0, list->columnWidth(0) + 12);
    // Show every row without scrolling.
    const int rowHeight = list->sizeHintForRow(0);
    // Example: six rows of 20 pixels, a frame width of 0 (NoFrame) and 4 spare pixels fix the list
    // at 124 pixels, exactly its rows.
    list->setFixedHeight(rowHeight * list->topLevelItemCount() + 2 * list->frameWidth() + 4);
    // Wide enough for both columns plus 24 pixels, so the widest value is not cut off.
    list->setMinimumWidth(list->columnWidth(0) + list->columnWidth(1) + 24);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(16, 0, 16, 0);
    listRow->addWidget(list);
    layout->addLayout(listRow);

    auto* close = new QPushButton(QStringLiteral("&Kapat"), frame);
    close->setObjectName(QStringLiteral("closeButton"));
    // Default button, so Enter closes the box; accept() ends the exec() in showModal.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void FRMHAKKINDA::showEvent(QShowEvent* event) {
    // The base class runs first, so the dialog has its final size before rect() is used to centre
    // it.
    QDialog::showEvent(event);
    // Over the main window; alone, in the middle of the screen.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area =
        over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    // An invalid area (no parent and no screen) leaves the position to the window system.
    if (area.isValid()) move(area.center() - rect().center());
}

void FRMHAKKINDA::showModal(QWidget* parent) {
    // A stack object: exec() blocks until the box is closed, and the dialog is destroyed on
    // return.
    FRMHAKKINDA box(parent);
    box.exec();
}

}  // namespace ortelan::services
