// The savings balances: for each sub-category k, what was booked to deposits
// (category 4, sub-category k) minus what came back as income (category 1,
// sub-category k), over the month files from today's month backwards. The
// savings list shows the result; the export's report also shows how each
// balance stood at the end of every calendar year scanned.
#pragma once

#include <array>
#include <cstdint>

#include "base/ledger_types.h"
#include "host/host.h"

// Each number k pairs income sub-category k (money taken out) with deposit
// sub-category k (money put in).
inline constexpr int SAVINGS_INCOME_CATEGORY = 1;
inline constexpr int SAVINGS_DEPOSIT_CATEGORY = 4;

// The scan covers today's calendar year and the nine before it.
inline constexpr int SAVINGS_SCAN_YEARS = 10;

// By sub-category number; entries 1..savings_rows(info) are used.
using SavingsBalances = std::array<int64_t, CATEGORY_SLOTS>;

struct SavingsScan {
  SavingsBalances balance{};  // over every month scanned
  // What each calendar year scanned added to the balances, and whether it
  // held any entry of category 1 or 4: [0] today's year (its months up to
  // today's), [i] the year i years before. Years the scan did not reach
  // stay zero and false.
  std::array<SavingsBalances, SAVINGS_SCAN_YEARS> year_change{};
  std::array<bool, SAVINGS_SCAN_YEARS> year_found{};
  // An entry of category 1 or 4 was read; one without a row counts too.
  bool found = false;
};

// Sub-category rows 1..n, n being category 1's sub-category count held to
// the table (0..20).
int savings_rows(const CategoryInfo& info);

// Scans back from `today`, month by month: a month whose file does not open
// is missing, and when more than twelve months in a row are missing at the
// end of a calendar year the scan stops. With show_progress, "\r Read %s "
// and the file's name go to the console before each month is tried, as the
// savings list shows them. `scan` starts from zero.
void scan_savings(const char* file_prefix, int rows, HostDate today, bool show_progress, SavingsScan& scan);
