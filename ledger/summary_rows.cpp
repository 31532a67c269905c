// Building the summary's row list from the category counts.
#include "ledger/summary_rows.h"

namespace {

int clamp_count(int count) { return count < 0 ? 0 : count > MAX_SUBCATEGORIES ? MAX_SUBCATEGORIES : count; }

}  // namespace

void build_row_codes(const CategoryInfo& info, RowCodes& row_codes) {
  row_codes.fill(0);
  int n = 0;
  int categories = clamp_count(info[0].count);
  for (int j = 1; j <= categories; ++j) {
    row_codes[++n] = 0;
    row_codes[++n] = static_cast<int16_t>(j * 100);
    int subcategories = clamp_count(info[j].count);
    for (int s = 1; s <= subcategories; ++s) row_codes[++n] = static_cast<int16_t>(j * 100 + s);
  }
  row_codes[0] = static_cast<int16_t>(n);
}
