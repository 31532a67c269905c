// The program's interactive loop over the summary of one accounting year.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// Appends "LEDGRIX." to data_dir in place and runs until ESC; returns 0.
int run_summary_browser(PathBuffer& data_dir, int16_t latest_year, int16_t earliest_year, int16_t start_month,
                        const CategoryInfo& info, const CategoryNames& names);

// What the running browser shows: its window, its highlight and the tables
// it draws them from. Read-only, for tests that check the browser between
// keys (the highlight inside the window and the row list, the screen equal
// to a full redraw). False while no browser runs.
struct SummaryBrowserView {
  int top;            // row_codes index on the window's first row
  int first_month;    // slot in the first month column
  int cursor_row;     // 0..16
  int cursor_column;  // 0..3
  int16_t display_mode;
  int16_t year_shown;
  const RowCodes* row_codes;
  const SummaryMatrix* matrix;
  const SelectedTotals* totals;
  const MonthLabels* labels;
  const CategoryNames* names;
};
bool running_summary_browser(SummaryBrowserView& view);
