// One accounting year read from its twelve month files into the summary's
// tables: amounts per category, sub-category and month, the selected totals
// and their balance, the month labels and the spending thresholds.
#pragma once

#include <array>
#include <cstdint>

#include "base/ledger_types.h"

// Returns the number of month files read (1..12), or 0 when none of them
// opens, in which case nothing has been written or printed. fiscal_year
// counts years since 1900.
int read_accounting_year(int16_t fiscal_year, int16_t start_month, MonthLabels& labels, const char* file_prefix,
                         const CategoryInfo& info, SummaryMatrix& matrix, SelectedTotals& totals,
                         OutlierThresholds& thresholds);

// Elements 1..12 of labels: the calendar month of each slot of the
// accounting year fiscal_year that begins in start_month (1..12); slot 1 is
// the start month, each later slot the next month, on into the following
// calendar year after December. Element 0 is left alone.
void label_accounting_year(int16_t fiscal_year, int16_t start_month, MonthLabels& labels);

// Element i (1..12): the month file of slot i was read.
using MonthsRead = std::array<bool, 13>;

// The same reading for a program that writes the tables elsewhere (the
// export): nothing is printed, `months` tells which months had a file, and
// a year without any file leaves the labels set and every table zero.
int read_accounting_year_quietly(int16_t fiscal_year, int16_t start_month, MonthLabels& labels, const char* file_prefix,
                                 const CategoryInfo& info, SummaryMatrix& matrix, SelectedTotals& totals,
                                 OutlierThresholds& thresholds, MonthsRead& months);

// A month of unusually high spending: in an expense category from 5 on, a
// month total below the category's threshold (expenses are negative, so
// "below" is "more spent"). The category pop-up marks these months, and
// so does the report. Categories outside 1..20 have none.
bool is_unusual_month(int category, int slot, const CategoryInfo& info, const SummaryMatrix& matrix,
                      const OutlierThresholds& thresholds);
