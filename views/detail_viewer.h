// The list of one month's entries of a category, a sub-category or the whole
// month, with a running total.
#pragma once

#include <cstdint>

#include "ledger/ledger_types.h"

inline constexpr int DETAIL_MAX_ROWS = 800;
inline constexpr int DETAIL_ROW_BYTES = 80;

// code: 1 every entry, k*100 category k, k*100+j one sub-category. Returns 0.
int run_detail_viewer(int32_t month_label, int16_t code, const char* file_prefix,
                      const CategoryNames& names, int64_t header_total, const CategoryInfo& info);
