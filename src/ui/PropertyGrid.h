#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

#include "db/Dataset.h"

namespace ortelan::ui {

// TypedDate: a date typed through the mask 99.99.9999, where an empty mask is no date (a
// Date editor always holds one). A Password line shows what is typed masked and is never
// bound: it starts empty, its value is what was typed, and the screen decides what to store.
enum class PropertyEditor {
    Text,
    Mask,
    Lookup,
    Memo,
    Money,
    Date,
    TypedDate,
    Spin,
    Check,
    ValueList,
    Password
};

// One row of a vertical property list.
struct PropertyRow {
    QString caption;
    QString field;  // empty for a category row
    PropertyEditor editor = PropertyEditor::Text;
    QString mask;  // Mask: a QLineEdit input mask
    bool readOnly = false;
    bool focusable = true;
    QHash<QString, QString> displayTexts;  // stored value → text (read-only rows, value lists)
    QColor textColour;                     // of a line's text; invalid: the palette's
    Qt::Alignment alignment;               // of a line's text; none: the editor's own
    // Lookup: rows of another dataset, stored by `lookupKey`, shown by `lookupText`.
    db::Dataset* lookup = nullptr;
    QString lookupKey, lookupText;
    // A text line with suggestions offers these while typing and adds what is written (the
    // screen owns the list); `pick` is the button at its end.
    std::shared_ptr<QStringList> suggestions;
    std::function<void()> pick;

    static PropertyRow category(const QString& caption) { return text(caption, {}); }
    static PropertyRow text(const QString& caption, const QString& field) {
        PropertyRow row;
        row.caption = caption;
        row.field = field;
        return row;
    }
    bool isCategory() const { return field.isEmpty(); }
};

// A phone number mask: an optional area code in parentheses, then 3 + 4 digits; the
// literals are kept with the value and a wholly blank entry means no number.
inline const QString kPhoneMask = QStringLiteral("(000)999-9999;_");

// A vertical list of captions and editors bound to the current row of one dataset, or
// holding values of its own when no dataset is given. Editors are always shown; Enter
// moves to the next focusable row. A changed value is written to the dataset (the
// `written` hook runs after it); an error is reported and the typed text stays.
class PropertyGrid : public QTreeWidget {
    Q_OBJECT
  public:
    explicit PropertyGrid(std::vector<PropertyRow> rows, QWidget* parent = nullptr);

    void bind(db::Dataset* dataset);
    void setWrittenHook(std::function<void(const QString& field)> hook) {
        written_ = std::move(hook);
    }
    // Read-only until its screen allows editing; rows marked readOnly stay so.
    void setEditable(bool on);
    // The caption column is never narrower than its widest caption in the grid's font.
    void setCaptionWidth(int pixels);
    // Captions and the widest value each row can show (a phone number, the largest amount)
    // side by side: how wide the grid must be so that nothing is cut off.
    int neededWidth() const;
    // Every row this high, editors included: for a block of rows that must fit a band.
    void setRowHeight(int pixels);

    // The value shown in a row (stored form), and for unbound lists setting it.
    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& value);
    QString shownText(const QString& field) const;
    QWidget* editor(const QString& field) const;
    void focusRow(const QString& field);
    // Writes the editor that has focus, as leaving it would. False when it was refused
    // (the message is shown, the typed text and the focus stay).
    bool commitFocused();
    void reload();

  signals:
    void valueChanged(const QString& field, const QVariant& value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* createEditor(const PropertyRow& row);
    void applyAccess(size_t index);
    bool isWritable(size_t index) const {
        return editable_ && !rows_[index].readOnly && !rows_[index].isCategory();
    }
    bool isBound(const PropertyRow& row) const {
        return dataset_ && row.editor != PropertyEditor::Password;
    }
    void show(const PropertyRow& row, QWidget* editor, const QVariant& value);
    QVariant read(const PropertyRow& row, QWidget* editor) const;
    bool commit(int index);
    void focusNext(int index);
    void fitCaptions();
    int indexOf(const QString& field) const;

    std::vector<PropertyRow> rows_;
    std::vector<QWidget*> editors_;
    QPointer<db::Dataset> dataset_;
    QHash<QString, QVariant> unbound_;
    std::function<void(const QString&)> written_;
    bool loading_ = false;
    bool editable_ = false;
    bool refusing_ = false;
    int captionWidth_ = 120;
};

}  // namespace ortelan::ui
