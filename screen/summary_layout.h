// Where everything of the summary screen stands, in three layers the browser
// calls separately: the fixed frame, the body that follows the data and the
// window, and the highlight.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ledger_types.h"

// The window over the summary: 17 rows of the row list (screen rows 7..23)
// and four month columns. The browser moves it; the category pop-up shows
// the same four month columns.
inline constexpr int SUMMARY_WINDOW_ROWS = 17;
inline constexpr int SUMMARY_WINDOW_MONTHS = 4;

// The head of a category row, "%04d %-10s ": the code with leading zeros, a
// space, the name padded to its 10 bytes and a space, 16 columns. The
// summary and the pop-up head their rows alike.
inline constexpr std::size_t ROW_HEADING_BYTES = 32;  // room for any int code
void format_row_heading(int code, const CategoryName& name, char (&heading)[ROW_HEADING_BYTES]);

void draw_summary_frame();
// Row 25 alone, the keys' line, for a prompt or a message that stood there.
void draw_summary_key_line();
void draw_summary_body(int first_month, int top, const MonthLabels& labels, const RowCodes& row_codes,
                       const SummaryMatrix& matrix, const SelectedTotals& totals, const CategoryNames& names);
// previous: 0 when nothing needs repainting, else the row code of the row
// the highlight left plus 1.
void move_highlight(int previous, int previous_column, int previous_row, int column, int row);
