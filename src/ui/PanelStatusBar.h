#pragma once

#include <QStatusBar>
#include <QVector>

class QLabel;

namespace ortelan::ui {

// A status bar of numbered text panels (1 is the leftmost), each with its own width.
class PanelStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    // widths[i] is panel i+1's width in pixels; 0 lets the panel take what is left.
    explicit PanelStatusBar(const QVector<int>& widths, QWidget* parent = nullptr);

    int panelCount() const { return int(panels_.size()); }
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    void setPanelWidth(int panel, int width);
    // Widens a panel whose text the font makes wider than the panel was designed.
    void fitPanelToText(int panel);
    int panelWidth(int panel) const;
    void setPanelAlignment(int panel, Qt::Alignment alignment);

  private:
    QLabel* label(int panel) const;
    QVector<QLabel*> panels_;
};

// Dates and times as the program shows them, whatever the environment's locale says.
QString shortDate(const QDate& date);
QString longTime(const QTime& time);

}  // namespace ortelan::ui
