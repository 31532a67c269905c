// The rows of the summary, in the order every view of it lists them: for
// each category of the category file a blank separator, the category's own
// row, then one row per sub-category.
#pragma once

#include "base/ledger_types.h"

// Fills row_codes (element 0 the number of rows). The category file's counts
// stay within the table's 20 slots, so the list never outgrows its 441
// entries.
void build_row_codes(const CategoryInfo& info, RowCodes& row_codes);
