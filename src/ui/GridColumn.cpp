#include "GridColumn.h"

#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace ortelan::ui {

namespace {

const QLocale& turkish() {
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString plain(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QTime: return value.toTime().toString(QStringLiteral("HH:mm"));
        case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        case QMetaType::Double: return turkish().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        default: return value.toString();
    }
}

}  // namespace

QString formatValue(const QVariant& value, ValueFormat format) {
    if (value.isNull() || !value.isValid()) return {};
    switch (format) {
        case ValueFormat::Plain: return plain(value);
        case ValueFormat::Money: return turkish().toString(db::fromCents(db::toCents(value)), 'f', 2) + u' ';
        case ValueFormat::Amount: return turkish().toString(db::fromCents(db::toCents(value)), 'f', 2);
        case ValueFormat::Quantity: return turkish().toString(value.toDouble(), 'f', 4);
        case ValueFormat::Count: return u' ' + turkish().toString(value.toLongLong());
    }
    return {};
}

QString cellText(const GridColumn& column, const QVariant& value) {
    if (!column.iconMap.isEmpty()) return {};
    if (!column.valueMap.isEmpty()) {
        const auto mapped = column.valueMap.constFind(value.toString());
        if (mapped != column.valueMap.constEnd()) return *mapped;
    }
    return formatValue(value, column.format);
}

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double v = turkish().toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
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

GridColumn GridColumn::rowNumber(int width, Band band) {
    GridColumn c = text(QStringLiteral("  "), {}, width, band);
    c.kind = Kind::RowNumber;
    c.alignment = Qt::AlignCenter;
    c.filterable = false;
    c.remembered = false;
    return c;
}

GridColumn GridColumn::indicator(int width, Band band) {
    GridColumn c = rowNumber(width, band);
    c.caption.clear();
    c.kind = Kind::Indicator;
    return c;
}

GridColumn GridColumn::fixedIcon(const QIcon& icon, int width, Band band) {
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
    c.filterable = false;
    return c;
}

}  // namespace ortelan::ui
