// The summary export: the yearly tables of one accounting year as CSV, the
// rows in the summary's order and the figures with their sign.
#pragma once

#include <cstdint>
#include <string>

#include "base/ledger_types.h"
#include "export/export_names.h"
#include "ledger/accounting_year.h"

// The figures of one accounting year, as the yearly aggregation leaves them.
struct YearFigures {
  MonthLabels labels{};
  SummaryMatrix matrix{};
  SelectedTotals totals{};
  OutlierThresholds thresholds{};
  MonthsRead months{};
};

// Reads the year that begins in start_month of fiscal_year (years since
// 1900) from the month files under file_prefix (DataDir + "LEDGRIX.").
void read_year_figures(int16_t fiscal_year, int16_t start_month, const char* file_prefix, const CategoryInfo& info,
                       YearFigures& year);

// The CSV: the header "code,category,subcategory," with the twelve months
// as YYYY-MM and "total"; then "****" (選択収支), "++++" (選択収入) and
// "----" (選択支出), and for each category its row NN00 and its sub-category
// rows NNSS. A month whose file was not read is an empty cell; the total is
// the sum of the twelve, empty when no month was read.
std::string summary_csv(const YearFigures& year, const CategoryInfo& info, const ExportNames& names);
