#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "db/RowFilter.h"

class QMenu;

namespace ortelan::db {
class Dataset;
}

namespace ortelan::ui {

enum class Period {
    Yesterday,
    Today,
    Tomorrow,
    ThisWeek,
    NextWeek,
    ThisMonth,
    NextMonth,
    ThisYear,
    NextYear
};

// The whole days of a period around `today`; weeks begin on `firstDay` (Monday in Turkey).
std::pair<QDate, QDate> periodRange(Period period, const QDate& today,
                                    Qt::DayOfWeek firstDay = Qt::Monday);

// The filter of one preset: that column within that period, nothing else. A row without
// a date never passes.
db::RowFilter presetFilter(const QString& column, Period period, const QDate& today);

// The "Filtre Uygula" items for the date columns given as (caption, field), then
// "Filtre Yok". Each preset replaces the dataset's whole filter when chosen.
void fillFilterMenu(QMenu* menu, db::Dataset* dataset,
                    const std::vector<std::pair<QString, QString>>& dateColumns);

// A date column with presets of its own choosing, in order; nullopt is a separator.
struct PresetColumn {
    QString caption, field;
    std::vector<std::optional<Period>> presets;
};
void fillPresetMenu(QMenu* menu, db::Dataset* dataset, const std::vector<PresetColumn>& columns);

}  // namespace ortelan::ui
