// Where everything of the summary screen stands, in three layers the browser
// calls separately: the fixed frame, the body that follows the data and the
// window, and the highlight.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

void draw_summary_frame();
void draw_summary_body(int first_month, int top, const MonthLabels& labels, const RowCodes& row_codes,
                       const SummaryMatrix& matrix, const SelectedTotals& totals,
                       const CategoryNames& names);
// previous: 0 when nothing needs repainting, else the row code of the row
// the highlight left plus 1.
void move_highlight(int previous, int previous_column, int previous_row, int column, int row);
