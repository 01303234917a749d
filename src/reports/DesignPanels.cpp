/*
 * Builds two designer panels. PropertyPanel is a two-column table with one row per PanelRow.
 * makeEditor gives each row an editor widget by its kind, and setEditorValue shows the row's value
 * with signals blocked. A finished edit reaches commit, which reads the editor back through
 * editorValue and passes a changed, acceptable value to the row's write function. DataTree lists
 * dataset columns, variables and functions as items holding the bracketed text each inserts;
 * activation emits that text through insertRequested, and a drag carries it as plain text.
 */
#include "DesignPanels.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolButton>

#include "RichTextDialog.h"
#include "db/RowSource.h"
#include "ui/MessageService.h"

namespace ortelan::reports {

namespace {

// A line with a "…" button beside it that opens a dialog for the value.
class LineWithButton : public QWidget {
  public:
    // The button takes no focus, so clicking it leaves the line focused. The line is the focus
    // proxy, so giving this widget focus puts it in the line.
    explicit LineWithButton(QWidget* parent)
        : QWidget(parent), line_(new QLineEdit(this)), button_(new QToolButton(this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        button_->setText(QStringLiteral("…"));
        button_->setFocusPolicy(Qt::NoFocus);
        row->addWidget(line_, 1);
        row->addWidget(button_);
        setFocusProxy(line_);
    }
    QLineEdit* line() const { return line_; }

  protected:
    QLineEdit* line_;
    QToolButton* button_;
};

// The colour editor: its name typed, or picked from the colour dialog.
class ColorEditor : public LineWithButton {
  public:
    explicit ColorEditor(QWidget* parent) : LineWithButton(parent) {
        line_->setPlaceholderText(QStringLiteral("yok"));
        // A cancelled dialog returns an invalid colour and changes nothing.
        connect(button_, &QToolButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(QColor(line_->text()), this);
            if (!chosen.isValid()) return;
            line_->setText(chosen.name());
            // setText does not emit editingFinished, so it is emitted here to reach the commit the
            // panel connects to the line.
            emit line_->editingFinished();
        });
    }
};

// The rich text editor: the text shown plain, its markup edited in the rich text dialog
// (the button, or Enter on the line).
class RichTextEditor : public LineWithButton {
  public:
    // `font` is called each time the dialog opens, so the dialog starts from the font the rows
    // show at that moment. `edited` runs only after the dialog is accepted.
    RichTextEditor(std::function<QFont()> font, std::function<void()> edited, QWidget* parent)
        : LineWithButton(parent), font_(std::move(font)) {
        // The value is the markup kept in markup_, and the line only shows it as plain text, so it
        // cannot be typed into.
        line_->setReadOnly(true);
        const auto edit = [this, edited] {
            RichTextDialog dialog(markup_, font_(), this);
            if (dialog.exec() != QDialog::Accepted) return;
            setMarkup(dialog.markup());
            edited();
        };
        connect(button_, &QToolButton::clicked, this, edit);
        connect(line_, &QLineEdit::returnPressed, this, edit);
    }
    const QString& markup() const { return markup_; }
    void setMarkup(const QString& markup) {
        markup_ = markup;
        QTextDocument plain;
        plain.setHtml(markup);
        // simplified turns line breaks and runs of blanks into single spaces, so the text fits one
        // line.
        line_->setText(plain.toPlainText().simplified());
        line_->setCursorPosition(0);
    }

  private:
    std::function<QFont()> font_;
    QString markup_;
};

}  // namespace

// ---------------------------------------------------------------------- PropertyPanel

PropertyPanel::PropertyPanel(QWidget* parent) : QTableWidget(parent) {
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Özellik"), QStringLiteral("Değer")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
}

// When the rows have the same captions and kinds in the same order, the editors are kept and only
// their values are shown again, so an editor keeps its focus and state. Otherwise every row is
// rebuilt. This also keeps each editor's captured row index matching its row.
void PropertyPanel::setRows(std::vector<PanelRow> rows) {
    const bool same = rows.size() == rows_.size() &&
                      std::equal(rows.begin(), rows.end(), rows_.begin(),
                                 [](const PanelRow& a, const PanelRow& b) {
                                     return a.caption == b.caption && a.kind == b.kind;
                                 });
    rows_ = std::move(rows);
    if (same) {
        for (int r = 0; r < int(rows_.size()); ++r) showValue(r);
        return;
    }
    setRowCount(0);  // the old editors go once their own signals are done
    editors_.clear();
    setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        auto* caption = new QTableWidgetItem(rows_[size_t(r)].caption);
        caption->setFlags(Qt::ItemIsEnabled);
        setItem(r, 0, caption);
        editors_.push_back(makeEditor(r));
        setCellWidget(r, 1, editors_.back());
        showValue(r);
        // Memo rows are made taller so several lines of text show.
        if (rows_[size_t(r)].kind == PropertyKind::Memo) setRowHeight(r, 64);
    }
}

QStringList PropertyPanel::captions() const {
    QStringList list;
    for (const PanelRow& row : rows_) list << row.caption;
    return list;
}

int PropertyPanel::rowOf(const QString& caption) const {
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[size_t(r)].caption == caption) return r;
    return -1;
}

QWidget* PropertyPanel::editor(const QString& caption) const {
    const int r = rowOf(caption);
    return r < 0 ? nullptr : editors_[size_t(r)];
}

QVariant PropertyPanel::value(const QString& caption) const {
    const int r = rowOf(caption);
    return r < 0 ? QVariant() : rows_[size_t(r)].value;
}

// Each editor's signal commits its own row by the index `r` captured here. That index stays right
// because setRows rebuilds the editors whenever the rows' layout changes.
QWidget* PropertyPanel::makeEditor(int r) {
    const PanelRow& row = rows_[size_t(r)];
    switch (row.kind) {
        case PropertyKind::Number: {
            auto* spin = new QDoubleSpinBox(this);
            spin->setDecimals(row.decimals);
            spin->setRange(-10000, 10000);
            // Without keyboard tracking, valueChanged fires when a value is entered or the box
            // loses focus, not at each keystroke.
            spin->setKeyboardTracking(false);
            if (!row.unit.isEmpty()) spin->setSuffix(u' ' + row.unit);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, r] { commit(r); });
            return spin;
        }
        case PropertyKind::Bool: {
            auto* box = new QCheckBox(this);
            connect(box, &QCheckBox::toggled, this, [this, r] { commit(r); });
            return box;
        }
        case PropertyKind::Choice: {
            auto* combo = new QComboBox(this);
            combo->addItems(row.choices);
            // activated fires only for the user's choice, not when setCurrentIndex shows a value.
            connect(combo, &QComboBox::activated, this, [this, r] { commit(r); });
            return combo;
        }
        case PropertyKind::FontFamily: {
            auto* fonts = new QFontComboBox(this);
            connect(fonts, &QFontComboBox::currentFontChanged, this, [this, r] { commit(r); });
            return fonts;
        }
        case PropertyKind::Memo: {
            auto* memo = new QPlainTextEdit(this);
            memo->setTabChangesFocus(true);
            memo->installEventFilter(this);  // written when left
            return memo;
        }
        case PropertyKind::RichText:
            return new RichTextEditor([this] { return rowsFont(); }, [this, r] { commit(r); },
                                      this);
        case PropertyKind::Color: {
            auto* color = new ColorEditor(this);
            connect(color->line(), &QLineEdit::editingFinished, this, [this, r] { commit(r); });
            return color;
        }
        case PropertyKind::Text:
            break;
    }
    auto* line = new QLineEdit(this);
    connect(line, &QLineEdit::editingFinished, this, [this, r] { commit(r); });
    return line;
}

void PropertyPanel::showValue(int r) { setEditorValue(r, rows_[size_t(r)].value); }

void PropertyPanel::setEditorValue(int r, const QVariant& v) {
    QWidget* w = editors_[size_t(r)];
    // Signals are blocked so that showing a value does not commit it back through the editor's own
    // signal.
    const QSignalBlocker quiet(w);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        spin->setValue(v.toDouble());
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(v.toBool());
    } else if (auto* fonts = qobject_cast<QFontComboBox*>(w)) {
        fonts->setCurrentFont(QFont(v.toString()));
        fonts->setEditText(v.toString());  // the family written, even one not installed
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A value that is not among the choices gives index -1, which leaves the combo empty.
        combo->setCurrentIndex(combo->findText(v.toString()));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        // Setting the text only when it differs keeps the cursor of a memo being typed in.
        if (memo->toPlainText() != v.toString()) memo->setPlainText(v.toString());
    } else if (auto* rich = dynamic_cast<RichTextEditor*>(w)) {
        rich->setMarkup(v.toString());
    } else if (auto* color = dynamic_cast<ColorEditor*>(w)) {
        // Blocking the ColorEditor does not block its inner line, so the line is blocked too.
        const QSignalBlocker quietLine(color->line());
        color->line()->setText(v.toString());
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(v.toString());
    }
}

QVariant PropertyPanel::editorValue(int r) const {
    QWidget* w = editors_[size_t(r)];
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) return spin->value();
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked();
    // currentText is the edit text, so a family that is not installed is returned as written.
    if (auto* fonts = qobject_cast<QFontComboBox*>(w)) return fonts->currentText();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    if (auto* color = dynamic_cast<ColorEditor*>(w)) return color->line()->text();
    if (auto* rich = dynamic_cast<RichTextEditor*>(w)) return rich->markup();
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    return {};
}

// A colour that is not one is refused: the value is shown again, then the refusal said
// (in that order, so the editor losing its focus to the message has nothing left to say).
bool PropertyPanel::commit(int r) {
    const PanelRow& row = rows_[size_t(r)];
    const QVariant v = editorValue(r);
    // An unchanged value writes nothing and counts as accepted.
    if (v == row.value) return true;
    // An empty colour passes. Any other text must be a colour name QColor accepts.
    if (row.kind == PropertyKind::Color && !v.toString().trimmed().isEmpty() &&
        !QColor::isValidColorName(v.toString().trimmed())) {
        showValue(r);
        ui::warn(this, QStringLiteral("\"%1\" bir renk değil: #RRGGBB biçiminde ya da adıyla "
                                      "(red, navy, ...) yazınız.")
                           .arg(v.toString()));
        return false;
    }
    const auto write = row.write;  // the rows may be replaced while it writes
    write(v);
    return true;
}

// The font the rows shown give, as a rich text starts from it.
QFont PropertyPanel::rowsFont() const {
    // The rows captioned "Yazı Tipi" and "Yazı Boyutu" give the family and the size. A missing
    // size row reads as 0 and leaves the size unset.
    QFont font(value(QStringLiteral("Yazı Tipi")).toString());
    const double size = value(QStringLiteral("Yazı Boyutu")).toDouble();
    if (size > 0) font.setPointSizeF(size);
    return font;
}

// Puts a value into a row's editor as if it were typed, then commits it through the same checks.
// An unknown caption does nothing.
void PropertyPanel::enter(const QString& caption, const QVariant& value) {
    const int r = rowOf(caption);
    if (r < 0) return;
    setEditorValue(r, value);
    commit(r);
}

bool PropertyPanel::commitFocused() {
    QWidget* focus = QApplication::focusWidget();
    // The focus widget may be a child of an editor, such as a spin box's inner line, hence
    // isAncestorOf. The result is commit's, or true when no editor has focus.
    for (int r = 0; r < int(editors_.size()); ++r)
        if (focus && (editors_[size_t(r)] == focus || editors_[size_t(r)]->isAncestorOf(focus)))
            return commit(r);
    return true;
}

bool PropertyPanel::eventFilter(QObject* watched, QEvent* event) {
    // The memo editors install this filter, and losing focus on one commits its row. The event is
    // then handled as usual.
    if (event->type() == QEvent::FocusOut)
        for (int r = 0; r < int(editors_.size()); ++r)
            if (editors_[size_t(r)] == watched) commit(r);
    return QTableWidget::eventFilter(watched, event);
}

// --------------------------------------------------------------------------- DataTree

namespace {

struct Named {
    const char* name;
    const char* about;
};

const Named kReportVariables[] = {
    {"Page", "Sayfa numarası"},        {"Pages", "Sayfa sayısı"},
    {"Line", "Satırın bantta sırası"}, {"Date", "Bugünün tarihi"},
    {"Time", "Şimdiki saat"},          {"IsLastPage", "Son sayfada doğru (sayfa altlığında)"},
};

const Named kFunctions[] = {
    {"SUM", "Toplam: SUM(ifade)"},
    {"COUNT", "Satır sayısı: COUNT()"},
    {"AVG", "Ortalama: AVG(ifade)"},
    {"MIN", "En küçük: MIN(ifade)"},
    {"MAX", "En büyük: MAX(ifade)"},
    {"RUNNING_SUM", "Yürüyen toplam: RUNNING_SUM(ifade)"},
    {"IIF", "Koşula göre: IIF(koşul, doğruysa, yanlışsa)"},
    {"FormatFloat", "Sayı biçimi: FormatFloat('#,##0.00', sayı)"},
    {"FormatDateTime", "Tarih biçimi: FormatDateTime('dd.MM.yyyy', tarih)"},
    {"AmountInWords", "Tutar yazıyla: AmountInWords(tutar)"},
    {"UpperCase", "Büyük harf: UpperCase(metin)"},
    {"LowerCase", "Küçük harf: LowerCase(metin)"},
    {"Trim", "Baştaki ve sondaki boşluklar atılır: Trim(metin)"},
    {"Round", "Yuvarlama: Round(sayı, basamak)"},
};

// Makes a draggable item that carries in kInsertRole the text it inserts. The tooltip is `about`,
// or that text when `about` is empty.
QTreeWidgetItem* leaf(QTreeWidgetItem* parent, const QString& caption, const QString& insert,
                      const QString& about = {}) {
    auto* item = new QTreeWidgetItem(parent, {caption});
    item->setData(0, DataTree::kInsertRole, insert);
    item->setToolTip(0, about.isEmpty() ? insert : about);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

// Headings are enabled but neither selectable nor draggable, and they carry no insert text.
QTreeWidgetItem* branch(QTreeWidget* tree, const QString& caption) {
    auto* item = new QTreeWidgetItem(tree, {caption});
    item->setFlags(Qt::ItemIsEnabled);
    item->setExpanded(true);
    return item;
}

}  // namespace

DataTree::DataTree(const DesignerData& data, QWidget* parent) : QTreeWidget(parent) {
    setHeaderLabel(QStringLiteral("Veri"));
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    QTreeWidgetItem* datasets = branch(this, QStringLiteral("Veri Kümeleri"));
    for (const DesignerData::Dataset& d : data.datasets) {
        auto* set = new QTreeWidgetItem(datasets, {d.name});
        set->setFlags(Qt::ItemIsEnabled);
        // A dataset with no source gets a disabled placeholder child instead of columns.
        if (!d.source) {
            auto* none = new QTreeWidgetItem(set, {QStringLiteral("(bağlı veri yok)")});
            none->setFlags(Qt::NoItemFlags);
            continue;
        }
        set->setToolTip(0, d.source->sourceName());
        set->setExpanded(d.source->columnCount() > 0);
        for (int c = 0; c < d.source->columnCount(); ++c) {
            const QString column = d.source->columnName(c);
            // Example: column "Total" of dataset "Sales" inserts [Sales."Total"].
            leaf(set, column, QStringLiteral("[%1.\"%2\"]").arg(d.name, column));
        }
    }
    QTreeWidgetItem* variables = branch(this, QStringLiteral("Değişkenler"));
    for (const Named& v : kReportVariables)
        leaf(variables, QString::fromLatin1(v.name),
             QStringLiteral("[%1]").arg(QString::fromLatin1(v.name)), QString::fromUtf8(v.about));
    for (const QString& v : data.variables)
        leaf(variables, v, QStringLiteral("[%1]").arg(v), QStringLiteral("Programın değişkeni"));
    QTreeWidgetItem* functions = branch(this, QStringLiteral("Fonksiyonlar"));
    for (const Named& f : kFunctions)
        leaf(functions, QString::fromLatin1(f.name),
             QStringLiteral("[%1()]").arg(QString::fromLatin1(f.name)), QString::fromUtf8(f.about));
    // Activating an item with insert text asks for that text to be inserted. Headings and dataset
    // items carry none, so activating them does nothing.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString text = item->data(0, kInsertRole).toString();
        if (!text.isEmpty()) emit insertRequested(text);
    });
}

// Drags offer only plain text.
QStringList DataTree::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    QStringList texts;
    for (const QTreeWidgetItem* item : items) {
        const QString text = item->data(0, kInsertRole).toString();
        if (!text.isEmpty()) texts << text;
    }
    // Several items drag as their texts joined by single spaces. When none of them carries text,
    // null is returned and no drag starts.
    if (texts.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setText(texts.join(u' '));
    return mime;
}

}  // namespace ortelan::reports
