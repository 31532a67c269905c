// Writing the summary CSV.
#include "export/summary_export.h"

#include <cstdio>
#include <cstring>

#include "export/csv.h"
#include "export/export_text.h"
#include "ledger/summary_rows.h"

namespace {

// Each of the twelve months adds its comma whether or not it was read, so the columns stay under
// the header. The caller has already written the three leading fields; this ends the record.
void append_figures(std::string& csv, const AmountRow& row, const YearFigures& year) {
  bool any_month = false;
  char number[24];
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    csv += ',';
    // An unread month leaves an empty cell, which keeps it apart from a month that was read and
    // came to zero.
    if (!year.months[slot]) continue;
    any_month = true;
    csv.append(number, put_decimal(number, row[slot]));
  }
  csv += ',';
  if (any_month) csv.append(number, put_decimal(number, row[YEAR_TOTAL_SLOT]));
  csv += CSV_RECORD_END;
}

void append_row(std::string& csv, const char* code, const std::string& category, const std::string& subcategory,
                const AmountRow& row, const YearFigures& year) {
  csv += code;
  csv += ',';
  csv += category;
  csv += ',';
  csv += subcategory;
  append_figures(csv, row, year);
}

}  // namespace

void read_year_figures(int16_t fiscal_year, int16_t start_month, const char* file_prefix, const CategoryInfo& info,
                       YearFigures& year) {
  read_accounting_year_quietly(fiscal_year, start_month, year.labels, file_prefix, info, year.matrix, year.totals,
                               year.thresholds, year.months);
}

std::string summary_csv(const YearFigures& year, const CategoryInfo& info, const ExportNames& names) {
  std::string csv = "code,category,subcategory";
  char text[32];
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    // The label holds year and month in one number: 202604 gives 2026 and 04, written as
    // ",2026-04".
    const int32_t label = year.labels[slot];
    std::snprintf(text, sizeof text, ",%04d-%02d", static_cast<int>(label / 100), static_cast<int>(label % 100));
    csv += text;
  }
  csv += ",total";
  csv += CSV_RECORD_END;

  const std::string none;
  // Paired by index with SELECTED_ROW_NAMES, so both must keep the same order: balance, income,
  // expenses.
  const AmountRow* const selected_rows[3] = {&year.matrix[0][0], &year.totals[0], &year.totals[1]};
  for (int i = 0; i < 3; ++i) {
    const SelectedRowName& row = SELECTED_ROW_NAMES[i];
    char name[EXPORT_TEXT_BYTES_PER_BYTE * sizeof row.name];
    const std::size_t size = put_text_field(row.name, std::strlen(row.name), name);
    append_row(csv, row.code, std::string(name, size), none, *selected_rows[i], year);
  }

  RowCodes row_codes{};
  build_row_codes(info, row_codes);
  // Element 0 holds the count; the codes themselves start at index 1.
  for (int i = 1; i <= row_codes[0]; ++i) {
    const int code = row_codes[i];
    if (code == 0) continue;  // the screen's blank separators
    // Code 1203 is category 12, sub-category 3. Code 1200 has s == 0: the category's own row,
    // whose sub-category field stays empty. The names in names.csv are finished CSV fields and are
    // not quoted again here.
    const int j = code / 100;
    const int s = code % 100;
    std::snprintf(text, sizeof text, "%04d", code);
    append_row(csv, text, std::string(view_of(names.csv[j][0])), s == 0 ? none : std::string(view_of(names.csv[j][s])),
               year.matrix[j][s], year);
  }
  return csv;
}
