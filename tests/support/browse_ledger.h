// A small ledger written around today's month (the program takes its newest
// month and the savings list its starting point from the clock) in which
// every view has something to show: five categories (so that the pop-up can
// mark a category from the fifth on), the entries of last month - the first
// month of the accounting year on show, more than a screen of them - a few of
// this month, and a few of the month before last, the last month of the year
// before.
#pragma once

#include <string>

#include "tests/support/fixtures.h"

struct LedgerMonth {
  int year_since_1900;
  int month;         // 1..12
  std::string file;  // "LEDGRIX." and its extension
};

// The month `delta` months from today's (0 this month, -1 last month).
LedgerMonth month_from_now(int delta);

struct BrowseLedger {
  LedgerMonth target;       // last month: slot 1 of the year on show
  LedgerMonth newest;       // this month: slot 2, the newest month with data
  LedgerMonth previous;     // the month before last: slot 12 of the year before
  std::string start_month;  // the command-line argument that starts the year with `target`
  std::string categories;   // LEDGRIX.DAT
  std::string profile;      // HIMOKSUM.PRF
  std::string target_entries;
  std::string newest_entries;
  std::string previous_entries;
};

BrowseLedger browse_ledger();

// Writes every file of the ledger into the directory.
void write_browse_ledger(const TempDir& directory, const BrowseLedger& ledger);
