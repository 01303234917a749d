#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace ortelan::ui {

class BandedGrid;

// The strip under a grid that always says which filter its dataset has, in the grid's
// column captions, with a button that removes it.
class FilterBar : public QWidget {
    Q_OBJECT
  public:
    explicit FilterBar(BandedGrid* grid, QWidget* parent = nullptr);

    QString text() const;
    QToolButton* clearButton() const { return clear_; }

  signals:
    void contextMenuRequested(const QPoint& globalPos);

  private:
    void follow();

    BandedGrid* grid_;
    QToolButton* clear_;
    QLabel* label_;
};

}  // namespace ortelan::ui
