#pragma once

#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "GridBinding.h"
#include "GridColumn.h"
#include "db/Money.h"

class QKeyEvent;
class QScrollBar;

namespace ortelan::ui {

class BandedGrid;

// One band of the grid: a table view over the shared model showing only its own columns.
class BandView : public QTableView {
    Q_OBJECT
  public:
    BandView(BandedGrid* grid, Band band);
    Band band() const { return band_; }
    int contentWidth() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void search(const QString& typed);

    BandedGrid* grid_;
    Band band_;
    QString searchText_;
    QElapsedTimer searchTimer_;
};

// The footer under one band: one cell per shown column, aligned with its header.
class FooterStrip : public QWidget {
    Q_OBJECT
  public:
    FooterStrip(BandedGrid* grid, BandView* view);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    BandedGrid* grid_;
    BandView* view_;
};

// The data grid of every screen: a fixed left band, a scrolling middle band and a fixed
// right band over one dataset, kept in step; row numbers, icons, per-row text colours,
// footers, whole-row or cell selection, incremental search in the current column, Enter
// and Tab through the cells in visual order. Columns are described once (GridColumn).
class BandedGrid : public QWidget {
    Q_OBJECT
  public:
    BandedGrid(GridBinding* binding, std::vector<GridColumn> columns, QWidget* parent = nullptr);
    ~BandedGrid() override;

    GridBinding* binding() const { return binding_; }
    db::Dataset* dataset() const { return binding_->dataset(); }
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int i) const { return columns_[size_t(i)]; }
    int columnOfField(const QString& field) const;  // -1 when not listed
    int columnOfModel(int modelColumn) const { return modelToColumn_.value(modelColumn, -1); }
    int modelColumn(int column) const;
    // A grid whose screen named no editable column only shows: typing searches the
    // current column, Enter and a double click are `activated`.
    bool isEditable() const { return editable_; }
    BandView* view(Band band) const { return views_[size_t(band)]; }

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const { return columns_[size_t(column)].visible; }
    // Whole-row selection (the default) or cell selection on one column (the search keys).
    void setRowSelection(bool whole);
    bool isRowSelection() const { return rowSelection_; }
    void focusColumn(int column);
    void setInvertedSelection(bool on) {
        inverted_ = on;
        viewport()->update();
    }
    bool isInvertedSelection() const { return inverted_; }
    QWidget* viewport() const;

    // Footers: sums and counts are computed here (money as cents); a screen may then
    // write its own texts (a balance rule) in the hook.
    QString footerText(int column) const;
    void setFooterText(int column, const QString& text);
    db::Money footerSum(int column) const;
    void setFooterHook(std::function<void(BandedGrid&)> hook) { footerHook_ = std::move(hook); }
    void recomputeFooters();
    bool hasFooter() const;
    // The width a measured column needs now (GridColumn::isMeasured), else its own width.
    int neededWidth(int column) const;

    // A click on a header sorts by its column (again: the other way); with Ctrl the
    // column is added to the sort. "Sıralama İptal" clears every sort.
    // What is still in a cell editor, written as leaving the cell would write it.
    void commitOpenEditor();
    // The cell editor closed without writing what it holds.
    void discardOpenEditor();
    // Opens the editor of a column in the current row, as a user does.
    void editCell(int column);
    // The column's clear key (GridColumn::clearKey) empties an editable cell.
    bool isClearKey(int column, const QKeyEvent& key) const;
    void clearCell(const QModelIndex& cell);

    void sortBy(int column, bool addToSort);
    void clearSort();
    void setSort(const std::vector<db::SortKey>& keys);

    // Column layout in a file: visibility of the remembered columns and the sort place
    // and direction of the columns whose sort is remembered. The stored sort is kept for
    // the screen to apply when its rows are open.
    void saveLayout(const QString& path) const;
    void restoreLayout(const QString& path);
    const std::vector<db::SortKey>& storedSort() const { return storedSort_; }

  signals:
    void activated();  // Enter or a double click on a row of a read-only grid
    void contextMenuRequested(const QPoint& globalPos);
    void columnsChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class BandView;
    void applyColumns();
    void mapColumns();
    void syncBands();
    QModelIndex nextCell(const QModelIndex& from, bool backwards) const;
    std::vector<int> visualOrder() const;
    // Footers again on the next turn; rows first to last (model rows) may widen columns.
    void scheduleFooters(int firstRow = 0, int lastRow = -1);
    void fitColumns();
    int neededWidth(int column, int first, int last) const;
    QString widestValue(const GridColumn& column, int first, int last) const;
    void showSortIndicators();
    static std::shared_ptr<const db::ShownText> shownText(const GridColumn& column);

    GridBinding* binding_;
    std::vector<GridColumn> columns_;
    std::array<BandView*, 3> views_{};
    std::array<FooterStrip*, 3> footers_{};
    std::array<QWidget*, 2> spacers_{};
    QScrollBar* scrollBar_ = nullptr;
    QHash<int, int> modelToColumn_;
    std::vector<QString> footerTexts_;
    std::vector<db::Money> footerSums_;
    std::vector<int> fittedWidths_;
    static constexpr std::pair<int, int> kNothingUnfitted{std::numeric_limits<int>::max(), -1};
    std::pair<int, int> unfitted_{0, std::numeric_limits<int>::max()};  // rows not measured yet
    std::function<void(BandedGrid&)> footerHook_;
    QTimer footerTimer_;
    bool editable_ = false;
    bool rowSelection_ = true;
    bool inverted_ = false;
    bool resetting_ = false;
    std::vector<db::SortKey> storedSort_;
};

}  // namespace ortelan::ui
