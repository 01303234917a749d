/*
 * Describes grid columns and turns their values into what a cell shows. `cellText` picks the shown
 * text in a fixed order: icons only, then lookup texts, then the value map with its fallback, then
 * the column's format. `LookupTexts` caches a lookup dataset's key→text pairs and rebuilds them
 * lazily after any row signal marks them stale. `parseNumber`, `typedNumber` and `oneLine` turn
 * typed text into stored values. The static factories start from `text` and override only what
 * each kind of column needs.
 */
#include "GridColumn.h"

#include <cmath>

#include "db/Money.h"

namespace ortelan::ui {

QString cellText(const GridColumn& column, const QVariant& value) {
    // A column with icons but no value map shows no text at all; the icon is painted instead.
    if (!column.iconMap.isEmpty() && column.valueMap.isEmpty()) return {};  // icons alone
    // A lookup wins over any value map, so a lookup column never falls through to `formatValue`.
    if (column.lookupTexts) return column.lookupTexts->text(value);
    if (!column.valueMap.isEmpty()) {
        // The map is keyed by the value's string form, so an int 2 and the string "2" find the
        // same entry.
        const auto mapped = column.valueMap.constFind(value.toString());
        if (mapped != column.valueMap.constEnd()) return *mapped;
        // Only a null `otherText` counts as unset; an empty but non-null string blanks every
        // unmapped value.
        if (!column.otherText.isNull()) return column.otherText;
    }
    return formatValue(value, column.format);
}

LookupTexts::LookupTexts(db::Dataset* rows, QString key, QString text)
    : rows_(rows), key_(std::move(key)), text_(std::move(text)) {
    // The lambda holds its own share of the flag, so the flag stays alive as long as any
    // connection does.
    auto markStale = [stale = stale_] { *stale = true; };
    // These connections have no context object, so the destructor must disconnect them by hand.
    connections_ << QObject::connect(rows, &db::Dataset::reread, markStale)
                 << QObject::connect(rows, &db::Dataset::reset, markStale)
                 << QObject::connect(rows, &db::Dataset::rowsInserted, markStale)
                 << QObject::connect(rows, &db::Dataset::rowsRemoved, markStale)
                 << QObject::connect(rows, &db::Dataset::rowsChanged, markStale);
}

LookupTexts::~LookupTexts() {
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

QString LookupTexts::text(const QVariant& key) const {
    // A null key returns empty without rebuilding the cache.
    if (key.isNull()) return {};
    // The cache is rebuilt on the first lookup after a change, not on each signal, so a burst of
    // signals costs one pass over the rows.
    if (*stale_) {
        texts_.clear();
        // A closed dataset or a missing key or text column leaves the cache empty but no longer
        // stale, so every text stays empty until the next signal.
        if (rows_->isOpen()) {
            const int k = rows_->columnIndex(key_), t = rows_->columnIndex(text_);
            for (int r = 0; k >= 0 && t >= 0 && r < rows_->rowCount(); ++r)
                texts_.insert(rows_->value(r, k).toString(), rows_->value(r, t).toString());
        }
        *stale_ = false;
    }
    // When two rows share a key, the later row's text has replaced the earlier one in the insert
    // loop.
    return texts_.value(key.toString());
}

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    // Reading goes through the `turkish()` locale, so the comma is the decimal mark.
    const double v = turkish().toDouble(t, &ok);
    // Rejects infinities and NaN as well as text that does not parse.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

TypedNumber typedNumber(const QString& text, bool money) {
    // Both messages are built once, on the first call.
    static const QString bad = QStringLiteral("Geçersiz sayı girişi, değeri kontrol ediniz !");
    static const QString tooLarge =
        QStringLiteral("Girilen değer çok büyük, en fazla %1 olabilir !")
            .arg(db::Money::fromCents(db::Money::kMaxCents).toString());
    // Blank text is an empty value with no error, not a refusal.
    if (text.trimmed().isEmpty()) return {};
    const std::optional<double> number = parseNumber(text);
    if (!number) return {{}, bad};
    const db::Money cents = db::Money::fromDouble(*number);
    // The cent limit applies to plain numbers as well as money.
    if (!cents.isWithinLimit()) return {{}, tooLarge};
    // Money stores the value rounded to cents; a plain number keeps every decimal it was typed
    // with.
    return {money ? cents.toDouble() : *number, {}};
}

QString oneLine(QString text) {
    // A Windows line break becomes one blank, not two: "a\r\nb" gives "a b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

bool GridColumn::isMeasured() const {
    // Row number columns, numeric formats, footers and sampled columns are all sized from their
    // content.
    return kind == Kind::RowNumber || format == ValueFormat::Money ||
           format == ValueFormat::Amount || format == ValueFormat::Quantity ||
           footer != Footer::None || !widestSample.isEmpty();
}

GridColumn GridColumn::values(const QString& caption, const QString& field, int width,
                              const std::vector<std::pair<QString, QString>>& values, Band band) {
    GridColumn c = text(caption, field, width, band);
    c.editor = EditorKind::ValueList;
    for (const auto& [stored, shown] : values) {
        c.valueMap.insert(stored, shown);
        // `valueOrder` keeps the given order; the hash alone would lose it.
        c.valueOrder << stored;
    }
    return c;
}

GridColumn GridColumn::lookupOf(const QString& caption, const QString& field, int width,
                                db::Dataset* rows, const QString& key, const QString& text,
                                Band band) {
    GridColumn c = GridColumn::text(caption, field, width, band);
    c.editor = EditorKind::Lookup;
    c.lookup = rows;
    c.lookupKey = key;
    c.lookupText = text;
    // The cache sits behind a shared pointer, since `LookupTexts` cannot be copied; every copy of
    // the column shares one cache.
    c.lookupTexts = std::make_shared<LookupTexts>(rows, key, text);
    return c;
}

GridColumn GridColumn::text(const QString& caption, const QString& field, int width, Band band) {
    GridColumn c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.band = band;
    return c;
}

GridColumn GridColumn::money(const QString& caption, const QString& field, int width, Band band) {
    GridColumn c = text(caption, field, width, band);
    c.format = ValueFormat::Money;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.editor = EditorKind::Money;
    return c;
}

GridColumn GridColumn::date(const QString& caption, const QString& field, int width, Band band) {
    GridColumn c = text(caption, field, width, band);
    c.editor = EditorKind::Date;
    c.widestSample = QStringLiteral("00.00.0000");
    return c;
}

GridColumn GridColumn::dateTime(const QString& caption, const QString& field, int width,
                                Band band) {
    GridColumn c = text(caption, field, width, band);
    c.editor = EditorKind::DateTime;
    c.widestSample = QStringLiteral("00.00.0000 00:00");
    return c;
}

GridColumn GridColumn::quantity(const QString& caption, const QString& field, int width,
                                Band band) {
    GridColumn c = text(caption, field, width, band);
    c.editor = EditorKind::Number;
    c.format = ValueFormat::Quantity;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

GridColumn GridColumn::rowNumber(int width, Band band) {
    // A caption of two blanks keeps the header cell non-empty; `indicator` clears it.
    GridColumn c = text(QStringLiteral("  "), {}, width, band);
    c.kind = Kind::RowNumber;
    c.alignment = Qt::AlignCenter;
    // Row numbers are not data, so they take no filter and are not saved in the layout.
    c.filterable = false;
    c.remembered = false;
    return c;
}

GridColumn GridColumn::indicator(int width, Band band) {
    GridColumn c = rowNumber(width, band);
    // Built from `rowNumber` so it keeps the centring and the unfiltered, unremembered settings.
    c.caption.clear();
    c.kind = Kind::Indicator;
    return c;
}

GridColumn GridColumn::fixedIcon(const QIcon& icon, int width, Band band) {
    // No caption and no field: the column shows only `icon` on every row.
    GridColumn c = text({}, {}, width, band);
    c.kind = Kind::FixedIcon;
    c.icon = icon;
    c.filterable = false;
    c.remembered = false;
    return c;
}

GridColumn GridColumn::icons(const QString& caption, const QString& field, int width,
                             QHash<QString, QIcon> icons, Band band) {
    GridColumn c = text(caption, field, width, band);
    c.iconMap = std::move(icons);
    c.alignment = Qt::AlignCenter;
    // Icons have no text to filter by.
    c.filterable = false;
    return c;
}

}  // namespace ortelan::ui
