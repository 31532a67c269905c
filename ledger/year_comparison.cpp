// Two accounting years read into their own tables, then every row's months
// summed where both years have data.
#include "ledger/year_comparison.h"

namespace {

// 128 bits, so that a change times 1000 cannot overflow.
__extension__ using Wide = __int128;

void add_to(int64_t& sum, int64_t amount) {
  // Addition overflows only when both operands have the same sign, so the sign of amount tells
  // which limit was passed.
  if (__builtin_add_overflow(sum, amount, &sum)) sum = amount < 0 ? INT64_MIN : INT64_MAX;
}

// Slot 0 of the row: its common months summed, or their mean.
void compare_row(AmountRow& row, const MonthsRead& common, int months, bool averages) {
  int64_t sum = 0;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    if (common[slot]) add_to(sum, row[slot]);
  }
  // The mean drops its fraction toward zero: -100 over 3 months gives -33. With no common month
  // the sum is 0 and nothing is divided.
  row[0] = averages && months > 0 ? sum / months : sum;
}

void compare_tables(SummaryMatrix& matrix, SelectedTotals& totals, const CategoryInfo& info, const MonthsRead& common,
                    int months, bool averages) {
  for (int j = 1; j <= info[0].count; ++j) {
    // Row 0 of a category is compared too, from its own months, not from the sub-category results.
    for (int s = 0; s <= info[j].count; ++s) compare_row(matrix[j][s], common, months, averages);
  }
  compare_row(matrix[0][0], common, months, averages);
  compare_row(totals[0], common, months, averages);
  compare_row(totals[1], common, months, averages);
}

}  // namespace

int compare_years(int16_t fiscal_year, int16_t start_month, const char* file_prefix, const CategoryInfo& info,
                  bool averages, YearComparison& out) {
  OutlierThresholds thresholds{};
  MonthLabels last_labels{};
  MonthsRead last_months{};
  MonthsRead current_months{};
  // Only the tables, totals and months of the earlier year are kept; its labels and return value
  // are dropped.
  read_accounting_year_quietly(static_cast<int16_t>(fiscal_year - 1), start_month, last_labels, file_prefix, info,
                               out.last, out.last_totals, thresholds, last_months);
  out.current_read = read_accounting_year_quietly(fiscal_year, start_month, out.labels, file_prefix, info, out.current,
                                                  out.current_totals, thresholds, current_months);
  out.common.fill(false);
  out.months = 0;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    out.common[slot] = last_months[slot] && current_months[slot];
    if (out.common[slot]) ++out.months;
  }
  // Both years must be read before this point, since each table is summed over the months common
  // to both and divided by their number.
  compare_tables(out.last, out.last_totals, info, out.common, out.months, averages);
  compare_tables(out.current, out.current_totals, info, out.common, out.months, averages);
  return out.months;
}

int64_t figure_change(int64_t last, int64_t current) {
  int64_t change = 0;
  // On overflow change holds a wrapped value, so the operands themselves decide the limit.
  if (__builtin_sub_overflow(current, last, &change)) change = current < last ? INT64_MIN : INT64_MAX;
  return change;
}

bool change_in_tenths_of_percent(int64_t last, int64_t current, int64_t& tenths) {
  if (last == 0) return false;
  // |change| < 2^64, times 1000, stays far inside 128 bits.
  const Wide change = static_cast<Wide>(current) - last;
  // Widened before negating, because -INT64_MIN does not fit 64 bits.
  const Wide base = last < 0 ? -static_cast<Wide>(last) : static_cast<Wide>(last);
  const Wide magnitude = change < 0 ? -change : change;
  // Adding half the base rounds to the nearest tenth: 300 to 500 gives 200150 / 300 = 667, or
  // 66.7%.
  const Wide rounded = (magnitude * 1000 + base / 2) / base;
  if (rounded > INT64_MAX) return false;
  // The sign follows the change, not the base: -200 to -100 gives +500.
  tenths = change < 0 ? -static_cast<int64_t>(rounded) : static_cast<int64_t>(rounded);
  return true;
}
