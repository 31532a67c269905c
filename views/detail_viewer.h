// The list of one month's entries of a category, a sub-category or the whole
// month, with a running total.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

inline constexpr int DETAIL_MAX_ROWS = 800;
inline constexpr int DETAIL_ROW_BYTES = 80;

// The rendered list: row 0 is never written, rows 1..800 hold one entry
// each as the 80 bytes of its screen row, without terminator; a row no
// entry was rendered into is never read. It is the one large block the
// program takes from the heap (801 x 80 bytes).
struct DetailRowBlock {
  char rows[DETAIL_MAX_ROWS + 1][DETAIL_ROW_BYTES];
};
static_assert(sizeof(DetailRowBlock) == 64080);

// code: 1 every entry, k*100 category k, k*100+j one sub-category. Returns 0.
int run_detail_viewer(int32_t month_label, int16_t code, const char* file_prefix, const CategoryNames& names,
                      int64_t header_total, const CategoryInfo& info);

// Renders the entries of month_label's file that match code into rows
// 1..min(count, 800), each written whole, and returns count: every matching
// entry, those beyond the 800th included (0 when the file does not open).
// Prints "over the max.\n" for each entry beyond the 800th.
int load_detail_rows(int32_t month_label, int16_t code, const char* file_prefix, const CategoryNames& names,
                     DetailRowBlock& rows, const CategoryInfo& info);
