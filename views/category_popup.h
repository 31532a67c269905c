// All categories four months at a time over the summary, with the months of
// unusually high spending marked on request.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// thresholds[0] is the highlight switch. Returns 0 when DEL closes it.
int show_category_popup(int first_month, const MonthLabels& labels, const CategoryInfo& info,
                        const SummaryMatrix& matrix, const SelectedTotals& totals, const CategoryNames& names,
                        const OutlierThresholds& thresholds);

// Rewrites the month columns (17..64) of the pop-up's rows 1 to 4 + M for the
// window of slots w..w+3 (w 1..9); the codes, names and slot-0 column stay.
void redraw_popup_months(int w, const MonthLabels& labels, const CategoryInfo& info, const SummaryMatrix& matrix,
                         const SelectedTotals& totals, const OutlierThresholds& thresholds);
