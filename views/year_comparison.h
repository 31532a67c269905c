// The accounting year on show beside the year before it (F2 from the
// summary): the summary's rows, each with last year's figure, this year's,
// the change and the change in percent, over the months both years have.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// What the comparison shares with the summary: the year on show and the
// highlight's place in the row list. The comparison moves them, and the
// summary takes them back when it returns.
struct ComparisonPlace {
  int16_t year;
  int top;         // row_codes index on the window's first row
  int cursor_row;  // 0..16
};

struct ComparisonSetting {
  const char* file_prefix;
  const CategoryInfo& info;
  const CategoryNames& names;
  const RowCodes& row_codes;
  int16_t start_month;
  int16_t earliest_year;  // the years the summary may show
  int16_t latest_year;
  int16_t display_mode;  // the summary's: 0 totals, 1 monthly averages
};

// Runs until F2 or ESC.
void run_year_comparison(const ComparisonSetting& setting, ComparisonPlace& place);
