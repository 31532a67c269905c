// The list of one month's entries of a category, a sub-category or the whole
// month, with a running total.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"
#include "ledger/month_file.h"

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

// The entries a list shows, numbered from 1 as its rows are: each as the
// file holds it, with its amount as listed (sign-adjusted) and the running
// total after it. A row is rendered from them when it is shown; the list
// of every entry works out the amounts and totals then too, as far as the
// rows shown (`with_amounts`).
struct DetailEntries {
  int32_t month_label = 0;  // the month listed, which gives every row its year
  int listed = 0;           // entries kept, at most 800
  int with_amounts = 0;     // entries 1..with_amounts have their amount and running total
  LedgerRecord record[DETAIL_MAX_ROWS + 1];
  int64_t amount[DETAIL_MAX_ROWS + 1];
  int64_t running_total[DETAIL_MAX_ROWS + 1];
};

// code: 1 every entry, k*100 category k, k*100+j one sub-category. Returns 0.
int run_detail_viewer(int32_t month_label, int16_t code, const char* file_prefix, const CategoryNames& names,
                      int64_t header_total, const CategoryInfo& info);

// Keeps the first 800 entries of month_label's file that match code and
// returns count: every matching entry, those beyond the 800th included (0
// when the file does not open). Prints "over the max.\n" for each entry
// beyond the 800th.
int list_detail_entries(int32_t month_label, int16_t code, const char* file_prefix, const CategoryInfo& info,
                        DetailEntries& entries);

// Renders the kept entries first..last (1-based, inside 1..listed) into
// the same rows of the block, each written whole; the amounts and running
// totals up to `last` are worked out first where they are not yet.
void render_detail_rows(DetailEntries& entries, int first, int last, const CategoryNames& names, DetailRowBlock& rows);
