#include "PanelStatusBar.h"

#include <QDate>
#include <QLabel>
#include <QTime>
#include <algorithm>

namespace ortelan::ui {

namespace {

// A panel asks for its width and never takes more, but gives way on a narrow screen down
// to its text (empty panels first): fixed widths that add up to more than the screen would
// push the window past its edge.
class Panel : public QLabel {
  public:
    using QLabel::QLabel;
    void setPanelWidth(int width) {
        width_ = width;
        setMaximumWidth(width);
        updateGeometry();
    }
    int textWidth() const { return QLabel::sizeHint().width(); }
    QSize sizeHint() const override {
        return {width_ > 0 ? width_ : textWidth(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {std::min(sizeHint().width(), textWidth()), QLabel::minimumSizeHint().height()};
    }

  private:
    int width_ = 0;
};

Panel* panelOf(QLabel* label) { return static_cast<Panel*>(label); }

}  // namespace

PanelStatusBar::PanelStatusBar(const QVector<int>& widths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int width : widths) {
        auto* panel = new Panel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        if (width > 0) panel->setPanelWidth(width);
        addWidget(panel, width > 0 ? 0 : 1);
        panels_ << panel;
    }
    // Numbered from the left; what is left over stays empty at the right end.
    addWidget(new QWidget(this), 1);
}

QLabel* PanelStatusBar::label(int panel) const {
    return panel >= 1 && panel <= panels_.size() ? panels_[panel - 1] : nullptr;
}

void PanelStatusBar::setPanelText(int panel, const QString& text) {
    if (QLabel* l = label(panel)) l->setText(text);
}

void PanelStatusBar::fitPanelToText(int panel) {
    if (QLabel* l = label(panel))
        panelOf(l)->setPanelWidth(std::max(l->maximumWidth(), panelOf(l)->textWidth()));
}

QString PanelStatusBar::panelText(int panel) const {
    const QLabel* l = label(panel);
    return l ? l->text() : QString();
}

void PanelStatusBar::setPanelWidth(int panel, int width) {
    if (QLabel* l = label(panel)) panelOf(l)->setPanelWidth(width);
}

int PanelStatusBar::panelWidth(int panel) const {
    const QLabel* l = label(panel);
    return l ? l->maximumWidth() : 0;
}

void PanelStatusBar::setPanelAlignment(int panel, Qt::Alignment alignment) {
    if (QLabel* l = label(panel)) l->setAlignment(alignment | Qt::AlignVCenter);
}

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }
QString longTime(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

}  // namespace ortelan::ui
