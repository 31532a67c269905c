// What the report shows, read as the viewer reads it: every accounting year
// the ledger holds (the years the viewer can step through from the newest
// month with data, newest first), each by the yearly aggregation, and the
// savings balances by the savings list's scan.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ledger_types.h"
#include "export/summary_export.h"
#include "host/host.h"
#include "ledger/savings_scan.h"

struct ReportYear {
  int16_t fiscal_year = 0;  // the calendar year it starts in, since 1900
  int months_read = 0;      // 1..12
  YearFigures figures;
};

struct ReportFigures {
  int16_t start_month = 1;
  int16_t latest_month = 0;  // the newest month with data, year since 1900 * 100 + month
  // Newest first: the years with at least one month file. About 50 KB
  // each, so each on the heap.
  std::vector<std::unique_ptr<ReportYear>> years;
  // Years of the viewer's range without any month file, newest first.
  std::vector<int16_t> years_without_files;

  HostDate today{};
  int savings_rows = 0;
  SavingsScan savings;
};

// file_prefix is DataDir + "LEDGRIX."; info holds the profile and the stiff
// codes; latest_month is find_latest_month's result.
void read_report_figures(const char* file_prefix, const CategoryInfo& info, int16_t latest_month, int16_t start_month,
                         HostDate today, ReportFigures& figures);

// The newest year's figures for the slots both it and the year before read:
// the selected income, the selected expenses and the balance.
struct YearComparison {
  bool has_year_before = false;
  int common_months = 0;    // slots read in both years
  int64_t current[3] = {};  // income, expenses, balance, over the common slots
  int64_t before[3] = {};
};
YearComparison compare_with_year_before(const ReportFigures& figures);
