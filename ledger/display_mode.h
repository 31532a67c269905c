// The summary's total column shows either year totals (mode 0) or monthly
// averages (mode 1); the switch rewrites slot 0 of every summary row.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// Returns the new mode. A months_read of 0 never divides.
int16_t toggle_display_mode(SummaryMatrix& matrix, SelectedTotals& totals, const CategoryInfo& info, int months_read,
                            int16_t display_mode);

// "-年間合計-" or "- 月平均 -" at row 2, column 66.
void draw_mode_label(int16_t display_mode);
