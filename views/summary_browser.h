// The program's interactive loop over the summary of one accounting year.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// Appends "LEDGRIX." to data_dir in place and runs until ESC; returns 0.
int run_summary_browser(PathBuffer& data_dir, int16_t latest_year, int16_t earliest_year,
                        int16_t start_month, const CategoryInfo& info, const CategoryNames& names);
