// Reading the report's figures.
#include "export/report_figures.h"

#include "startup/latest_month.h"

namespace {

// Gathers the report's data from the month files and derives the comparison of the two newest
// years from it. read_report_figures fills a ReportFigures that the caller owns, the years first
// and then the savings scan; compare_with_year_before reads only that result, so it has to run
// afterwards. Its sums go through this addition, which stops at an int64_t limit instead of
// wrapping. An overflow needs two operands of the same sign, so the sign of b alone picks the
// limit.
int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b < 0 ? INT64_MIN : INT64_MAX;
  return sum;
}

}  // namespace

void read_report_figures(const char* file_prefix, const CategoryInfo& info, int16_t latest_month, int16_t start_month,
                         HostDate today, ReportFigures& figures) {
  figures.start_month = start_month;
  figures.latest_month = latest_month;
  // Both lists are emptied first, so an object that was filled before can be passed again.
  figures.years.clear();
  figures.years_without_files.clear();
  const AccountingYears range = accounting_years(latest_month, start_month);
  for (int year = range.latest; year >= range.earliest; --year) {
    auto report_year = std::make_unique<ReportYear>();
    report_year->fiscal_year = static_cast<int16_t>(year);
    read_year_figures(report_year->fiscal_year, start_month, file_prefix, info, report_year->figures);
    for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
      if (report_year->figures.months[slot]) ++report_year->months_read;
    }
    // Each year lands in exactly one list; the figures of a year without files are freed at the
    // end of this turn.
    if (report_year->months_read == 0) {
      figures.years_without_files.push_back(report_year->fiscal_year);
    } else {
      figures.years.push_back(std::move(report_year));
    }
  }

  figures.today = today;
  figures.savings_rows = savings_rows(info);
  scan_savings(file_prefix, figures.savings_rows, today, false, figures.savings);
}

YearComparison compare_with_year_before(const ReportFigures& figures) {
  YearComparison comparison;
  if (figures.years.empty()) return comparison;
  const ReportYear& newest = *figures.years[0];
  // Years without files are not in the list, so its second entry can be older than one year back:
  // with 2026 and 2024 there is no comparison.
  if (figures.years.size() < 2 || figures.years[1]->fiscal_year != newest.fiscal_year - 1) return comparison;
  const ReportYear& before = *figures.years[1];
  comparison.has_year_before = true;
  const auto add_slot = [](const YearFigures& year, int slot, int64_t(&sums)[3]) {
    sums[0] = saturating_add(sums[0], year.totals[0][slot]);
    sums[1] = saturating_add(sums[1], year.totals[1][slot]);
    sums[2] = saturating_add(sums[2], year.matrix[0][0][slot]);
  };
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    if (!newest.figures.months[slot] || !before.figures.months[slot]) continue;
    ++comparison.common_months;
    add_slot(newest.figures, slot, comparison.current);
    add_slot(before.figures, slot, comparison.before);
  }
  return comparison;
}
