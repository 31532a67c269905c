// The search through every entry of the ten years that end at today's
// month: the entries whose note, category name or sub-category name holds
// the text searched for, newest first.
#pragma once

#include <array>
#include <cstdint>

#include "base/ledger_types.h"
#include "host/host.h"
#include "ledger/month_file.h"
#include "ledger/search_text.h"

// The months searched: today's and the 119 before it, the months whose
// file names stand for one month each.
inline constexpr int SEARCH_MONTHS = 120;

// Matches beyond this many are counted and summed but not kept, as the
// detail viewer keeps at most its 800 rows.
inline constexpr int SEARCH_MAX_HITS = 800;

struct SearchHit {
  int32_t month_label;  // calendar year * 100 + month of the file
  int32_t number;       // category * 100 + sub-category, as the detail viewer reads the code bytes
  int32_t amount;
  LedgerRecord record;
};

struct SearchResult {
  std::array<SearchHit, SEARCH_MAX_HITS> hits;
  int kept = 0;        // hits[0..kept-1], newest first
  uint64_t found = 0;  // every match, those not kept included
  int64_t total = 0;   // of every match's amount, held to the 64-bit range
};

// Newest first is by month, then by the day written in the entry, then the
// later entry of the file first. `result` starts from nothing.
void search_entries(const char* file_prefix, HostDate today, const SearchPattern& pattern, const CategoryNames& names,
                    SearchResult& result);

// The total the detail viewer of the month and code heads its list with:
// the sum of the entries it lists (for a code of sub-category 00, the
// whole category's; for code 1, every entry's, shown as 0).
int64_t month_code_total(const char* file_prefix, int32_t month_label, int32_t number);
