// Searching the month files: every entry of each month is given the quick
// byte test of its note first, so that most entries cost a few vector
// operations; only those that pass are folded and compared. Names are
// compared once per code before the scan.
#include "ledger/entry_search.h"

#include <algorithm>
#include <cstring>

namespace {

// Combined codes 0..9999 (two digits each), as the detail viewer reads the
// code bytes.
constexpr int CODE_NUMBERS = 10000;
using NameMatches = std::array<bool, CODE_NUMBERS>;

bool name_matches(const SearchPattern& pattern, const CategoryName& name) {
  return text_matches(pattern, name.data(), strnlen(name.data(), NAME_BYTES - 1));
}

// For each code number, whether its category's or sub-category's name holds
// the text; a number without a slot in the table has no name.
bool match_names(const SearchPattern& pattern, const CategoryNames& names, NameMatches& matches) {
  matches.fill(false);
  bool any = false;
  for (int category = 0; category < CATEGORY_SLOTS; ++category) {
    const bool category_hit = name_matches(pattern, names[category][0]);
    for (int sub = 0; sub < 100; ++sub) {
      const bool hit = category_hit || (has_table_slot(sub) && name_matches(pattern, names[category][sub]));
      matches[static_cast<std::size_t>(category * 100 + sub)] = hit;
      any = any || hit;
    }
  }
  return any;
}

void add_to(int64_t& sum, int64_t amount) {
  if (__builtin_add_overflow(sum, amount, &sum)) sum = amount < 0 ? INT64_MIN : INT64_MAX;
}

// A month's matches are ranked newest first by (day, place in the file);
// only the newest ones that still fit the result are kept, in a heap whose
// top is the oldest of them.
struct MonthHit {
  int32_t day;
  uint32_t place;
  SearchHit hit;
};

bool newer(const MonthHit& a, const MonthHit& b) { return a.day != b.day ? a.day > b.day : a.place > b.place; }

struct MonthHits {
  std::array<MonthHit, SEARCH_MAX_HITS> heap;
  int count = 0;
  int room = 0;
};

void keep(MonthHits& month, const MonthHit& candidate) {
  if (month.room == 0) return;
  if (month.count < month.room) {
    month.heap[static_cast<std::size_t>(month.count++)] = candidate;
    std::push_heap(month.heap.begin(), month.heap.begin() + month.count, newer);
  } else if (newer(candidate, month.heap[0])) {
    std::pop_heap(month.heap.begin(), month.heap.begin() + month.count, newer);
    month.heap[static_cast<std::size_t>(month.count - 1)] = candidate;
    std::push_heap(month.heap.begin(), month.heap.begin() + month.count, newer);
  }
}

bool entry_matches(const SearchPattern& pattern, const LedgerRecord& record, bool names_may_match,
                   const NameMatches& names) {
  if (names_may_match) {
    const int32_t number = decode_combined_code_fast(record);
    if (number >= 0 && number < CODE_NUMBERS && names[static_cast<std::size_t>(number)]) return true;
  }
  return note_may_match(pattern, record.note) && text_matches(pattern, record.note, sizeof record.note);
}

void search_month(const char* file_name, int32_t month_label, const SearchPattern& pattern, bool names_may_match,
                  const NameMatches& names, MonthHits& month, SearchResult& result) {
  MonthFileReader reader;
  if (file_name[0] == '\0' || !reader.open(file_name)) return;
  const LedgerRecord* records = nullptr;
  uint32_t place = 0;
  while (const std::size_t count = reader.next_entries(records)) {
    for (std::size_t i = 0; i < count; ++i, ++place) {
      const LedgerRecord& record = records[i];
      if (!entry_matches(pattern, record, names_may_match, names)) continue;
      const int32_t amount = decode_amount_fast(record);
      ++result.found;
      add_to(result.total, amount);
      keep(month, MonthHit{parse_decimal_field(record.entry_day, sizeof record.entry_day), place,
                           SearchHit{month_label, decode_combined_code_fast(record), amount, record}});
    }
  }
  reader.close();
}

}  // namespace

void search_entries(const char* file_prefix, HostDate today, const SearchPattern& pattern,
                    const CategoryNames& names, SearchResult& result) {
  result.kept = 0;
  result.found = 0;
  result.total = 0;
  static NameMatches name_table;
  const bool names_may_match = match_names(pattern, names, name_table);
  static MonthHits month;
  PathBuffer file_name;
  int year = today.year_since_1900;
  int month_number = today.month;
  for (int back = 0; back < SEARCH_MONTHS; ++back) {
    month.count = 0;
    month.room = SEARCH_MAX_HITS - result.kept;
    form_month_file_name(file_name.data(), file_name.size(), file_prefix, year, month_number);
    search_month(file_name.data(), (1900 + year) * 100 + month_number, pattern, names_may_match, name_table, month,
                 result);
    std::sort_heap(month.heap.begin(), month.heap.begin() + month.count, newer);
    for (int i = 0; i < month.count; ++i) result.hits[static_cast<std::size_t>(result.kept++)] = month.heap[static_cast<std::size_t>(i)].hit;
    if (--month_number == 0) {
      month_number = 12;
      --year;
    }
  }
}

int64_t month_code_total(const char* file_prefix, int32_t month_label, int32_t number) {
  // Code 1 lists every entry of the month, whose header shows no total.
  if (number == 1) return 0;
  const bool whole_category = number % 100 == 0;
  PathBuffer file_name;
  if (!form_month_file_name(file_name.data(), file_name.size(), file_prefix, month_label / 100 - 1900,
                            month_label % 100)) {
    return 0;
  }
  MonthFileReader reader;
  if (!reader.open(file_name.data())) return 0;
  int64_t total = 0;
  const LedgerRecord* records = nullptr;
  while (const std::size_t count = reader.next_entries(records)) {
    for (std::size_t i = 0; i < count; ++i) {
      // As the detail viewer selects: the code itself, or with sub-category
      // 00 every entry of the category.
      const int32_t code = decode_combined_code_fast(records[i]);
      if (code == number || (whole_category && code / 100 == number / 100)) add_to(total, decode_amount_fast(records[i]));
    }
  }
  reader.close();
  return total;
}
