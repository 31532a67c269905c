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

// Notes repeat: a family writes the same few dozen of them month after
// month. A note that passed the quick test is folded and compared once,
// and the verdict kept by its bytes for the rest of the search, so that
// the scan folds only notes it has not met.
constexpr int VERDICT_SLOTS_BITS = 12;
struct NoteVerdicts {
  struct Slot {
    char note[sizeof LedgerRecord::note];
    uint8_t state;  // 0 empty, 1 no match, 2 match
  };
  std::array<Slot, std::size_t{1} << VERDICT_SLOTS_BITS> slots;
};

// The note's 22 bytes as three words, the last overlapping the second
// (bytes 14..21), so that each is one load.
std::size_t note_slot(const char* note) {
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t c = 0;
  std::memcpy(&a, note, 8);
  std::memcpy(&b, note + 8, 8);
  std::memcpy(&c, note + sizeof LedgerRecord::note - 8, 8);
  const uint64_t mixed = (a * 0x9E3779B97F4A7C15u) ^ (b * 0xC2B2AE3D27D4EB4Fu) ^ (c * 0x165667B19E3779F9u);
  return static_cast<std::size_t>(mixed >> (64 - VERDICT_SLOTS_BITS));
}

bool note_matches(const SearchPattern& pattern, const char* note, NoteVerdicts& verdicts) {
  NoteVerdicts::Slot& slot = verdicts.slots[note_slot(note)];
  if (slot.state != 0 && std::memcmp(slot.note, note, sizeof slot.note) == 0) return slot.state == 2;
  const bool match = text_matches(pattern, note, sizeof slot.note);
  std::memcpy(slot.note, note, sizeof slot.note);
  slot.state = match ? 2 : 1;
  return match;
}

// Entries are given the quick test this many at a time.
constexpr std::size_t QUICK_RUN = 32;

struct Scan {
  const SearchPattern& pattern;
  SearchQuickTest quick;
  bool names_may_match;
  const NameMatches& names;
  NoteVerdicts& verdicts;
};

// Entries of a run that the quick test passes, or whose names match.
uint32_t candidates(const Scan& scan, const LedgerRecord* records, std::size_t count) {
  uint32_t bits = notes_may_match(scan.quick, records[0].note, sizeof(LedgerRecord), count);
  if (scan.names_may_match) {
    for (std::size_t i = 0; i < count; ++i) {
      const int32_t number = decode_combined_code_fast(records[i]);
      const bool named = number >= 0 && number < CODE_NUMBERS && scan.names[static_cast<std::size_t>(number)];
      bits |= static_cast<uint32_t>(named) << i;
    }
  }
  return bits;
}

bool entry_matches(const Scan& scan, const LedgerRecord& record) {
  if (scan.names_may_match) {
    const int32_t number = decode_combined_code_fast(record);
    if (number >= 0 && number < CODE_NUMBERS && scan.names[static_cast<std::size_t>(number)]) return true;
  }
  return note_matches(scan.pattern, record.note, scan.verdicts);
}

void search_month(const char* file_name, int32_t month_label, const Scan& scan, MonthHits& month,
                  SearchResult& result) {
  MonthFileReader reader;
  if (file_name[0] == '\0' || !reader.open(file_name)) return;
  const LedgerRecord* records = nullptr;
  uint32_t place = 0;
  while (const std::size_t count = reader.next_entries(records)) {
    for (std::size_t run = 0; run < count; run += QUICK_RUN) {
      const std::size_t in_run = count - run < QUICK_RUN ? count - run : QUICK_RUN;
      for (uint32_t bits = candidates(scan, records + run, in_run); bits != 0; bits &= bits - 1) {
        const std::size_t i = run + static_cast<std::size_t>(__builtin_ctz(bits));
        const LedgerRecord& record = records[i];
        if (!entry_matches(scan, record)) continue;
        const int32_t amount = decode_amount_fast(record);
        ++result.found;
        add_to(result.total, amount);
        if (month.room == 0) continue;
        keep(month,
             MonthHit{parse_decimal_field(record.entry_day, sizeof record.entry_day), place + static_cast<uint32_t>(i),
                      SearchHit{month_label, decode_combined_code_fast(record), amount, record}});
      }
    }
    place += static_cast<uint32_t>(count);
  }
  reader.close();
}

}  // namespace

void search_entries(const char* file_prefix, HostDate today, const SearchPattern& pattern, const CategoryNames& names,
                    SearchResult& result) {
  result.kept = 0;
  result.found = 0;
  result.total = 0;
  static NameMatches name_table;
  const bool names_may_match = match_names(pattern, names, name_table);
  static NoteVerdicts verdicts;
  for (NoteVerdicts::Slot& slot : verdicts.slots) slot.state = 0;
  const Scan scan{pattern, quick_test_of(pattern), names_may_match, name_table, verdicts};
  static MonthHits month;
  PathBuffer file_name;
  int year = today.year_since_1900;
  int month_number = today.month;
  for (int back = 0; back < SEARCH_MONTHS; ++back) {
    month.count = 0;
    month.room = SEARCH_MAX_HITS - result.kept;
    // The months searched are the ten years that end `today`, each file for
    // the month it stands for; a name that does not fit is no file.
    if (!form_month_file_name(file_name.data(), file_name.size(), file_prefix, year, month_number)) file_name[0] = '\0';
    search_month(file_name.data(), (1900 + year) * 100 + month_number, scan, month, result);
    std::sort_heap(month.heap.begin(), month.heap.begin() + month.count, newer);
    for (int i = 0; i < month.count; ++i)
      result.hits[static_cast<std::size_t>(result.kept++)] = month.heap[static_cast<std::size_t>(i)].hit;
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
      if (code == number || (whole_category && code / 100 == number / 100))
        add_to(total, decode_amount_fast(records[i]));
    }
  }
  reader.close();
  return total;
}
