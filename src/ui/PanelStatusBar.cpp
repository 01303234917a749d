#include "PanelStatusBar.h"

#include <QDate>
#include <QLabel>
#include <QTime>

#include <algorithm>

namespace ortelan::ui {

PanelStatusBar::PanelStatusBar(const QVector<int>& widths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int width : widths) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        if (width > 0) panel->setFixedWidth(width);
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
    if (QLabel* l = label(panel)) l->setFixedWidth(std::max(l->maximumWidth(), l->sizeHint().width()));
}

QString PanelStatusBar::panelText(int panel) const {
    const QLabel* l = label(panel);
    return l ? l->text() : QString();
}

void PanelStatusBar::setPanelWidth(int panel, int width) {
    if (QLabel* l = label(panel)) l->setFixedWidth(width);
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
