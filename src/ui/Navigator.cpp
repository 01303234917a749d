/*
 * Runs a screen, then closes and reopens the list on its old row number, clamped to the rows that
 * remain.
 */
#include "Navigator.h"

#include <algorithm>

#include "db/Dataset.h"

namespace ortelan::ui {

void rereadKeepingRow(db::Dataset& list, const std::function<void()>& open) {
    const int row = list.currentRow();
    open();
    list.close();
    list.open();
    if (!list.isEmpty()) list.setCurrentRow(std::clamp(row, 0, list.rowCount() - 1));
}

}  // namespace ortelan::ui
