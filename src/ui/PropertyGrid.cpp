/*
 * Shows a two-column list of captions and editor widgets, one tree item per PropertyRow, with
 * editors_ kept index for index beside rows_. Values go in through reload() and show(), from the
 * bound dataset's current row or from unbound_, and come back through read() and commit(). The
 * event filter commits on focus-out and Enter, combo boxes commit on activation and check boxes on
 * click. The loading_ and refusing_ flags stop show() and the warning box from setting off commits
 * of their own. bind() ties reload() to the dataset's change signals.
 */
#include "PropertyGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>

#include "GridBinding.h"
#include "GridColumn.h"
#include "GridEditors.h"
#include "MessageService.h"
#include "db/Money.h"
#include "db/Win1254.h"

namespace ortelan::ui {

namespace {

// The refusal for a mask line that is filled only in part; a wholly blank mask line is accepted as
// no value.
const QString kIncomplete = QStringLiteral("Eksik giriş, değeri kontrol ediniz !");

// Why the text of a line cannot be stored, or nothing.
QString refusalOf(PropertyEditor editor, const QString& text) {
    // Money and typed-date text is checked by the same parsers read() takes its value from, so
    // what passes here is what gets stored; every other line goes to db::win1254Refusal.
    if (editor == PropertyEditor::Money) return typedNumber(text, true).error;
    if (editor == PropertyEditor::TypedDate) return typedDate(text).error;
    return db::win1254Refusal(text);
}

// What a masked line holds once its literals and blanks are taken away.
bool isBlankMasked(const QLineEdit* line) {
    QString t = line->displayText();
    // With kPhoneMask an untouched line shows "(___)___-____" and nothing is left, so it is blank;
    // "(___)555-1234" keeps its digits and is not.
    for (QChar c : QStringLiteral("()-._ /")) t.remove(c);
    return t.trimmed().isEmpty();
}

}  // namespace

PropertyGrid::PropertyGrid(std::vector<PropertyRow> rows, QWidget* parent)
    : QTreeWidget(parent), rows_(std::move(rows)) {
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    // Items are made in rows_ order and editors_ gets one entry per row, a null one for a
    // category, so item i, rows_[i] and editors_[i] always belong together; focusNext and focusRow
    // rely on that.
    for (const PropertyRow& row : rows_) {
        auto* item = new QTreeWidgetItem(this, {row.caption});
        QWidget* editor = nullptr;
        if (row.isCategory()) {
            item->setFirstColumnSpanned(true);
            QFont bold = font();
            bold.setBold(true);
            item->setFont(0, bold);
            item->setBackground(0, palette().color(QPalette::Mid).lighter(130));
        } else {
            editor = createEditor(row);
            setItemWidget(item, 1, editor);
        }
        editors_.push_back(editor);
        // editable_ starts false, so every editor begins read-only or disabled and unfocusable
        // until setEditable(true).
        applyAccess(editors_.size() - 1);
    }
    fitCaptions();
}

QWidget* PropertyGrid::createEditor(const PropertyRow& row) {
    QWidget* editor = nullptr;
    switch (row.editor) {
        case PropertyEditor::Lookup:
        case PropertyEditor::ValueList: {
            auto* box = new QComboBox;
            // The box is not yet in editors_ when this is connected, so its row is looked up when
            // the signal comes; activated is emitted for a choice the user makes, not for show()
            // setting the index.
            connect(box, &QComboBox::activated, this, [this, box] {
                commit(int(std::find(editors_.begin(), editors_.end(), box) - editors_.begin()));
            });
            editor = box;
            break;
        }
        case PropertyEditor::Memo: {
            auto* memo = new QPlainTextEdit;
            memo->setFixedHeight(48);
            // Tab leaves the memo instead of typing a tab; Enter still types a new line, because
            // the event filter lets it through for memos.
            memo->setTabChangesFocus(true);
            editor = memo;
            break;
        }
        case PropertyEditor::Date:
            editor = new QDateEdit;
            break;
        case PropertyEditor::Spin:
            editor = new QSpinBox;
            break;
        case PropertyEditor::Check: {
            auto* check = new QCheckBox;
            // clicked comes only from the user, so setChecked in show() does not write back.
            connect(check, &QCheckBox::clicked, this, [this, check] {
                commit(int(std::find(editors_.begin(), editors_.end(), check) - editors_.begin()));
            });
            editor = check;
            break;
        }
        default: {
            auto* line = new QLineEdit;
            if (row.editor == PropertyEditor::Mask) line->setInputMask(row.mask);
            // '9' requires a digit and '_' shows the blanks, so an untouched date reads
            // "__.__.____".
            if (row.editor == PropertyEditor::TypedDate)
                line->setInputMask(QStringLiteral("99.99.9999;_"));
            if (row.suggestions) {
                // The completer gets its own model of the list's current entries; the event filter
                // refreshes it on each focus-in.
                auto* completer = new QCompleter(*row.suggestions, line);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                line->setCompleter(completer);
            }
            if (row.pick) {
                QAction* button = line->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                  QLineEdit::TrailingPosition);
                connect(button, &QAction::triggered, this, row.pick);
            }
            if (row.editor == PropertyEditor::Money) line->setAlignment(Qt::AlignRight);
            if (row.editor == PropertyEditor::Password) line->setEchoMode(QLineEdit::Password);
            // Set after the money alignment, so a row's own alignment wins.
            if (row.alignment) line->setAlignment(row.alignment);
            if (row.textColour.isValid()) {
                QPalette coloured = line->palette();
                coloured.setColor(QPalette::Text, row.textColour);
                line->setPalette(coloured);
            }
            editor = line;
            break;
        }
    }
    // The grid filters every editor's events: focus-out writes the row and Enter moves to the next
    // one.
    editor->installEventFilter(this);
    return editor;
}

// A read-only line still shows its whole text (and lets it be selected); other editors
// are disabled. Neither takes the focus.
void PropertyGrid::applyAccess(size_t index) {
    QWidget* editor = editors_[index];
    if (!editor) return;
    const bool writable = isWritable(index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setReadOnly(!writable);
    else
        editor->setEnabled(writable);
    editor->setFocusPolicy(writable && rows_[index].focusable ? Qt::StrongFocus : Qt::NoFocus);
}

void PropertyGrid::setCaptionWidth(int pixels) {
    captionWidth_ = pixels;
    fitCaptions();
}

void PropertyGrid::fitCaptions() {
    int widest = 0;
    for (const PropertyRow& row : rows_)
        if (!row.isCategory())  // a category spans both columns
            widest = std::max(widest, fontMetrics().horizontalAdvance(row.caption));
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    // Example: with the default captionWidth_ of 120, a widest caption of 140 pixels and a
    // focus-frame margin of 1, margins is 2*(1+1)+4 = 8 and the column becomes 148.
    setColumnWidth(0, std::max(captionWidth_, widest + margins));
}

void PropertyGrid::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    // A new font or style changes caption widths and margins, so the column is measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitCaptions();
}

namespace {

// The widest text a row's editor shows: a mask filled with digits, the largest total (a
// hundred of the largest amounts), the longest of its display texts.
QString widestText(const PropertyRow& row) {
    QString widest;
    if (row.editor == PropertyEditor::Mask) {
        const QString mask = row.mask.section(u';', 0, 0);
        for (qsizetype i = 0; i < mask.size(); ++i) {
            // A backslash makes the next character literal, every input position counts as a '0'
            // and the modifiers < > ! take no room, so kPhoneMask gives "(000)000-0000".
            if (mask[i] == u'\\' && i + 1 < mask.size())
                widest += mask[++i];
            else if (QStringLiteral("AaNnXx90DdHhBb#").contains(mask[i]))
                widest += u'0';
            else if (!QStringLiteral("<>!").contains(mask[i]))
                widest += mask[i];
        }
    } else if (row.editor == PropertyEditor::Money) {
        // A hundred of the largest amounts, negated so the sign is counted too, formatted, with
        // one more space.
        widest = (-db::Money::fromCents(db::Money::kMaxCents * 100)).toString() + u' ';
    }
    for (const QString& text : row.displayTexts)
        if (text.size() > widest.size()) widest = text;
    return widest;
}

}  // namespace

int PropertyGrid::neededWidth() const {
    int value = 0;
    for (const PropertyRow& row : rows_)
        value = std::max(value, fontMetrics().horizontalAdvance(widestText(row)));
    // a line's frame and text margins on both sides, and the grid's own frame
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 4) +
        2 * frameWidth();
    // Uses column 0's current width, so the caption width should be set before asking.
    return columnWidth(0) + value + margins;
}

void PropertyGrid::bind(db::Dataset* dataset) {
    // Drops every connection from the old dataset to the grid; dataset_ is a QPointer, so a
    // deleted dataset reads as null.
    if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    if (dataset) {
        connect(dataset, &db::Dataset::currentChanged, this, &PropertyGrid::reload);
        connect(dataset, &db::Dataset::rowsChanged, this, &PropertyGrid::reload);
        connect(dataset, &db::Dataset::reset, this, &PropertyGrid::reload);
        connect(dataset, &db::Dataset::rowsRemoved, this, &PropertyGrid::reload);
        connect(dataset, &db::Dataset::layoutChanged, this, &PropertyGrid::reload);
        // An edit that ended without being written (a change refused because the row was
        // changed elsewhere) shows the row as stored, the line being typed in included.
        connect(dataset, &db::Dataset::stateChanged, this, &PropertyGrid::reload);
    }
    reload();
}

void PropertyGrid::setRowHeight(int pixels) {
    for (int i = 0; i < topLevelItemCount(); ++i)
        for (int column : {0, 1}) topLevelItem(i)->setSizeHint(column, QSize(0, pixels));
    for (QWidget* editor : editors_)
        if (editor) editor->setFixedHeight(pixels);
}

void PropertyGrid::setEditable(bool on) {
    editable_ = on;
    for (size_t i = 0; i < editors_.size(); ++i) applyAccess(i);
}

void PropertyGrid::reload() {
    // has means an open dataset with a current row; without one, bound rows are shown with a null
    // value.
    const bool has = dataset_ && dataset_->isOpen() && dataset_->currentRow() >= 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!editors_[i]) continue;
        const PropertyRow& row = rows_[i];
        // A bound row counts as being typed only while the dataset is editing; a password row
        // counts whenever a dataset is bound, and in an unbound grid nothing does.
        const bool typing = isBound(row) ? dataset_->isEditing() : dataset_ != nullptr;
        // Skipping the focused editor keeps what the user is typing when a write to another row
        // makes the dataset signal a reload.
        if (editors_[i]->hasFocus() && typing) continue;  // being typed
        QVariant v;
        if (!isBound(row))
            v = unbound_.value(row.field);
        else if (has && dataset_->columnIndex(row.field) >= 0)
            v = dataset_->value(row.field);
        show(row, editors_[i], v);
    }
}

void PropertyGrid::show(const PropertyRow& row, QWidget* editor, const QVariant& value) {
    // Blocked signals and loading_ keep the refill from writing itself back through commit().
    const QSignalBlocker block(editor);
    loading_ = true;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->clear();
        // Item 0, with null data, stands for no value; it stays current when the value is null or
        // matches no item.
        box->addItem(QString(), QVariant());
        if (row.lookup && row.lookup->isOpen()) {
            const int key = row.lookup->columnIndex(row.lookupKey),
                      text = row.lookup->columnIndex(row.lookupText);
            for (int r = 0; r < row.lookup->rowCount(); ++r)
                box->addItem(row.lookup->value(r, text).toString(), row.lookup->value(r, key));
        } else {
            for (auto it = row.displayTexts.cbegin(); it != row.displayTexts.cend(); ++it)
                box->addItem(it.value(), it.key());
        }
        // Items match by text, so a stored integer 5 selects the item keyed "5"; with duplicates
        // the last match wins.
        int at = 0;
        for (int i = 1; i < box->count(); ++i)
            if (!value.isNull() && box->itemData(i).toString() == value.toString()) at = i;
        box->setCurrentIndex(at);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(value.toString());
    } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
        date->setDate(value.toDate());
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        spin->setValue(value.toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        check->setChecked(value.toBool());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A null date gives an invalid QDate, whose text is empty, so a TypedDate line shows its
        // blanks; other values go through displayTexts when the row has them, falling back to the
        // value's own text.
        if (row.editor == PropertyEditor::Money)
            line->setText(formatValue(value, ValueFormat::Money));
        else if (row.editor == PropertyEditor::TypedDate)
            line->setText(value.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        else if (!row.displayTexts.isEmpty())
            line->setText(row.displayTexts.value(value.toString(), value.toString()));
        else
            line->setText(value.toString());
        line->setCursorPosition(0);
    }
    loading_ = false;
}

QVariant PropertyGrid::read(const PropertyRow& row, QWidget* editor) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) return box->currentData();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) return memo->toPlainText();
    if (auto* date = qobject_cast<QDateEdit*>(editor)) return date->date();
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) return spin->value();
    if (auto* check = qobject_cast<QCheckBox*>(editor)) return check->isChecked() ? 1 : 0;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return {};
    // A wholly blank mask is stored as an empty string, literals included in the blanking.
    if (row.editor == PropertyEditor::Mask && isBlankMasked(line)) return QString();
    if (row.editor == PropertyEditor::Money) return typedNumber(line->text(), true).value;
    if (row.editor == PropertyEditor::TypedDate) return typedDate(line->text()).value;
    return oneLine(line->text());
}

// Writes one row's editor to the dataset (or the unbound values); false when refused.
bool PropertyGrid::commit(int index) {
    // Nothing to write counts as success: while show() fills editors, while a refusal box is open,
    // for an index std::find did not find (equal to the size) and for category rows.
    if (loading_ || refusing_ || index < 0 || index >= int(rows_.size()) ||
        !editors_[size_t(index)])
        return true;
    if (!isWritable(size_t(index))) return true;
    const PropertyRow& row = rows_[size_t(index)];
    QWidget* editor = editors_[size_t(index)];
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // With kPhoneMask, "(___)555-12__" is neither blank nor acceptable, since each '9'
        // position needs a digit, and is refused as incomplete; "(___)555-1234" passes, the area
        // code being optional.
        const bool partMasked = row.editor == PropertyEditor::Mask && !isBlankMasked(line) &&
                                !line->hasAcceptableInput();
        const QString refusal = partMasked ? kIncomplete : refusalOf(row.editor, line->text());
        // refusing_ stays set while the modal warning is up, so the focus-out the box causes calls
        // commit again and returns at once instead of warning twice; the focus then goes back with
        // the typed text kept.
        if (!refusal.isEmpty()) {
            // The box takes the focus from the editor: that is not a second leaving of it.
            const QScopedValueRollback guard(refusing_, true);
            noteReportedError();
            warn(window(), refusal);
            editor->setFocus();
            return false;
        }
    }
    const QVariant v = read(row, editor);
    // Unbound values are stored and announced without comparing them to the old one.
    if (!isBound(row)) {
        unbound_[row.field] = v;
        emit valueChanged(row.field, v);
        return true;
    }
    if (!dataset_->isOpen() || dataset_->currentRow() < 0) return true;
    const QVariant stored = dataset_->value(row.field);
    // A spin box cannot be empty: its 0 over no value is no change either.
    const bool emptyAsShown =
        stored.isNull() &&
        (v.toString().isEmpty() || (row.editor == PropertyEditor::Spin && v.toInt() == 0));
    // Leaving an empty field over NULL writes nothing, so a NULL is not turned into an empty
    // string by merely passing through.
    if (stored == v || emptyAsShown) return true;
    // ok is runGuarded's result; the hook runs only after setValue has returned, and suggestions
    // and valueChanged follow only a successful write.
    const bool ok = runGuarded(window(), [&] {
        dataset_->setValue(row.field, v);
        if (written_) written_(row.field);
    });
    if (ok) {
        if (row.suggestions) rememberSuggestion(*row.suggestions, v.toString());
        emit valueChanged(row.field, v);
    }
    return ok;
}

bool PropertyGrid::commitFocused() {
    // The focus may be on a child of an editor rather than on the editor itself, hence
    // isAncestorOf; with no editor focused the result is true.
    QWidget* focus = QApplication::focusWidget();
    for (size_t i = 0; i < editors_.size(); ++i)
        if (editors_[i] && (editors_[i]->hasFocus() || editors_[i]->isAncestorOf(focus)))
            return commit(int(i));
    return true;
}

void PropertyGrid::focusNext(int index) {
    for (size_t i = size_t(index) + 1; i < rows_.size(); ++i) {
        if (editors_[i] && isWritable(i) && rows_[i].focusable) {
            editors_[i]->setFocus();
            scrollToItem(topLevelItem(int(i)));
            return;
        }
    }
}

// Field names match case-insensitively and the first row with the name wins.
int PropertyGrid::indexOf(const QString& field) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QVariant PropertyGrid::value(const QString& field) const {
    const int i = indexOf(field);
    return i < 0 ? QVariant() : read(rows_[size_t(i)], editors_[size_t(i)]);
}

void PropertyGrid::setValue(const QString& field, const QVariant& value) {
    const int i = indexOf(field);
    if (i < 0) return;
    // Kept under the row's own spelling of the field so reload() finds it; for a bound row the
    // next reload shows the dataset's value instead.
    unbound_[rows_[size_t(i)].field] = value;
    show(rows_[size_t(i)], editors_[size_t(i)], value);
}

QString PropertyGrid::shownText(const QString& field) const {
    const int i = indexOf(field);
    if (i < 0) return {};
    QWidget* e = editors_[size_t(i)];
    // The text as shown, unlike value(): a combo's display text rather than its key.
    if (auto* box = qobject_cast<QComboBox*>(e)) return box->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(e)) return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(e)) return memo->toPlainText();
    return read(rows_[size_t(i)], e).toString();
}

QWidget* PropertyGrid::editor(const QString& field) const {
    const int i = indexOf(field);
    return i < 0 ? nullptr : editors_[size_t(i)];
}

void PropertyGrid::focusRow(const QString& field) {
    if (QWidget* e = editor(field)) {
        e->setFocus();
        scrollToItem(topLevelItem(indexOf(field)));
        if (auto* box = qobject_cast<QComboBox*>(e)) box->showPopup();
    }
}

bool PropertyGrid::eventFilter(QObject* watched, QEvent* event) {
    const auto at = std::find(editors_.begin(), editors_.end(), watched);
    if (at == editors_.end()) return QTreeWidget::eventFilter(watched, event);
    const int index = int(at - editors_.begin());
    // Every focus-out tries to write; a refused write has already put the focus back.
    if (event->type() == QEvent::FocusOut) commit(index);
    // The list may have changed since the line was built (reloaded from its file, a value
    // written elsewhere).
    if (event->type() == QEvent::FocusIn && rows_[size_t(index)].suggestions)
        if (auto* line = qobject_cast<QLineEdit*>(*at); line && line->completer())
            if (auto* model = qobject_cast<QStringListModel*>(line->completer()->model()))
                model->setStringList(*rows_[size_t(index)].suggestions);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool memo = qobject_cast<QPlainTextEdit*>(*at) != nullptr;
        // Enter is consumed even when the write is refused, so it never reaches the editor itself;
        // a memo keeps it for new lines.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !memo) {
            if (commit(index)) focusNext(index);
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

}  // namespace ortelan::ui
