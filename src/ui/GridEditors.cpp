/*
 * Builds the editor widget for a cell from its column's editor kind, loads a stored value into it
 * and reads it back as an `EditorValue` that carries the value or a refusal message. The calls
 * come in this order: `createCellEditor`, then `setCellEditorValue`, then `cellEditorValue`. The
 * last two dispatch on the widget's type, so one `QComboBox` branch serves both value lists and
 * lookups. The date-time editor is a `QLineEdit`, so it must be tested before the plain line edit.
 * Lookup lists sort their rows with a Turkish collator, and date-time cells keep whole minutes.
 */
#include "GridEditors.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <numeric>

#include "db/Win1254.h"

namespace ortelan::ui {

namespace {

const QString kBadDate = QStringLiteral("Geçersiz tarih girişi, tarihi kontrol ediniz !");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
// Upper bound of the spin editor; its lower bound is -1, the blank value.
constexpr int kSpinLimit = 99999;

bool isNumberKind(EditorKind kind) {
    return kind == EditorKind::Money || kind == EditorKind::Number;
}

// The values a list offers: in the column's order when it gives one, else sorted.
QStringList listedKeys(const GridColumn& column) {
    // A given order is used as it stands, unsorted.
    if (!column.valueOrder.isEmpty()) return column.valueOrder;
    QStringList keys = column.valueMap.keys();
    // An icon-only key still gets an entry, so a column of icons without texts can be edited.
    for (const QString& k : column.iconMap.keys())
        if (!keys.contains(k)) keys << k;
    keys.sort();
    return keys;
}

// A lookup cell's list, with the button that opens the list of definitions (`pick`) at its
// right end, before the arrow.
class LookupBox : public QComboBox {
  public:
    LookupBox(const GridColumn& column, QWidget* parent) : QComboBox(parent) {
        // Without a `pick` action no button is made and `button_` stays null.
        if (!column.pick) return;
        button_ = new QToolButton(this);
        button_->setText(QStringLiteral("..."));
        button_->setCursor(Qt::ArrowCursor);
        button_->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button_, &QToolButton::clicked, this, column.pick);
    }
    QToolButton* button() const { return button_; }

  protected:
    // The button is a child widget, not a layout item, so it must be placed again after every
    // resize.
    void resizeEvent(QResizeEvent* event) override {
        QComboBox::resizeEvent(event);
        if (!button_) return;
        // The scroll bar extent stands in for the width of the drop-down arrow.
        const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int side = height() - 2;
        // A square one pixel inside the frame: at 150×22 with a 16-pixel arrow, side is 20 and the
        // button sits at x = 150−16−20−1 = 113.
        button_->setGeometry(width() - arrow - side - 1, 1, side, side);
    }

  private:
    QToolButton* button_ = nullptr;
};

// The rows of a lookup column: an empty choice, then each row's text (and detail, in a
// second column without lines), in Turkish alphabetical order of the text; the list has a
// header only when the column names one.
QComboBox* lookupBox(const GridColumn& column, QWidget* parent) {
    auto* box = new LookupBox(column, parent);
    const db::Dataset* rows = column.lookup;
    // -1 for a missing or closed dataset, which leaves the list with only the empty choice.
    const int key = rows && rows->isOpen() ? rows->columnIndex(column.lookupKey) : -1;
    // The text column is looked up only when the key exists, so `text >= 0` also means `key >= 0`
    // below.
    const int text = key >= 0 ? rows->columnIndex(column.lookupText) : -1;
    const int detail =
        key >= 0 && !column.lookupDetail.isEmpty() ? rows->columnIndex(column.lookupDetail) : -1;
    QStringList titles;
    for (int r = 0; text >= 0 && r < rows->rowCount(); ++r)
        titles << rows->value(r, text).toString();
    std::vector<int> order(size_t(titles.size()));
    std::iota(order.begin(), order.end(), 0);
    QCollator collator{turkish()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort, so rows whose titles compare equal keep their order in the dataset.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(titles[a], titles[b]) < 0; });
    auto* model = new QStandardItemModel(0, detail >= 0 ? 2 : 1, box);
    // The first row has no data, so choosing it gives a null value, which empties the cell.
    model->appendRow(new QStandardItem());
    for (int r : order) {
        auto* item = new QStandardItem(titles[r]);
        // The key goes in `Qt::UserRole`, the role `currentData()` reads in `cellEditorValue`.
        item->setData(rows->value(r, key), Qt::UserRole);
        QList<QStandardItem*> line{item};
        if (detail >= 0) line << new QStandardItem(rows->value(r, detail).toString());
        model->appendRow(line);
    }
    box->setModel(model);
    // A table view is used only when there is a detail column, a list width or a header; otherwise
    // the combo box keeps its own list.
    if (detail >= 0 || column.lookupListWidth > 0 || !column.lookupHeader.isEmpty()) {
        auto* list = new QTableView(box);
        list->verticalHeader()->hide();
        list->setShowGrid(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->horizontalHeader()->setStretchLastSection(true);
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
        if (column.lookupHeader.isEmpty())
            list->horizontalHeader()->hide();
        else
            model->setHorizontalHeaderLabels({column.lookupHeader});
        box->setView(list);
        // The text column gets two thirds of the list width, at least 200: a width of 0 gives 133,
        // a width of 300 gives 200.
        if (detail >= 0) list->setColumnWidth(0, std::max(column.lookupListWidth, 200) * 2 / 3);
        list->setMinimumWidth(column.lookupListWidth);
    }
    return box;
}

}  // namespace

namespace {

// A cell's memo: one line in the cell, the whole text in a larger box below it while
// the cell is edited.
class MemoEditor : public QPlainTextEdit {
  public:
    // Tab moves to the next cell instead of typing a tab into the memo.
    explicit MemoEditor(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

  protected:
    void showEvent(QShowEvent* event) override {
        QPlainTextEdit::showEvent(event);
        // At least 240 wide and 120 tall, and raised over the sibling widgets below it.
        resize(std::max(width(), 240), 120);  // drops down over the rows below
        raise();
    }
};

// The calendar of a date-time cell: a day keeps the typed time; "Temizle" empties the
// cell, "Şimdi" gives this minute, "Bugün" today at midnight.
class DateTimeEditor : public QLineEdit {
  public:
    explicit DateTimeEditor(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        // The `_` blanks of the mask stay in `text()` until digits replace them; `cellEditorValue`
        // strips them.
        setInputMask(QStringLiteral("99.99.9999 99:99;_"));
        QAction* open =
            addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        QObject::connect(open, &QAction::triggered, this, [this] { showCalendar(); });
    }

    void setValue(const QDateTime& value) {
        // An invalid moment clears the text, leaving only the mask.
        setText(value.isValid() ? value.toString(kDateTimeFormat) : QString());
    }

  private:
    void showCalendar() {
        // A child of the editor, so the delegate does not take the focus moving into it
        // for the end of the edit.
        auto* popup = new QFrame(this, Qt::Popup);
        // Each opening builds a new popup, which is freed when it closes.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(popup);
        auto* calendar = new QCalendarWidget(popup);
        calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        const QDateTime shown = QDateTime::fromString(text(), kDateTimeFormat);
        // The current date in the field is preselected when the typed text parses.
        if (shown.isValid()) calendar->setSelectedDate(shown.date());
        column->addWidget(calendar);
        auto* buttons = new QHBoxLayout;
        column->addLayout(buttons);
        auto choose = [this, popup](const QDateTime& value) {
            setValue(value);
            popup->close();
            // Focus goes back to the field, so the edit continues after a choice.
            setFocus();
        };
        QObject::connect(calendar, &QCalendarWidget::clicked, popup,
                         [this, choose](const QDate& day) {
                             const QDateTime typed = QDateTime::fromString(text(), kDateTimeFormat);
                             // A clicked day keeps the typed time, or takes midnight when the time
                             // does not parse.
                             choose(QDateTime(day, typed.isValid() ? typed.time() : QTime(0, 0)));
                         });
        const std::pair<QString, std::function<QDateTime()>> choices[] = {
            {QStringLiteral("Temizle"), [] { return QDateTime(); }},
            {QStringLiteral("Şimdi"), [] { return wholeMinute(QDateTime::currentDateTime()); }},
            {QStringLiteral("Bugün"), [] { return QDateTime(QDate::currentDate(), QTime(0, 0)); }},
        };
        for (const auto& [caption, value] : choices) {
            auto* button = new QPushButton(caption, popup);
            button->setObjectName(caption);
            QObject::connect(button, &QPushButton::clicked, popup,
                             [choose, value = value] { choose(value()); });
            buttons->addWidget(button);
        }
        // The popup opens just under the field's bottom-left corner.
        popup->move(mapToGlobal(rect().bottomLeft()));
        popup->show();
    }
};

// A whole number, not below 0; the special value below it is the empty cell, so a cell
// without a value is not given 0 by passing through it.
QSpinBox* spinBox(QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setFrame(false);
    // -1 is the special value, shown as a blank.
    spin->setRange(-1, kSpinLimit);
    spin->setSpecialValueText(QStringLiteral(" "));
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

}  // namespace

QDateTime wholeMinute(const QDateTime& value) {
    // An invalid moment is returned unchanged.
    if (!value.isValid()) return value;
    const QTime t = value.time();
    // Seconds and milliseconds are dropped; the time is built from hour and minute only.
    return QDateTime(value.date(), QTime(t.hour(), t.minute()));
}

QWidget* createCellEditor(const GridColumn& column, QWidget* parent) {
    if (column.editor == EditorKind::Memo) return new MemoEditor(parent);
    if (column.editor == EditorKind::DateTime) return new DateTimeEditor(parent);
    if (column.editor == EditorKind::Spin) return spinBox(parent);
    if (column.editor == EditorKind::Lookup) return lookupBox(column, parent);
    if (column.editor == EditorKind::ValueList) {
        auto* box = new QComboBox(parent);
        for (const QString& key : listedKeys(column))
            box->addItem(column.iconMap.value(key), column.valueMap.value(key, key), key);
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    if (column.suggestions) {
        // The completer takes a copy of the suggestions at creation, so entries added later appear
        // only in the next editor.
        auto* completer = new QCompleter(*column.suggestions, line);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setMaxVisibleItems(column.suggestionRows);
        line->setCompleter(completer);
    }
    if (column.pick) {
        QAction* button = line->addAction(line->style()->standardIcon(QStyle::SP_ArrowDown),
                                          QLineEdit::TrailingPosition);
        QObject::connect(button, &QAction::triggered, line, column.pick);
    }
    // Text, date, money and number all use this line edit; only the mask and the alignment differ.
    if (column.editor == EditorKind::Date) line->setInputMask(QStringLiteral("99.99.9999;_"));
    if (isNumberKind(column.editor)) line->setAlignment(Qt::AlignRight);
    return line;
}

void setCellEditorValue(const GridColumn& column, QWidget* editor, const QVariant& value) {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        int at = -1;
        // The item data is compared as text; if several items match, the last one wins.
        for (int i = 0; i < box->count() && !value.isNull(); ++i)
            if (box->itemData(i).toString() == value.toString()) at = i;
        // A null value leaves no item selected, not the empty first row.
        box->setCurrentIndex(at);
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.toString());
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Null maps to the minimum, -1, which shows as a blank.
        spin->setValue(value.isNull() ? spin->minimum() : value.toInt());
        return;
    }
    // Tested before the plain `QLineEdit`, which it also is; `dynamic_cast` is used because the
    // class has no `Q_OBJECT`.
    if (auto* moment = dynamic_cast<DateTimeEditor*>(editor)) {
        moment->setValue(value.toDateTime());
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return;
    if (column.editor == EditorKind::Date)
        line->setText(value.toDate().toString(kDateFormat));
    else if (column.editor == EditorKind::Money)
        line->setText(formatValue(value, ValueFormat::Amount));  // as the cell shows it
    else if (column.editor == EditorKind::Number)
        line->setText(value.isNull() ? QString()
                                     : formatValue(value.toDouble(), QString()));  // as typed
    else
        line->setText(value.toString());
}

EditorValue cellEditorValue(const GridColumn& column, QWidget* editor) {
    if (auto* box = qobject_cast<QComboBox*>(editor))
        return {box->currentData(), box->currentText(), {}};
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        const QString text = memo->toPlainText();
        // The memo keeps its line breaks; only the refusal from `db::win1254Refusal` is checked.
        return {text, text, db::win1254Refusal(text)};
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        const int value = spin->value();
        // Negative values, which means only the blank -1, come back as null.
        return {value < 0 ? QVariant() : QVariant(value), spin->text(), {}};
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return {};
    const QString text = line->text();
    if (column.editor == EditorKind::DateTime) {
        // With separators and mask blanks gone, nothing left means nothing was typed, which is an
        // empty cell and not an error.
        const QString digits = QString(text).remove(u'.').remove(u':').remove(u'_').trimmed();
        if (digits.isEmpty()) return {QVariant(), text, {}};
        // A date without its time is the start of that day.
        const QString typed = text.mid(11).remove(u'_').remove(u':').trimmed().isEmpty()
                                  ? text.left(10) + QStringLiteral(" 00:00")
                                  : text;
        const QDateTime moment = QDateTime::fromString(typed, kDateTimeFormat);
        if (!moment.isValid()) return {{}, text, kBadDate};
        return {moment, text, {}};
    }
    if (column.editor == EditorKind::Date) return typedDate(text);
    if (isNumberKind(column.editor)) {
        // Only money is rounded to cents; both kinds share the limit and the messages.
        const TypedNumber number = typedNumber(text, column.editor == EditorKind::Money);
        return {number.value, text, number.error};
    }
    // A pasted line break is stored as a blank, while `text` keeps what was typed, to offer back
    // after a refusal.
    const QString stored = oneLine(text);
    return {stored, text, db::win1254Refusal(stored)};
}

EditorValue typedDate(const QString& text) {
    // The same emptiness test as for date-times; a half-typed date keeps its `_`, fails to parse
    // and gets `kBadDate`.
    const QString digits = QString(text).remove(u'.').remove(u'_').trimmed();
    if (digits.isEmpty()) return {QVariant(), text, {}};
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid()) return {{}, text, kBadDate};
    return {date, text, {}};
}

void rememberSuggestion(QStringList& entries, const QString& value) {
    // A blank value is never remembered; a non-blank value is stored untrimmed.
    if (value.trimmed().isEmpty()) return;
    // Every earlier copy is removed, so the value appears once, at the top.
    entries.removeAll(value);
    entries.prepend(value);
    while (entries.size() > kSuggestionLimit) entries.removeLast();
}

}  // namespace ortelan::ui
