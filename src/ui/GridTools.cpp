/*
 * Small helpers shared by the grid screens: a column chooser window, the Turkish accept and reject
 * buttons, a painted letter badge and a key filter that moves the focus. The column chooser uses
 * dialogButtons for its own buttons and changes the grid only after the window is accepted.
 */
#include "GridTools.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "BandedGrid.h"

namespace ortelan::ui {

void chooseColumns(QWidget* parent, BandedGrid& grid) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Sütun Göster/Gizle"));
    auto* layout = new QVBoxLayout(&dialog);
    std::vector<std::pair<int, QCheckBox*>> boxes;
    for (size_t i = 0; i < grid.columns().size(); ++i) {
        const GridColumn& c = grid.column(int(i));
        // Columns that are not remembered, or whose caption is blank, get no box and keep their
        // visibility as it is.
        if (!c.remembered || c.caption.trimmed().isEmpty()) continue;
        auto* box = new QCheckBox(c.caption.trimmed(), &dialog);
        box->setChecked(c.visible);
        layout->addWidget(box);
        // Each box keeps its column's index, so the results go back to the right column even
        // though some columns were skipped.
        boxes.emplace_back(int(i), box);
    }
    layout->addWidget(dialogButtons(&dialog));
    if (dialog.exec() != QDialog::Accepted) return;
    // Every listed column is set, including those whose box was left unchanged. Cancelling
    // returned earlier, leaving every column untouched.
    for (const auto& [column, box] : boxes) grid.setColumnVisible(column, box->isChecked());
}

QDialogButtonBox* dialogButtons(QDialog* dialog, const QString& accept, const QString& reject) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(accept);
    buttons->button(QDialogButtonBox::Cancel)->setText(reject);
    // These connections make exec() return Accepted or Rejected, which is what chooseColumns
    // tests.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QIcon letterIcon(const QString& letter, const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(130));
    // The circle is inset by half a pixel, so the 1-pixel outline, 30% darker than the fill, stays
    // inside the 16-pixel image.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

namespace {

class FocusOnEnterOrDown : public QObject {
  public:
    // The filter is a child of `from`, so it is deleted with it.
    FocusOnEnterOrDown(QWidget* from, QWidget* to) : QObject(from), to_(to) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && to_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
                to_->setFocus();
                // Returning true consumes the key, so `from` does not also act on it, for example
                // a list moving down a row.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // A QPointer, so once `to` is destroyed it reads null and keys pass through to `from` again.
    QPointer<QWidget> to_;
};

}  // namespace

void focusOnEnterOrDown(QWidget* from, QWidget* to) {
    // A null `from` installs nothing.
    if (from) from->installEventFilter(new FocusOnEnterOrDown(from, to));
}

}  // namespace ortelan::ui
