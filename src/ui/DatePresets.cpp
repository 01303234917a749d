/*
 * Turns date presets (yesterday, this week, next month…) into whole-day ranges and builds menu
 * items that replace a dataset's filter with one such range on a date column. kPresets sets both
 * the order of the items and their captions. fillFilterMenu gives each column every preset,
 * grouped by separators, and hands the list to fillPresetMenu. fillPresetMenu adds one action per
 * column and preset, then a single "Filtre Yok" item that clears the filter.
 */
#include "DatePresets.h"

#include <QMenu>
#include <algorithm>

#include "GridBinding.h"
#include "db/Dataset.h"

namespace ortelan::ui {

namespace {

// Steps back to the most recent firstDay, today included. With a Monday start, a Wednesday gives
// (3 - 1 + 7) % 7 = 2 days back and a Sunday gives 6, so a Sunday belongs to the week that began
// six days before.
QDate weekStart(const QDate& day, Qt::DayOfWeek firstDay) {
    return day.addDays(-((day.dayOfWeek() - int(firstDay) + 7) % 7));
}

// Menu order and caption of each period; fillPresetMenu finds a caption by its period, so each
// Period needs an entry here.
const std::pair<Period, const char*> kPresets[] = {
    {Period::Yesterday, "Dün"},
    {Period::Today, "Bugün"},
    {Period::Tomorrow, "Yarın"},
    {Period::ThisWeek, "Bu hafta içinde"},
    {Period::NextWeek, "Bir sonraki hafta"},
    {Period::ThisMonth, "Bu ay içinde"},
    {Period::NextMonth, "Bir sonraki ay"},
    {Period::ThisYear, "Bu yıl içinde"},
    {Period::NextYear, "Bir sonraki yıl"},
};

// Closes the day, week, month and year groups; the separator after NextYear parts one column's
// items from the next column or from "Filtre Yok".
bool separatorAfter(Period p) {
    return p == Period::Tomorrow || p == Period::NextWeek || p == Period::NextMonth ||
           p == Period::NextYear;
}

}  // namespace

std::pair<QDate, QDate> periodRange(Period period, const QDate& today, Qt::DayOfWeek firstDay) {
    const QDate week = weekStart(today, firstDay);
    const QDate month(today.year(), today.month(), 1);
    const QDate year(today.year(), 1, 1);
    switch (period) {
        case Period::Yesterday:
            return {today.addDays(-1), today.addDays(-1)};
        case Period::Today:
            return {today, today};
        case Period::Tomorrow:
            return {today.addDays(1), today.addDays(1)};
        case Period::ThisWeek:
            return {week, week.addDays(6)};
        case Period::NextWeek:
            return {week.addDays(7), week.addDays(13)};
        case Period::ThisMonth:
            // The last day is the first of the following month minus one, so February of a leap
            // year runs from the 1st to the 29th and month lengths need no table.
            return {month, month.addMonths(1).addDays(-1)};
        case Period::NextMonth:
            return {month.addMonths(1), month.addMonths(2).addDays(-1)};
        case Period::ThisYear:
            return {year, year.addYears(1).addDays(-1)};
        case Period::NextYear:
            return {year.addYears(1), year.addYears(2).addDays(-1)};
    }
    // Reached only for a value outside the listed periods, which then filters on today alone.
    return {today, today};
}

db::RowFilter presetFilter(const QString& column, Period period, const QDate& today) {
    // Uses the default Monday week start.
    const auto [from, to] = periodRange(period, today);
    return {db::RowFilter::Join::All, {{column, db::FilterOp::Between, from, to}}, {}};
}

void fillFilterMenu(QMenu* menu, db::Dataset* dataset,
                    const std::vector<std::pair<QString, QString>>& dateColumns) {
    std::vector<PresetColumn> columns;
    for (const auto& [caption, field] : dateColumns) {
        // The presets are rebuilt for each column, so every column gets the same nine items and
        // four separators.
        PresetColumn column{caption, field, {}};
        for (const auto& [period, text] : kPresets) {
            column.presets.push_back(period);
            if (separatorAfter(period)) column.presets.push_back(std::nullopt);
        }
        columns.push_back(std::move(column));
    }
    fillPresetMenu(menu, dataset, columns);
}

void fillPresetMenu(QMenu* menu, db::Dataset* dataset, const std::vector<PresetColumn>& columns) {
    for (const PresetColumn& column : columns) {
        for (const std::optional<Period>& preset : column.presets) {
            if (!preset) {
                menu->addSeparator();
                continue;
            }
            const Period period = *preset;
            const auto text =
                std::find_if(std::begin(kPresets), std::end(kPresets), [&](const auto& p) {
                    return p.first == period;
                })->second;
            QAction* action =
                menu->addAction(column.caption + QStringLiteral(" : ") + QString::fromUtf8(text));
            QObject::connect(
                action, &QAction::triggered, menu, [menu, dataset, field = column.field, period] {
                    runGuarded(menu->parentWidget(), [&] {
                        // The date is read when the item is chosen rather than when the menu was
                        // built, so a menu that stays open past midnight filters on the new day.
                        dataset->setFilter(presetFilter(field, period, QDate::currentDate()));
                    });
                });
        }
    }
    // Added once, after every column's presets.
    QAction* none = menu->addAction(QStringLiteral("Filtre Yok"));
    QObject::connect(none, &QAction::triggered, menu, [menu, dataset] {
        runGuarded(menu->parentWidget(), [&] { dataset->clearFilter(); });
    });
}

}  // namespace ortelan::ui
