#pragma once

#include <vector>

#include "GridColumn.h"
#include "PropertyGrid.h"

namespace ortelan::ui {

// What the entry screens show of their account over the grid, read-only: its title,
// address and tax office, and its telephones through the phone mask.
std::vector<PropertyRow> accountAddressRows();
std::vector<PropertyRow> accountPhoneRows();

// A block of such rows bound to the account, bold on the header's white, `rowHeight` a
// row, never narrower than `width` nor than its captions and values need.
PropertyGrid* accountBlock(std::vector<PropertyRow> rows, db::Dataset* account, int width,
                           int captionWidth, int rowHeight, QWidget* parent);

// The narrow column of a row's edit marker (EDIT_RECORD): an icon for "I" added, "E"
// reopened, "P" saved.
GridColumn editMarkerColumn();

}  // namespace ortelan::ui
