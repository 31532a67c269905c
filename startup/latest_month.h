// The newest month with data: the accounting year the summary opens on is
// the one that holds it.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"
#include "host/host.h"

// What the programs say when find_latest_month finds no month.
inline constexpr char NO_DATA_MESSAGE[] = "No data-file.\n";

// Years before this (since 1900) are never searched.
inline constexpr int FIRST_SEARCHED_YEAR = 90;

// Searches back from today's month to January 1990 for the first month whose
// file (DataDir + "LEDGRIX." + extension) holds at least one byte. Returns
// year since 1900 * 100 + month (9803 for March 1998), or 0 when there is
// none. Only the last digit of the year is in a file name, so a file ten
// years older than the month tried counts for it.
int16_t find_latest_month(const PathBuffer& data_dir);

// The newest local month in which one of the month files (the 120 names
// in DataDir) was last changed. False when there is none of them.
bool newest_month_file_change(const PathBuffer& data_dir, HostDate& month);

// The local month in which the file of `month` (the one name of it) was last
// changed. False when there is no such file.
bool month_file_change(const PathBuffer& data_dir, HostDate month, HostDate& changed);

// The accounting years the browser may show for the newest month with data
// (a find_latest_month result) and the start month: each accounting year is
// named by the calendar year it starts in, in years since 1900.
struct AccountingYears {
  int16_t latest;    // the year that holds latest_month, the one shown first
  int16_t earliest;  // nine calendar years before the year of latest_month
};
AccountingYears accounting_years(int16_t latest_month, int16_t start_month);
