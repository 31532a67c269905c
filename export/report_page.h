// The report: one self-contained HTML page (UTF-8, no script, nothing
// fetched) that shows the ledger's years at a glance and prints well:
//
// 1. the newest accounting year's selected income, expenses and balance,
//    each against the same months of the year before;
// 2. a stacked bar chart of that year's monthly spending by category;
// 3. each category's total in every year present, as small bar charts and
//    a table;
// 4. the savings balances at the end of each calendar year, as a line
//    chart and a table;
// 5. the newest year's summary table as the summary screen lists it, the
//    months of unusual spending marked;
// and a footer with the data directory, the months read and missing, the
// date the page was made and the program's version.
//
// Every figure of a table carries its exact signed value in a data-value
// attribute, so that a program can read the page back.
#pragma once

#include <string>

#include "base/ledger_types.h"
#include "export/report_figures.h"

struct ReportContext {
  const CategoryInfo* info = nullptr;
  const CategoryNames* names = nullptr;
  std::string data_directory;  // UTF-8, as the page shows it
  std::string made_on;         // "2026-12-20", or "2026-12" when LEDGRIX_TODAY names the month
  std::string version;         // "ledgrix-export 0.1.0"
};

std::string report_page(const ReportFigures& figures, const ReportContext& context);
