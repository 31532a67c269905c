// A ledger of ten years for the year comparison and the search: entries in
// every month from April 2017 to January 2027 (today for these tests), but
// for two months left out (August and September 2024), with
// notes in half-width and full-width forms and names that the search finds.
// The figures of each month differ, so that a sum over the wrong months
// shows.
#pragma once

#include <string>

#include "tests/support/fixtures.h"

inline constexpr const char* TEN_YEAR_TODAY = "2027-01";
inline constexpr int TEN_YEAR_TODAY_YEAR = 2027;
inline constexpr int TEN_YEAR_TODAY_MONTH = 1;

// Writes LEDGRIX.DAT, HIMOKSUM.PRF and the month files into the directory.
void write_ten_year_ledger(const TempDir& directory);

// The entries of `ledgrix-export entries` (CSV, UTF-8) whose note, category
// name or sub-category name holds `pattern_utf8`, as Python's NFKC folding
// and upper case compare text, newest first (month, stored day, place in
// the file). One line per entry, "YYYY-MM|DD|CCSS|amount|note" (the note
// without its trailing blanks), after a first line "count total". Throws
// when python3 is missing or the script fails; python3_available() tells.
std::string search_oracle(const std::string& entries_csv, const std::string& pattern_utf8);
bool python3_available();
