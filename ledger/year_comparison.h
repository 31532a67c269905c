// An accounting year beside the year before it, like with like: every
// summary row summed over the months that have data in both years only
// (a month has data when its file could be read, as the summary's average
// counts it), as totals or as averages over those months.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"
#include "ledger/accounting_year.h"

struct YearComparison {
  // Element i (1..12): slot i had data in both years. `months` counts them.
  MonthsRead common{};
  int months = 0;
  // Slot 0 of every row (the three selected rows, each category and
  // sub-category) is the figure compared; the month slots are as read.
  SummaryMatrix last{};
  SummaryMatrix current{};
  SelectedTotals last_totals{};
  SelectedTotals current_totals{};
  MonthLabels labels{};  // the months of the current year
  int current_read = 0;  // month files of the current year read
};

// Reads fiscal_year and the year before it. With averages, slot 0 holds the
// truncated mean over the common months instead of their sum. Returns the
// number of common months; 0 leaves every slot 0 at zero.
int compare_years(int16_t fiscal_year, int16_t start_month, const char* file_prefix, const CategoryInfo& info,
                  bool averages, YearComparison& out);

// The change from `last` to `current`, held to the 64-bit range.
int64_t figure_change(int64_t last, int64_t current);

// The change in tenths of a percent of |last|, rounded half away from
// zero; false when last is 0 (no percentage) or the result leaves the
// 64-bit range.
bool change_in_tenths_of_percent(int64_t last, int64_t current, int64_t& tenths);
