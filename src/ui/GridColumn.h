#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "ValueFormat.h"
#include "db/Dataset.h"

namespace ortelan::ui {

enum class Band { Left, Middle, Right };

enum class Footer { None, Sum, Count, Custom };

// DateTime: to the whole minute, with a calendar that clears, gives now or today. Spin: a
// whole number not below 0, empty while it has none.
enum class EditorKind { Text, Date, DateTime, Money, Number, Spin, ValueList, Lookup, Memo };

// The shown texts of a lookup dataset by key, gathered again after its rows change, so a
// grid of many rows finds each cell's text at once.
class LookupTexts {
  public:
    LookupTexts(db::Dataset* rows, QString key, QString text);
    ~LookupTexts();
    LookupTexts(const LookupTexts&) = delete;
    LookupTexts& operator=(const LookupTexts&) = delete;
    QString text(const QVariant& key) const;

  private:
    db::Dataset* rows_;
    QString key_, text_;
    mutable QHash<QString, QString> texts_;
    std::shared_ptr<bool> stale_ = std::make_shared<bool>(true);
    QList<QMetaObject::Connection> connections_;
};

// Everything a screen says about one column, once: the grid, its footer, its exports and
// later the printouts read the same description.
struct GridColumn {
    enum class Kind { Field, RowNumber, FixedIcon, Indicator };

    QString caption;
    QString field;  // empty for the row number and fixed icon columns
    int width = 80;
    Band band = Band::Middle;
    Kind kind = Kind::Field;
    ValueFormat format = ValueFormat::Plain;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool filterable = true;
    bool remembered = true;       // its visibility is kept in the screen's layout file
    bool sortRemembered = false;  // so is its place in the sort and its direction
    // The screen names the columns the user may type in; every other column only shows,
    // whatever statements its dataset has.
    bool editable = false;
    QColor textColour;  // fixed colour of the column's text; invalid: the palette's
    // Per-row colour (a row rule), asked instead of textColour.
    std::function<QColor(const db::Dataset& rows, int row)> rowColour;
    QHash<QString, QString> valueMap;  // stored value → text shown
    QStringList valueOrder;            // the order a value list offers them in
    QString otherText;                 // shown for a value outside the map, when set
    QHash<QString, QIcon> iconMap;     // stored value → icon shown instead of text
    QIcon icon;                        // the icon of a FixedIcon column
    EditorKind editor = EditorKind::Text;
    // Lookup: rows of another dataset, stored by lookupKey and shown by lookupText; its
    // list also shows lookupDetail beside the text.
    db::Dataset* lookup = nullptr;
    QString lookupKey, lookupText, lookupDetail;
    int lookupListWidth = 0;
    std::shared_ptr<LookupTexts> lookupTexts;
    QString lookupHeader;  // the title over the drop-down list; none: the list has no header
    // The key that empties the cell, whether its editor is open or not (a lookup's Ctrl+D).
    QKeySequence clearKey;
    // A text column with suggestions offers these while typing and adds what is typed
    // (the screen owns the list, loads and saves it). `pick` is the button in the cell: the
    // suggestion list's editor, a lookup's list of definitions.
    std::shared_ptr<QStringList> suggestions;
    int suggestionRows = 7;
    std::function<void()> pick;
    Footer footer = Footer::None;
    ValueFormat footerFormat = ValueFormat::Amount;
    // Text as wide as the widest value of a column of fixed shape (a phone number); the
    // column is never narrower than it measures. Numbers and counts are measured from
    // their values instead.
    QString widestSample;

    static GridColumn text(const QString& caption, const QString& field, int width,
                           Band band = Band::Middle);
    static GridColumn money(const QString& caption, const QString& field, int width,
                            Band band = Band::Middle);
    static GridColumn date(const QString& caption, const QString& field, int width,
                           Band band = Band::Middle);
    static GridColumn dateTime(const QString& caption, const QString& field, int width,
                               Band band = Band::Middle);
    // Four decimals, grouped, on the right.
    static GridColumn quantity(const QString& caption, const QString& field, int width,
                               Band band = Band::Middle);
    static GridColumn rowNumber(int width, Band band = Band::Left);
    // The narrow gutter that marks the current row with an arrow.
    static GridColumn indicator(int width = 14, Band band = Band::Left);
    static GridColumn fixedIcon(const QIcon& icon, int width, Band band = Band::Left);
    // A value list: stored value and the text shown, in the order the list offers them.
    static GridColumn values(const QString& caption, const QString& field, int width,
                             const std::vector<std::pair<QString, QString>>& values,
                             Band band = Band::Middle);
    static GridColumn lookupOf(const QString& caption, const QString& field, int width,
                               db::Dataset* rows, const QString& key, const QString& text,
                               Band band = Band::Middle);
    static GridColumn icons(const QString& caption, const QString& field, int width,
                            QHash<QString, QIcon> icons, Band band = Band::Middle);

    GridColumn& hidden() {
        visible = false;
        return *this;
    }
    GridColumn& coloured(const QColor& c) {
        textColour = c;
        return *this;
    }
    GridColumn& summed(ValueFormat f = ValueFormat::Amount) {
        footer = Footer::Sum;
        footerFormat = f;
        return *this;
    }
    GridColumn& counted() {
        footer = Footer::Count;
        footerFormat = ValueFormat::Count;
        return *this;
    }
    GridColumn& custom() {
        footer = Footer::Custom;
        return *this;
    }
    GridColumn& fitting(const QString& sample) {
        widestSample = sample;
        return *this;
    }
    // Money, numbers, counts, row numbers and sampled columns are as wide as their
    // largest value, caption and footer need, never cut off.
    bool isMeasured() const;
};

// The widest phone number, as the phone columns store it.
inline const QString kPhoneSample = QStringLiteral("(000)000-0000");

// The text of a cell as the grid shows it (value map, then format).
QString cellText(const GridColumn& column, const QVariant& value);
// A number as typed in Turkish: the comma marks decimals, dots group thousands
// ("1.234,50"). Every field reads numbers by this one rule, so "1.5" is refused rather
// than read as 1,5 here and 15 or 1.500 elsewhere; nothing for text that is not a
// finite number.
std::optional<double> parseNumber(const QString& text);

// What a money or number field makes of the typed text: the value to store (empty for
// empty text; money already rounded to cents), or the message refusing the text: not a
// number, or larger than db::Money allows.
struct TypedNumber {
    QVariant value;
    QString error;
};
TypedNumber typedNumber(const QString& text, bool money);

// What a one-line field stores of the typed (or pasted) text: tabs and line breaks become
// blanks, since the line cannot show them and the printouts would break on them.
QString oneLine(QString text);

}  // namespace ortelan::ui
