// Building the summary's row list from the category counts.
#include "ledger/summary_rows.h"

void build_row_codes(const CategoryInfo& info, RowCodes& row_codes) {
  row_codes.fill(0);
  int n = 0;
  for (int j = 1; j <= info[0].count; ++j) {
    row_codes[++n] = 0;
    row_codes[++n] = static_cast<int16_t>(j * 100);
    for (int s = 1; s <= info[j].count; ++s) row_codes[++n] = static_cast<int16_t>(j * 100 + s);
  }
  row_codes[0] = static_cast<int16_t>(n);
}
