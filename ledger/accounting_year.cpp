// Reading one accounting year: the twelve month files from the start month
// on are walked once each, entry by entry, into the summary's tables; then
// every summary row gets its year total and every category the spending
// threshold the category pop-up marks months against.
//
// A missing month file is a month without data. The caller keeps showing
// the previous year when nothing of the requested one can be read, so a
// result of 0 must leave every output exactly as it was.
#include "ledger/accounting_year.h"

#include <cmath>
#include <cstdio>

#include "ledger/month_file.h"
#include "screen/progress_line.h"

namespace {

// Categories 1..4 (income, deposits and the like) are never unusual.
constexpr int FIRST_UNUSUAL_CATEGORY = 5;

struct CalendarMonth {
  int year_since_1900;
  int month;  // 1..12
};

// The one place a slot becomes a calendar month (see label_accounting_year).
CalendarMonth month_of_slot(int fiscal_year, int start_month, int slot) {
  int k = start_month + slot - 2;
  // Floor division keeps the month in 1..12 for any start month.
  int years = k >= 0 ? k / 12 : -((11 - k) / 12);
  return CalendarMonth{fiscal_year + years, k - years * 12 + 1};
}

// Sums stay in 64 bits; a month file would need billions of entries to
// reach the limit, and then the sum stops there instead of wrapping.
void add_to(int64_t& sum, int64_t amount) {
  if (__builtin_add_overflow(sum, amount, &sum)) sum = amount < 0 ? INT64_MIN : INT64_MAX;
}

void subtract_from(int64_t& sum, int64_t amount) {
  if (__builtin_sub_overflow(sum, amount, &sum)) sum = amount > 0 ? INT64_MIN : INT64_MAX;
}

// Truncation toward zero, held to the int64_t range (2^63 is exact in a
// double, so the comparisons are exact).
int64_t truncate_to_int64(double value) {
  constexpr double LIMIT = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= LIMIT) return INT64_MAX;
  if (value < -LIMIT) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// Slot 0 and slot 13 become the sum of the twelve months.
int64_t total_row(AmountRow& row) {
  int64_t total = 0;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) add_to(total, row[slot]);
  row[0] = total;
  row[YEAR_TOTAL_SLOT] = total;
  return total;
}

// The truncated mean of the category's month totals less their truncated
// population standard deviation, both over the months that were read.
int64_t spending_threshold(const AmountRow& category_row, double sum_of_squares, int months_read) {
  double mean = static_cast<double>(category_row[YEAR_TOTAL_SLOT]) / months_read;
  double ssd = sum_of_squares - (mean * months_read) * mean;
  int64_t threshold = truncate_to_int64(mean);
  if (ssd > 0) {
    double sd = std::sqrt(ssd / months_read);
    subtract_from(threshold, truncate_to_int64(sd));
  }
  return threshold;
}

// Amounts of one month by category and sub-category, with one more row and
// column where entries whose codes name no row of the tables (damaged
// data) are summed and then left out. Each sum starts at zero, and fewer
// than 2^32 amounts of less than 2^31 cannot take it past the 64-bit
// range, so a run of that many entries needs no check per entry.
using MonthSums = EntrySums;
static_assert(NO_TABLE_SLOT == CATEGORY_SLOTS);
constexpr uint64_t ENTRIES_PER_RUN = uint64_t{1} << 31;

// A run's sums into slot `slot` of the tables, each addition held to the
// 64-bit range.
void add_month_sums(const CodeSlotSums& sums, int slot, const CategoryInfo& info, SummaryMatrix& matrix,
                    SelectedTotals& totals) {
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    auto& category = matrix[j];
    const CategoryRecord& category_info = info[j];
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      const int64_t amount = sums[j][s];
      if (amount == 0) continue;
      add_to(category[s][slot], amount);
      // Sub-category 0 is the category's total row itself: added once.
      if (s != 0) add_to(category[0][slot], amount);
      // Row 1 for an expense category; anything else reads as income, as
      // the zero-filled entries of unused codes do.
      if (category_info.in_summary != 0) add_to(totals[category_info.sign == 1 ? 1 : 0][slot], amount);
    }
  }
}

// One month file into slot `slot` of the tables. Every entry is added
// somewhere, so the loop has no branch on the data at all.
void read_month(MonthFileReader& reader, int slot, const CategoryInfo& info, SummaryMatrix& matrix,
                SelectedTotals& totals) {
  MonthSums sums{};
  uint64_t in_run = 0;
  const LedgerRecord* records = nullptr;
  while (const std::size_t count = reader.next_entries(records)) {
    add_entry_amounts(records, count, sums);
    // A buffer holds far fewer entries than a run.
    in_run += count;
    if (in_run >= ENTRIES_PER_RUN - INPUT_BUFFER_BYTES) {
      add_month_sums(join_entry_sums(sums), slot, info, matrix, totals);
      sums = MonthSums{};
      in_run = 0;
    }
  }
  add_month_sums(join_entry_sums(sums), slot, info, matrix, totals);
}

// Each selected category's month total leaves the expense row and enters
// the income row; the balance is unchanged. Done whether or not the
// category is counted into the selected rows.
void transfer_selected(int slot, const CategoryInfo& info, const SummaryMatrix& matrix, SelectedTotals& totals) {
  for (int k = 1; k <= info[0].selected; ++k) {
    int64_t month_total = matrix[info[k].selected][0][slot];
    add_to(totals[0][slot], month_total);
    subtract_from(totals[1][slot], month_total);
  }
}

// The viewer's reading shows each file's name as it goes; the export's
// prints nothing and records which months had a file.
struct ReadingReport {
  bool show_progress;
  MonthsRead* months;  // null when not asked for
};

int read_year(int16_t fiscal_year, int16_t start_month, MonthLabels& labels, const char* file_prefix,
              const CategoryInfo& info, SummaryMatrix& matrix, SelectedTotals& totals, OutlierThresholds& thresholds,
              ReadingReport report) {
  MonthFileReader reader;
  PathBuffer name;

  // The tables are cleared when the first file opens and the labels are
  // written at the end: when no file of the year opens, the call ends with
  // every output untouched and nothing printed.
  int months_read = 0;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    CalendarMonth month = month_of_slot(fiscal_year, start_month, slot);
    // A name that does not fit names no file, and a month outside the ten
    // years its name stands for has none: months without data.
    if (!open_month_file(reader, name, file_prefix, month.year_since_1900, month.month)) continue;
    if (months_read == 0) {
      for (auto& category : matrix) {
        for (AmountRow& row : category) row.fill(0);
      }
      for (AmountRow& row : totals) row.fill(0);
    }
    if (report.show_progress) {
      char head[24];  // room for any int, though slots are 1..12
      std::snprintf(head, sizeof head, "%2d/12 Read ", slot);
      console_progress_line(head, name.data(), "");
    }
    if (report.months != nullptr) (*report.months)[slot] = true;
    ++months_read;
    read_month(reader, slot, info, matrix, totals);
    reader.close();
    transfer_selected(slot, info, matrix, totals);
    matrix[0][0][slot] = totals[0][slot];
    add_to(matrix[0][0][slot], totals[1][slot]);
  }
  if (months_read == 0) return 0;

  label_accounting_year(fiscal_year, start_month, labels);

  for (int j = 1; j <= info[0].count; ++j) {
    double sum_of_squares = 0;
    for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
      double value = static_cast<double>(matrix[j][0][slot]);
      sum_of_squares += value * value;
    }
    for (int s = 0; s <= info[j].count; ++s) total_row(matrix[j][s]);
    thresholds[j] = spending_threshold(matrix[j][0], sum_of_squares, months_read);
  }

  total_row(matrix[0][0]);
  total_row(totals[0]);
  total_row(totals[1]);
  return months_read;
}

}  // namespace

int read_accounting_year(int16_t fiscal_year, int16_t start_month, MonthLabels& labels, const char* file_prefix,
                         const CategoryInfo& info, SummaryMatrix& matrix, SelectedTotals& totals,
                         OutlierThresholds& thresholds) {
  return read_year(fiscal_year, start_month, labels, file_prefix, info, matrix, totals, thresholds,
                   ReadingReport{true, nullptr});
}

int read_accounting_year_quietly(int16_t fiscal_year, int16_t start_month, MonthLabels& labels, const char* file_prefix,
                                 const CategoryInfo& info, SummaryMatrix& matrix, SelectedTotals& totals,
                                 OutlierThresholds& thresholds, MonthsRead& months) {
  // A year without any file is an empty year here, not the year before.
  months.fill(false);
  for (auto& category : matrix) {
    for (AmountRow& row : category) row.fill(0);
  }
  for (AmountRow& row : totals) row.fill(0);
  thresholds.fill(0);
  labels[0] = 0;
  label_accounting_year(fiscal_year, start_month, labels);
  return read_year(fiscal_year, start_month, labels, file_prefix, info, matrix, totals, thresholds,
                   ReadingReport{false, &months});
}

bool is_unusual_month(int category, int slot, const CategoryInfo& info, const SummaryMatrix& matrix,
                      const OutlierThresholds& thresholds) {
  if (category < FIRST_UNUSUAL_CATEGORY || category > MAX_CATEGORIES) return false;
  if (slot < 0 || slot >= MONTH_SLOTS) return false;
  return info[category].sign != 0 && matrix[category][0][slot] < thresholds[category];
}

void label_accounting_year(int16_t fiscal_year, int16_t start_month, MonthLabels& labels) {
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    CalendarMonth month = month_of_slot(fiscal_year, start_month, slot);
    labels[slot] = (1900 + month.year_since_1900) * 100 + month.month;
  }
}
