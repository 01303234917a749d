#include "GridEditors.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <numeric>

#include "db/Win1254.h"

namespace ortelan::ui {

namespace {

const QString kBadDate = QStringLiteral("Geçersiz tarih girişi, tarihi kontrol ediniz !");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

bool isNumberKind(EditorKind kind) {
    return kind == EditorKind::Money || kind == EditorKind::Number;
}

// The values a list offers: in the column's order when it gives one, else sorted.
QStringList listedKeys(const GridColumn& column) {
    if (!column.valueOrder.isEmpty()) return column.valueOrder;
    QStringList keys = column.valueMap.keys();
    for (const QString& k : column.iconMap.keys())
        if (!keys.contains(k)) keys << k;
    keys.sort();
    return keys;
}

// The rows of a lookup column: an empty choice, then each row's text (and detail, in a
// second column without header or lines), in Turkish alphabetical order of the text.
QComboBox* lookupBox(const GridColumn& column, QWidget* parent) {
    auto* box = new QComboBox(parent);
    const db::Dataset* rows = column.lookup;
    const int key = rows && rows->isOpen() ? rows->columnIndex(column.lookupKey) : -1;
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
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(titles[a], titles[b]) < 0; });
    auto* model = new QStandardItemModel(0, detail >= 0 ? 2 : 1, box);
    model->appendRow(new QStandardItem());
    for (int r : order) {
        auto* item = new QStandardItem(titles[r]);
        item->setData(rows->value(r, key), Qt::UserRole);
        QList<QStandardItem*> line{item};
        if (detail >= 0) line << new QStandardItem(rows->value(r, detail).toString());
        model->appendRow(line);
    }
    box->setModel(model);
    if (detail >= 0 || column.lookupListWidth > 0) {
        auto* list = new QTableView(box);
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        list->setShowGrid(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->horizontalHeader()->setStretchLastSection(true);
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
        box->setView(list);
        list->setColumnWidth(0, std::max(column.lookupListWidth, 200) * 2 / 3);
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
    explicit MemoEditor(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

  protected:
    void showEvent(QShowEvent* event) override {
        QPlainTextEdit::showEvent(event);
        resize(std::max(width(), 240), 120);  // drops down over the rows below
        raise();
    }
};

}  // namespace

QWidget* createCellEditor(const GridColumn& column, QWidget* parent) {
    if (column.editor == EditorKind::Memo) return new MemoEditor(parent);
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
    if (column.editor == EditorKind::Date) line->setInputMask(QStringLiteral("99.99.9999;_"));
    if (isNumberKind(column.editor)) line->setAlignment(Qt::AlignRight);
    return line;
}

void setCellEditorValue(const GridColumn& column, QWidget* editor, const QVariant& value) {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        int at = -1;
        for (int i = 0; i < box->count() && !value.isNull(); ++i)
            if (box->itemData(i).toString() == value.toString()) at = i;
        box->setCurrentIndex(at);
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.toString());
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
        return {text, text, db::win1254Refusal(text)};
    }
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return {};
    const QString text = line->text();
    if (column.editor == EditorKind::Date) return typedDate(text);
    if (isNumberKind(column.editor)) {
        const TypedNumber number = typedNumber(text, column.editor == EditorKind::Money);
        return {number.value, text, number.error};
    }
    const QString stored = oneLine(text);
    return {stored, text, db::win1254Refusal(stored)};
}

EditorValue typedDate(const QString& text) {
    const QString digits = QString(text).remove(u'.').remove(u'_').trimmed();
    if (digits.isEmpty()) return {QVariant(), text, {}};
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid()) return {{}, text, kBadDate};
    return {date, text, {}};
}

void rememberSuggestion(QStringList& entries, const QString& value) {
    if (value.trimmed().isEmpty()) return;
    entries.removeAll(value);
    entries.prepend(value);
    while (entries.size() > kSuggestionLimit) entries.removeLast();
}

}  // namespace ortelan::ui
