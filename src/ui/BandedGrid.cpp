/*
 * A data grid split into three side-by-side table views (bands) over one model: a fixed left band,
 * a middle band that scrolls sideways and a fixed right band. Each band has a footer strip
 * underneath, and one shared vertical scroll bar sits beside them. The grid maps its listed
 * columns onto model columns (mapColumns), hides in each view the columns of the other bands
 * (applyColumns) and keeps the fixed bands exactly as wide as their visible columns (syncBands).
 * Model changes schedule a zero-delay recompute of footers and widths, which only widens measured
 * columns over the rows that changed. Cells are drawn and edited through CellDelegate, and the
 * layout file stores visibility and sort per field.
 */
#include "BandedGrid.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <cmath>
#include <limits>
#include <map>

#include "GridEditors.h"
#include "ScreenKeys.h"

namespace ortelan::ui {

namespace {

// Every band uses this row height, so their rows line up; the footer and the spacer beside it use
// the same figure plus 2.
constexpr int kRowHeight = 20;
constexpr int kHeaderHeight = 20;
const QColor kEvenRows(0xFA, 0xFF, 0xE6);
// The INI group in which the layout file keeps its column entries.
const QString kLayoutGroup = QStringLiteral("Sutunlar");

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Footers are bold in the grid's font, whatever that is now.
QFont footerFont(const QWidget* footer) {
    QFont bold = footer->font();
    bold.setBold(true);
    return bold;
}

}  // namespace

// ---- cells -----------------------------------------------------------------------------

// Draws each cell from its column's description; edits through the per-kind editors.
class CellDelegate : public GridDelegate {
    // Property on an editor that holds the persistent index of the cell it edits, so the key
    // filter can find the column from the editor alone.
    static constexpr const char* kEditedCell = "ortelanCell";

  public:
    CellDelegate(BandedGrid* grid, QObject* parent)
        : GridDelegate(grid->binding(), parent), grid_(grid) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        GridDelegate::initStyleOption(option, index);
        // c is the grid's column for this model column, or negative when the model column is not
        // listed; such cells keep the base class's look.
        const int c = grid_->columnOfModel(index.column());
        if (c < 0) return;
        const GridColumn& column = grid_->column(c);
        option->displayAlignment = column.alignment;
        // The model's text is dropped and rebuilt from the column's kind: a row number counted
        // from 1, an arrow on the dataset's current row, a fixed icon, or the formatted field
        // value.
        option->text.clear();
        QIcon icon;
        switch (column.kind) {
            case GridColumn::Kind::RowNumber:
                option->text = QString::number(index.row() + 1);
                break;
            case GridColumn::Kind::Indicator:
                if (index.row() == grid_->dataset()->currentRow())
                    option->text = QStringLiteral("\u25B6");
                break;
            case GridColumn::Kind::FixedIcon:
                icon = column.icon;
                break;
            case GridColumn::Kind::Field: {
                const QVariant value = index.data(Qt::DisplayRole);
                // The icon map is keyed by the value's string; a value with no entry gets a null
                // icon and shows text only.
                if (!column.iconMap.isEmpty()) icon = column.iconMap.value(value.toString());
                option->text = cellText(column, value);
                break;
            }
        }
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(16, 16);
            option->decorationAlignment = Qt::AlignCenter;
        }
        colour(option, index, column);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int c = grid_->columnOfModel(index.column());
        if (c < 0) return GridDelegate::createEditor(parent, option, index);
        // Returning null keeps the cell from opening at all when its column is not editable.
        if (!grid_->column(c).editable) return nullptr;
        QWidget* editor = createCellEditor(grid_->column(c), parent);
        // Persistent, so it still points at the right cell if rows move while the editor is open.
        editor->setProperty(kEditedCell, QVariant::fromValue(QPersistentModelIndex(index)));
        return editor;
    }

    // The column's clear key in an open editor: the editor goes without writing what it
    // holds, and the cell is emptied.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto cell = editor->property(kEditedCell).value<QPersistentModelIndex>();
            const int c = cell.isValid() ? grid_->columnOfModel(cell.column()) : -1;
            if (c >= 0 && grid_->isClearKey(c, *static_cast<QKeyEvent*>(event))) {
                // NoHint closes the editor without committing, so its text is never written;
                // clearCell then stores a null value if the cell accepts edits.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                grid_->clearCell(cell);
                return true;
            }
        }
        return GridDelegate::eventFilter(watched, event);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const int c = grid_->columnOfModel(index.column());
        if (c < 0) return GridDelegate::setEditorData(editor, index);
        // The view may call this again while the editor is open; the flag fills the editor only
        // the first time, so what the user has typed is kept.
        if (editor->property("ortelanFilled").toBool()) return;  // the user is typing in it
        editor->setProperty("ortelanFilled", true);
        // A pending value is what a refused entry left for this cell; it comes back into the
        // editor instead of the stored value.
        const QVariant pending = binding_->pendingValue(index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && pending.isValid())
            line->setText(pending.toString());  // what was typed, as typed
        else
            setCellEditorValue(grid_->column(c), editor,
                               pending.isValid() ? pending : index.data(Qt::EditRole));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const int c = grid_->columnOfModel(index.column());
        if (c < 0) return GridDelegate::setModelData(editor, model, index);
        const EditorValue typed = cellEditorValue(grid_->column(c), editor);
        // A parse error leaves the model untouched; the binding keeps the typed text and the
        // message.
        if (!typed.error.isEmpty()) {
            binding_->refuse(index, typed.text, typed.error);
            return;
        }
        model->setData(index, typed.value, Qt::EditRole);
        // Only text that was accepted is remembered as a suggestion, after it has been written.
        if (const GridColumn& column = grid_->column(c); column.suggestions)
            rememberSuggestion(*column.suggestions, typed.text);
    }

  private:
    void colour(QStyleOptionViewItem* option, const QModelIndex& index,
                const GridColumn& column) const {
        QColor text = column.textColour;
        // A row colour function overrides the column's fixed text colour row by row.
        if (column.rowColour) text = column.rowColour(*grid_->dataset(), index.row());
        const bool selected = option->state.testFlag(QStyle::State_Selected);
        const bool focused = index == grid_->binding()->selectionModel()->currentIndex();
        // Example: with row selection, the whole current row is selected but only one cell has
        // focus; the other cells lose the selected state and get a light background, so their text
        // colours still show.
        if (selected && grid_->isRowSelection() && !focused) {
            // The current row is marked without hiding the colours of its other cells.
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = option->palette.color(QPalette::Highlight).lighter(170);
        } else if (selected && grid_->isInvertedSelection() && focused) {
            option->palette.setColor(QPalette::Highlight, option->palette.color(QPalette::Text));
            option->palette.setColor(QPalette::HighlightedText,
                                     option->palette.color(QPalette::Base));
        }
        if (text.isValid()) option->palette.setColor(QPalette::Text, text);
    }

    BandedGrid* grid_;
};

// ---- bands -----------------------------------------------------------------------------

BandView::BandView(BandedGrid* grid, Band band) : QTableView(grid), grid_(grid), band_(band) {
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, kEvenRows);
    setPalette(p);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the middle band scrolls sideways; the fixed bands always show their columns whole.
    setHorizontalScrollBarPolicy(band == Band::Middle ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    // A fixed row height and a hidden vertical header keep the rows aligned across the bands.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setFixedHeight(kHeaderHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
}

// Sum of the widths of the visible columns; columns hidden because they belong to other bands add
// nothing. syncBands uses it as a fixed band's width.
int BandView::contentWidth() const {
    int width = 0;
    for (int c = 0; c < horizontalHeader()->count(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    return width;
}

void BandView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool editable = current.isValid() && current.flags().testFlag(Qt::ItemIsEditable);
    if (event->key() == Qt::Key_Menu) {
        emit grid_->contextMenuRequested(QCursor::pos());
        return;
    }
    // The clear key works whether or not the grid is editable; clearCell itself checks whether the
    // cell accepts edits.
    if (const int c = current.isValid() ? grid_->columnOfModel(current.column()) : -1;
        c >= 0 && grid_->isClearKey(c, *event)) {
        grid_->clearCell(current);
        return;
    }
    // In a read-only grid, Enter activates the row and printable keys typed without Ctrl or Alt
    // start a search; all other keys fall through.
    if (!grid_->isEditable()) {
        if (isEnter(event->key())) {
            emit grid_->activated();
            return;
        }
        if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            search(event->text());
            return;
        }
    }
    // Enter in an open cell reaches the view before the delegate writes the cell (it does
    // so on the next turn): write it now, and stay in the cell when it is refused, so the
    // move to the next cell (the next row, from the last column) cannot drop it.
    const bool wasEditing = state() == EditingState;
    if (wasEditing &&
        (isEnter(event->key()) || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // A refused write changes the error count, so the key is dropped and the editor stays on
        // the cell.
        const int before = reportedErrors();
        commitItemEditor(this);
        if (reportedErrors() != before) return;
    }
    // Enter on a closed, editable cell opens it instead of moving on.
    if (isEnter(event->key()) && grid_->isEditable() && !wasEditing && editable) {
        edit(current);
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
        (isEnter(event->key()) && grid_->isEditable())) {
        // Tab, Backtab and (in an editable grid) Enter move in visual order across the bands; at
        // the very first or last cell nothing moves, but the key is still consumed.
        const QModelIndex next = grid_->nextCell(current, event->key() == Qt::Key_Backtab);
        if (next.isValid()) {
            // The target is the band of the next cell's column, so focus follows the cell into
            // another view.
            BandView* target = grid_->view(grid_->column(grid_->columnOfModel(next.column())).band);
            target->setFocus();
            target->setCurrentIndex(next);
            target->scrollTo(next);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

// Typing in a read-only grid finds the next row whose shown text in the current column
// starts with what was typed; letters typed in quick succession add up. Compared in
// Turkish upper case, so "i" finds "İSTANBUL" whatever the Caps Lock says.
void BandView::search(const QString& typed) {
    const QModelIndex current = currentIndex();
    const int c = current.isValid() ? grid_->columnOfModel(current.column()) : -1;
    if (c < 0 || grid_->column(c).kind != GridColumn::Kind::Field) return;
    // A key that comes within the platform's keyboard input interval extends the search; a slower
    // key starts a new one.
    const bool continues =
        searchTimer_.isValid() && searchTimer_.elapsed() < QApplication::keyboardInputInterval();
    searchText_ = continues ? searchText_ + typed : typed;
    searchTimer_.start();
    const QString wanted = turkish().toUpper(searchText_);
    const GridColumn& column = grid_->column(c);
    const db::Dataset& rows = *grid_->dataset();
    const int count = rows.rowCount();
    const int field = current.column();
    if (count == 0) return;
    // A longer search may still match the row it found; a new one starts after it.
    for (int step = continues ? 0 : 1; step <= count; ++step) {
        const int row = (current.row() + step) % count;
        if (!turkish().toUpper(cellText(column, rows.value(row, field))).startsWith(wanted))
            continue;
        // The model column stays the current column; only the row changes.
        setCurrentIndex(model()->index(row, field));
        scrollTo(currentIndex());
        return;
    }
}

// Arrows leave a band at its edge for the neighbouring band.
QModelIndex BandView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    // Left and right move within the row; with row selection the keys go to the base class
    // instead.
    if ((action == MoveRight || action == MoveLeft) && current.isValid() &&
        !grid_->isRowSelection()) {
        const QModelIndex next = grid_->nextCell(current, action == MoveLeft);
        if (next.isValid() && next.row() == current.row()) {
            BandView* target = grid_->view(grid_->column(grid_->columnOfModel(next.column())).band);
            // The move into another band is queued, so this view finishes its own key handling
            // first; returning current keeps this view's cursor still.
            if (target != this) {
                QMetaObject::invokeMethod(
                    target,
                    [target, next] {
                        target->setFocus();
                        target->setCurrentIndex(next);
                    },
                    Qt::QueuedConnection);
                return current;
            }
            return next;
        }
        // When there is no next cell in the same row, the cursor stays where it is.
        return current;
    }
    return QTableView::moveCursor(action, modifiers);
}

// A fixed band is edged where it meets the scrolling band, so a middle cell cut off by
// the scroll never runs on into the fixed band's first value.
void BandView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const int rows = model()->rowCount();
    if (band_ == Band::Middle || rows == 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Dark));
    // The left band is edged on its right side and the right band on its left, where each meets
    // the middle band.
    const int x = band_ == Band::Right ? 0 : viewport()->width() - 1;
    painter.drawLine(
        x, 0, x,
        std::min(viewport()->height(), rowViewportPosition(rows - 1) + rowHeight(rows - 1)));
}

// ---- footer ----------------------------------------------------------------------------

FooterStrip::FooterStrip(BandedGrid* grid, BandView* view)
    : QWidget(grid), grid_(grid), view_(view) {
    // As wide as its band is given, never wider: its columns may be far wider than the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Repaints when a column is resized or the band scrolls, because the footer cells are placed
    // from the header.
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

// Asks for its band's full content width; the Ignored policy lets the layout give it less.
QSize FooterStrip::sizeHint() const { return {view_->contentWidth(), kRowHeight + 2}; }

void FooterStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(footerFont(this));
    // A Button-coloured background with a Mid line along the top separates the footer from the
    // rows.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    const QHeaderView* header = view_->horizontalHeader();
    for (int m = 0; m < header->count(); ++m) {
        if (view_->isColumnHidden(m)) continue;
        const int c = grid_->columnOfModel(m);
        if (c < 0) continue;
        // Cells take the header's viewport positions, so the footers scroll along with the middle
        // band's columns.
        const QRect cell(header->sectionViewportPosition(m), 1, header->sectionSize(m),
                         height() - 1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(palette().color(QPalette::ButtonText));
        const Qt::Alignment align = grid_->column(c).alignment;
        painter.drawText(cell.adjusted(3, 0, -3, 0), int(align), grid_->footerText(c));
    }
}

// ---- the grid --------------------------------------------------------------------------

BandedGrid::BandedGrid(GridBinding* binding, std::vector<GridColumn> columns, QWidget* parent)
    : QWidget(parent), binding_(binding), columns_(std::move(columns)) {
    QStringList extras;
    for (const GridColumn& c : columns_) {
        // Non-field columns get extra model columns captioned as they are; field columns caption
        // the model's existing columns.
        if (c.kind != GridColumn::Kind::Field)
            extras << c.caption;
        else
            binding_->model()->setCaption(c.field, c.caption);
    }
    binding_->model()->setExtraColumns(extras);
    // A single editable column makes the whole grid editable; with none, every band loses its edit
    // triggers below.
    editable_ = std::any_of(columns_.begin(), columns_.end(),
                            [](const GridColumn& c) { return c.editable; });
    // The binding may outlive the grid (and the other way round): it asks only a live grid.
    binding_->setEditableColumns([grid = QPointer<BandedGrid>(this)](int modelColumn) {
        // The QPointer becomes null when the grid is destroyed, so the callback then reports every
        // column as read-only.
        const int c = grid ? grid->columnOfModel(modelColumn) : -1;
        return c >= 0 && grid->column(c).editable;
    });
    footerTexts_.resize(columns_.size());
    footerSums_.resize(columns_.size());
    // Every column starts at its declared width; fitColumns only ever raises these widths.
    for (const GridColumn& c : columns_) fittedWidths_.push_back(c.width);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    for (Band band : {Band::Left, Band::Middle, Band::Right}) {
        auto* view = new BandView(this, band);
        views_[size_t(band)] = view;
        binding_->attach(view, new CellDelegate(this, view));
        if (!editable_) view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The grid filters each band's viewport so it can redirect wheel events (see eventFilter).
        view->viewport()->installEventFilter(this);
        footers_[size_t(band)] = new FooterStrip(this, view);
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        layout->addLayout(column, band == Band::Middle ? 1 : 0);
        column->addWidget(view, 1);
        if (band != Band::Middle) {
            // Under a fixed band, the room the middle band's horizontal scroll bar takes.
            auto* spacer = new QWidget(this);
            // Hidden until syncBands finds the middle band scrolling sideways; it keeps the fixed
            // bands' rows level with the middle band's rows above that scroll bar.
            spacer->setFixedHeight(view->horizontalScrollBar()->sizeHint().height());
            spacer->hide();
            spacers_[band == Band::Left ? 0 : 1] = spacer;
            column->addWidget(spacer);
        }
        column->addWidget(footers_[size_t(band)]);
        view->horizontalHeader()->setSectionsClickable(true);
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
            const int c = columnOfModel(logical);
            // Ctrl-click adds the column to the current sort; a plain click sorts by that column
            // alone.
            if (c >= 0) sortBy(c, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
        });
        // A measured column is not narrowed below what its values need, by hand either.
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this, view](int m, int, int size) {
                    const int c = columnOfModel(m);
                    // Example: a measured column fitted to 80 pixels and dragged to 50 is set back
                    // to 80; a size of 0 is left alone.
                    if (c >= 0 && columns_[size_t(c)].isMeasured() && size > 0 &&
                        size < fittedWidths_[size_t(c)] && !view->isColumnHidden(m))
                        view->setColumnWidth(m, fittedWidths_[size_t(c)]);
                });
        connect(view, &QTableView::doubleClicked, this, [this] {
            if (!isEditable()) emit activated();
        });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this] { emit contextMenuRequested(QCursor::pos()); });
        // When any band scrolls vertically, the others and the outer scroll bar follow; setValue
        // with an unchanged value emits nothing, so the chain stops there.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            for (BandView* v : views_) v->verticalScrollBar()->setValue(value);
            scrollBar_->setValue(value);
        });
    }
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    auto* scrollColumn = new QVBoxLayout;
    scrollColumn->addWidget(scrollBar_, 1);
    scrollColumn->addSpacing(kRowHeight + 2);  // beside the footer
    layout->addLayout(scrollColumn);
    QScrollBar* middle = view(Band::Middle)->verticalScrollBar();
    // The outer scroll bar copies the middle band's range and steps, since it is the only vertical
    // bar that shows.
    connect(middle, &QScrollBar::rangeChanged, this, [this, middle](int min, int max) {
        scrollBar_->setRange(min, max);
        scrollBar_->setPageStep(middle->pageStep());
        scrollBar_->setSingleStep(middle->singleStep());
    });
    connect(scrollBar_, &QScrollBar::valueChanged, middle, &QScrollBar::setValue);
    // When the middle band gains or loses its sideways scroll, syncBands shows or hides the
    // spacers.
    connect(view(Band::Middle)->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &BandedGrid::syncBands);

    footerTimer_.setSingleShot(true);
    // A zero-delay single-shot timer folds every change made in one event-loop turn into one
    // recompute.
    footerTimer_.setInterval(0);
    connect(&footerTimer_, &QTimer::timeout, this, &BandedGrid::recomputeFooters);
    db::DatasetModel* model = binding_->model();
    // Between a reset and applyColumns every band shows every column: no widths are taken
    // from them then, or the fixed bands would ask for the width of the whole row.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting_ = true; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset every row is unfitted: from 0 to the largest int, which widestValue trims
        // to the row count.
        unfitted_ = {0, std::numeric_limits<int>::max()};
        applyColumns();
    });
    // Widths only grow, so only rows that came or changed can widen a column: a cell
    // typed among thousands of rows measures that row, not all of them.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { scheduleFooters(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                scheduleFooters(from.row(), to.row());
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleFooters(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { scheduleFooters(); });
    // Focus given to the grid goes to the middle band.
    setFocusProxy(view(Band::Middle));
    setRowSelection(true);
    applyColumns();
}

// The views and their delegates ask the grid while they go (an open editor is closed and
// laid out once more), so they go while the grid is still whole.
BandedGrid::~BandedGrid() {
    // Footers are deleted before the views they read, and each slot is nulled as its widget goes.
    for (FooterStrip*& f : footers_) delete std::exchange(f, nullptr);
    for (BandView*& v : views_) delete std::exchange(v, nullptr);
}

QWidget* BandedGrid::viewport() const { return view(Band::Middle)->viewport(); }

int BandedGrid::columnOfField(const QString& field) const {
    // Case-insensitive; the first listed column with that field wins, and -1 means none.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Reverse lookup, linear over the map; -1 when no model column shows the listed column.
int BandedGrid::modelColumn(int column) const {
    for (auto it = modelToColumn_.cbegin(); it != modelToColumn_.cend(); ++it)
        if (it.value() == column) return it.key();
    return -1;
}

// Which model column each listed column shows: fields by name, the others in the extra
// columns behind the fields.
void BandedGrid::mapColumns() {
    modelToColumn_.clear();
    const db::DatasetModel* model = binding_->model();
    int extra = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& c = columns_[i];
        // The extra counter grows only for non-field columns, so the k-th of them takes extra
        // column k; a field the dataset lacks is left unmapped.
        const int m = c.kind == GridColumn::Kind::Field ? dataset()->columnIndex(c.field)
                                                        : model->extraColumn(extra++);
        if (m >= 0) modelToColumn_.insert(m, int(i));
    }
}

void BandedGrid::applyColumns() {
    // Cleared first, so that syncBands below measures the bands once their foreign columns are
    // hidden again.
    resetting_ = false;
    mapColumns();
    const int count = binding_->model()->columnCount();
    for (BandView* v : views_) {
        QHeaderView* header = v->horizontalHeader();
        int place = 0;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const int m = modelColumn(int(i));
            if (m < 0) continue;
            // Moves the sections into the listed order; model columns that are not listed end up
            // after them.
            header->moveSection(header->visualIndex(m), place++);
        }
        for (int m = 0; m < count; ++m) {
            const int c = columnOfModel(m);
            const bool shown =
                c >= 0 && columns_[size_t(c)].band == v->band() && columns_[size_t(c)].visible;
            // Each view shows only its own band's visible columns, all at their fitted widths.
            v->setColumnHidden(m, !shown);
            if (c >= 0) v->setColumnWidth(m, fittedWidths_[size_t(c)]);
        }
    }
    syncBands();
    scheduleFooters();
    emit columnsChanged();
}

void BandedGrid::syncBands() {
    // Skipped between a model reset and applyColumns, while every band still shows every column.
    if (resetting_) return;
    const QScrollBar* hbar = view(Band::Middle)->horizontalScrollBar();
    const bool scrolls = hbar->maximum() > hbar->minimum();
    for (Band band : {Band::Left, Band::Right}) {
        BandView* v = view(band);
        const int width = v->contentWidth();
        // The fixed band is exactly as wide as its visible columns, and hidden when it has none.
        v->setFixedWidth(width);
        v->setVisible(width > 0);
        QWidget* spacer = spacers_[band == Band::Left ? 0 : 1];
        spacer->setFixedWidth(width);
        // Example: a 120-pixel left band gets a 120-pixel spacer, shown only while the middle band
        // scrolls sideways.
        spacer->setVisible(width > 0 && scrolls);
        footers_[size_t(band)]->setFixedWidth(width);
        // Footers show only when some column has a footer, and a fixed band's footer only when
        // that band shows.
        footers_[size_t(band)]->setVisible(width > 0 && hasFooter());
    }
    footers_[size_t(Band::Middle)]->setVisible(hasFooter());
}

void BandedGrid::setColumnVisible(int column, bool visible) {
    // If the visibility does not change, nothing happens and nothing is emitted.
    if (columns_[size_t(column)].visible == visible) return;
    columns_[size_t(column)].visible = visible;
    const int m = modelColumn(column);
    if (m >= 0) view(columns_[size_t(column)].band)->setColumnHidden(m, !visible);
    syncBands();
    for (FooterStrip* f : footers_) f->update();
    emit columnsChanged();
}

void BandedGrid::setRowSelection(bool whole) {
    rowSelection_ = whole;
    for (BandView* v : views_) {
        v->setSelectionBehavior(whole ? QAbstractItemView::SelectRows
                                      : QAbstractItemView::SelectItems);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->viewport()->update();
    }
    // Inverted selection depends on row selection, so turning row selection off turns it off too.
    if (!whole) inverted_ = false;
}

void BandedGrid::focusColumn(int column) {
    const int m = modelColumn(column);
    if (m < 0) return;
    BandView* v = view(columns_[size_t(column)].band);
    // With no current row, focus goes to row 0; the index is set only when there are rows.
    const int row = std::max(0, dataset()->currentRow());
    v->setFocus();
    if (dataset()->rowCount() > 0) v->setCurrentIndex(binding_->model()->index(row, m));
}

std::vector<int> BandedGrid::visualOrder() const {
    std::vector<int> order;
    // Left band first, then middle, then right, each in listed order, leaving out hidden and
    // unmapped columns.
    for (Band band : {Band::Left, Band::Middle, Band::Right})
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].band == band && columns_[i].visible && modelColumn(int(i)) >= 0)
                order.push_back(int(i));
    return order;
}

// The next cell in visual order, wrapping to the next (or previous) row.
QModelIndex BandedGrid::nextCell(const QModelIndex& from, bool backwards) const {
    const std::vector<int> order = visualOrder();
    if (order.empty() || !from.isValid()) return {};
    const auto at = std::find(order.begin(), order.end(), columnOfModel(from.column()));
    // A column that is not in the order counts as place 0.
    int place = at == order.end() ? 0 : int(at - order.begin());
    int row = from.row();
    place += backwards ? -1 : 1;
    if (place >= int(order.size())) {
        // Example: with three columns, moving forward from place 2 gives place 3, so the move
        // wraps to place 0 of the next row; on the last row it returns an invalid index instead.
        if (row + 1 >= dataset()->rowCount()) return {};
        place = 0;
        ++row;
    } else if (place < 0) {
        if (row == 0) return {};
        place = int(order.size()) - 1;
        --row;
    }
    // The model column of the chosen listed column, in the row that may have moved.
    return binding_->model()->index(row, modelColumn(order[size_t(place)]));
}

bool BandedGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Every band scrolls the rows; the middle one decides.
        for (BandView* v : views_)
            if (watched == v->viewport() && v != view(Band::Middle)) {
                QApplication::sendEvent(view(Band::Middle)->viewport(), event);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- sorting ---------------------------------------------------------------------------

// A list or lookup column sorts by the texts it shows; other columns by their values.
std::shared_ptr<const db::ShownText> BandedGrid::shownText(const GridColumn& column) {
    if (!column.lookupTexts && column.valueMap.isEmpty()) return {};
    return std::make_shared<const db::ShownText>(
        [lookup = column.lookupTexts, map = column.valueMap](const QVariant& v) {
            // The lookup takes precedence over the value map; a value that is not in the map sorts
            // by its own text.
            return lookup ? lookup->text(v) : map.value(v.toString(), v.toString());
        });
}

void BandedGrid::sortBy(int column, bool addToSort) {
    const GridColumn& c = columns_[size_t(column)];
    if (c.kind != GridColumn::Kind::Field) return;
    // With Ctrl the dataset's current keys are kept; otherwise the list starts empty.
    std::vector<db::SortKey> keys = addToSort ? dataset()->sort() : std::vector<db::SortKey>{};
    const auto same = std::find_if(keys.begin(), keys.end(), [&](const db::SortKey& k) {
        return k.column.compare(c.field, Qt::CaseInsensitive) == 0;
    });
    // The direction comes from the dataset's sort, not from keys, so a plain click on a column
    // sorted ascending sorts it descending.
    const auto previous = std::find_if(
        dataset()->sort().begin(), dataset()->sort().end(),
        [&](const db::SortKey& k) { return k.column.compare(c.field, Qt::CaseInsensitive) == 0; });
    const bool wasAscending =
        previous != dataset()->sort().end() && previous->order == Qt::AscendingOrder;
    // Anything but a previous ascending sort, including no sort at all, gives ascending.
    const Qt::SortOrder order = wasAscending ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (same != keys.end())
        same->order = order;
    else
        keys.push_back({c.field, order, shownText(c)});
    // The indicators are refreshed only when run reports success.
    if (binding_->run([&] { dataset()->setSort(keys); })) showSortIndicators();
}

void BandedGrid::commitOpenEditor() {
    for (BandView* v : views_) commitItemEditor(v);
}

void BandedGrid::discardOpenEditor() {
    for (BandView* v : views_) discardItemEditor(v);
}

void BandedGrid::editCell(int column) {
    const int m = modelColumn(column);
    if (m < 0 || dataset()->currentRow() < 0) return;
    BandView* v = view(columns_[size_t(column)].band);
    const QModelIndex cell = binding_->model()->index(dataset()->currentRow(), m);
    v->setFocus();
    v->setCurrentIndex(cell);
    v->edit(cell);
}

bool BandedGrid::isClearKey(int column, const QKeyEvent& key) const {
    const QKeySequence& clear = columns_[size_t(column)].clearKey;
    // An empty clear key matches no key.
    return !clear.isEmpty() && QKeySequence(key.keyCombination()) == clear;
}

// A locked row (or a column the user may not type in) refuses it as it refuses typing.
void BandedGrid::clearCell(const QModelIndex& cell) {
    if (cell.isValid() && cell.flags().testFlag(Qt::ItemIsEditable))
        binding_->model()->setData(cell, QVariant(), Qt::EditRole);
}

void BandedGrid::clearSort() {
    if (binding_->run([&] { dataset()->clearSort(); })) showSortIndicators();
}

void BandedGrid::setSort(const std::vector<db::SortKey>& keys) {
    if (binding_->run([&] { dataset()->setSort(keys); })) showSortIndicators();
}

void BandedGrid::showSortIndicators() {
    const std::vector<db::SortKey>& keys = dataset()->sort();
    for (BandView* v : views_) {
        QHeaderView* header = v->horizontalHeader();
        header->setSortIndicatorShown(false);
        for (const db::SortKey& k : keys) {
            const int c = columnOfField(k.column);
            const int m = c < 0 ? -1 : modelColumn(c);
            // A key whose field is not listed, not shown or in another band gives this header no
            // indicator.
            if (m < 0 || columns_[size_t(c)].band != v->band()) continue;
            header->setSortIndicatorShown(true);
            header->setSortIndicator(m, k.order);
            break;  // a header shows one indicator: the first key of its band
        }
    }
}

// ---- footers ---------------------------------------------------------------------------

bool BandedGrid::hasFooter() const {
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const GridColumn& c) { return c.footer != Footer::None; });
}

void BandedGrid::scheduleFooters(int firstRow, int lastRow) {
    // Example: an unfitted range of {5, 9} plus rows 2 to 3 becomes {2, 9}; the range only grows
    // until fitColumns takes it.
    if (firstRow <= lastRow)
        unfitted_ = {std::min(unfitted_.first, firstRow), std::max(unfitted_.second, lastRow)};
    // Without a measured column no timer starts, so model changes then trigger no footer
    // recompute.
    if (std::any_of(columns_.begin(), columns_.end(),
                    [](const GridColumn& c) { return c.isMeasured(); }))
        footerTimer_.start();
}

void BandedGrid::recomputeFooters() {
    const db::Dataset& rows = *dataset();
    const int count = rows.rowCount();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& c = columns_[i];
        footerTexts_[i].clear();
        footerSums_[i] = {};
        if (count == 0) continue;  // an empty grid has no footer values
        if (c.footer == Footer::Count) {
            footerTexts_[i] = formatValue(count, c.footerFormat);
        } else if (c.footer == Footer::Sum) {
            const int m = rows.columnIndex(c.field);
            db::Money sum;
            // A field missing from the dataset leaves the sum at zero; values are added as Money
            // and the text is formatted from its double.
            for (int r = 0; r < count && m >= 0; ++r) sum += db::Money::fromValue(rows.value(r, m));
            footerSums_[i] = sum;
            footerTexts_[i] = formatValue(sum.toDouble(), c.footerFormat);
        }
    }
    // The hook runs after the built-in texts are set and may replace them through setFooterText
    // before the strips repaint.
    if (footerHook_) footerHook_(*this);
    for (FooterStrip* f : footers_) f->update();
    // Widths come last, because neededWidth measures the new footer texts.
    fitColumns();
}

// ---- widths ----------------------------------------------------------------------------

// The widest text a measured column shows in rows first to last: the number farthest from
// zero (with a minus when any is negative), the last row number, or the column's sample.
QString BandedGrid::widestValue(const GridColumn& column, int first, int last) const {
    const db::Dataset& rows = *dataset();
    // A row-number column needs room for the last row's number: 1250 rows measure "1250".
    if (column.kind == GridColumn::Kind::RowNumber)
        return rows.rowCount() > 0 ? QString::number(rows.rowCount()) : QString();
    // A column's own sample replaces measuring.
    if (!column.widestSample.isEmpty()) return column.widestSample;
    const int m = column.kind == GridColumn::Kind::Field ? rows.columnIndex(column.field) : -1;
    // Plain and Count formats are not measured from their values.
    if (m < 0 || column.format == ValueFormat::Plain || column.format == ValueFormat::Count)
        return {};
    double largest = 0;
    bool negative = false;
    // The range is clipped to existing rows, so the {0, max int} set on a reset covers every row.
    last = std::min(last, rows.rowCount() - 1);
    for (int r = std::max(first, 0); r <= last; ++r) {
        const double v = rows.value(r, m).toDouble();
        largest = std::max(largest, std::abs(v));
        negative = negative || v < 0;
    }
    // Example: the values -3.5, 120 and 7 measure as -120 formatted, the widest digits with a
    // minus sign; an empty range gives no text.
    return first <= last ? formatValue(negative ? -largest : largest, column.format) : QString();
}

int BandedGrid::neededWidth(int column) const {
    return neededWidth(column, 0, dataset()->rowCount() - 1);
}

int BandedGrid::neededWidth(int column, int first, int last) const {
    const GridColumn& c = columns_[size_t(column)];
    // Unmeasured columns keep their declared width.
    if (!c.isMeasured()) return c.width;
    const BandView* v = view(c.band);
    // the text margins of a cell on both sides and its grid line
    const int pad = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 2;
    const int caption =
        v->horizontalHeader()->fontMetrics().horizontalAdvance(c.caption.trimmed()) +
        2 * v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, v) + 2;
    const int value = v->fontMetrics().horizontalAdvance(widestValue(c, first, last)) + pad;
    const int footer = QFontMetrics(footerFont(footers_[size_t(c.band)]))
                           .horizontalAdvance(footerTexts_[size_t(column)]) +
                       8;
    // Never less than the declared width; the widest of caption, values and footer wins.
    return std::max({c.width, caption, value, footer});
}

// Widens the measured columns to what they hold now; never narrows them, so the grid
// does not jump while the user types.
void BandedGrid::fitColumns() {
    // Takes the pending row range and resets it, so each row is measured only once.
    const auto [first, last] = std::exchange(unfitted_, kNothingUnfitted);
    bool changed = false;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].isMeasured()) continue;
        const int needed = neededWidth(int(i), first, last);
        // Only growth is applied; a smaller need is ignored.
        if (needed <= fittedWidths_[i]) continue;
        fittedWidths_[i] = needed;
        const int m = modelColumn(int(i));
        if (m >= 0) view(columns_[i].band)->setColumnWidth(m, needed);
        changed = true;
    }
    if (changed) syncBands();
}

QString BandedGrid::footerText(int column) const { return footerTexts_[size_t(column)]; }

void BandedGrid::setFooterText(int column, const QString& text) {
    footerTexts_[size_t(column)] = text;
    for (FooterStrip* f : footers_) f->update();
}

db::Money BandedGrid::footerSum(int column) const { return footerSums_[size_t(column)]; }

// ---- layout file -----------------------------------------------------------------------

void BandedGrid::saveLayout(const QString& path) const {
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kLayoutGroup);
    for (const GridColumn& c : columns_)
        if (c.remembered && !c.field.isEmpty()) file.setValue(c.field, c.visible);
    const std::vector<db::SortKey>& keys = dataset()->sort();
    for (const GridColumn& c : columns_) {
        if (!c.sortRemembered) continue;
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const db::SortKey& k) {
            return k.column.compare(c.field, Qt::CaseInsensitive) == 0;
        });
        // Example: sort keys B then A store B_SortIndex 0 and A_SortIndex 1; a remembered column
        // that is not sorted stores -1 and Asc.
        file.setValue(c.field + QStringLiteral("_SortIndex"),
                      key == keys.end() ? -1 : int(key - keys.begin()));
        file.setValue(c.field + QStringLiteral("_SortOrder"),
                      key != keys.end() && key->order == Qt::DescendingOrder
                          ? QStringLiteral("Desc")
                          : QStringLiteral("Asc"));
    }
    file.endGroup();
    file.sync();
}

void BandedGrid::restoreLayout(const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    // A file that cannot be read changes nothing.
    if (file.status() != QSettings::NoError) return;
    file.beginGroup(kLayoutGroup);
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& c = columns_[i];
        if (!c.remembered || c.field.isEmpty() || !file.contains(c.field)) continue;
        const QVariant stored = file.value(c.field);
        // A stored value that cannot be read as a bool is ignored.
        if (stored.canConvert<bool>()) setColumnVisible(int(i), stored.toBool());
    }
    std::map<int, db::SortKey> sorted;
    for (const GridColumn& c : columns_) {
        if (!c.sortRemembered) continue;
        bool ok = false;
        const int place = file.value(c.field + QStringLiteral("_SortIndex"), -1).toInt(&ok);
        const bool descending =
            file.value(c.field + QStringLiteral("_SortOrder")).toString() == u"Desc";
        // Example: A stored at place 1 and B at place 0 give storedSort_ B then A; gaps such as 0
        // and 5 close up, and a second column at the same place replaces the first.
        if (ok && place >= 0)
            sorted[place] = {c.field, descending ? Qt::DescendingOrder : Qt::AscendingOrder,
                             nullptr};
    }
    // The keys are only stored here; restoring does not apply the sort to the dataset.
    storedSort_.clear();
    for (const auto& [place, key] : sorted) storedSort_.push_back(key);
}

}  // namespace ortelan::ui
