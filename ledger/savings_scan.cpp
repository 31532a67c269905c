// Scanning the month files for the savings balances.
#include "ledger/savings_scan.h"

#include <array>
#include <cstddef>

#include "ledger/month_file.h"
#include "screen/console.h"

namespace {

// A whole calendar year without files, and then some, ends the scan.
constexpr int MISSING_MONTHS_LIMIT = 12;

// A balance would need billions of entries to leave 64 bits; it then stops
// at the limit instead of wrapping.
void subtract_from(int64_t& balance, int64_t amount) {
  if (__builtin_sub_overflow(balance, amount, &balance)) balance = amount > 0 ? INT64_MIN : INT64_MAX;
}

// True for an entry that may be a savings entry: one of the savings
// categories, or one whose codes are not four digits, which only the
// general decoding can judge. Computed without a branch, since savings
// entries come in no order a branch could foresee.
bool may_be_savings_entry(const LedgerRecord& record) {
  static_assert(SAVINGS_INCOME_CATEGORY < 10 && SAVINGS_DEPOSIT_CATEGORY < 10);
  const char (&field)[2] = record.category_code;
  const bool savings_category =
      (field[0] == '0') & ((field[1] == '0' + SAVINGS_INCOME_CATEGORY) | (field[1] == '0' + SAVINGS_DEPOSIT_CATEGORY));
  return savings_category | !codes_are_digits(record);
}

// Up to this many entries are sifted at a time: a read buffer's worth.
constexpr std::size_t SIFTED_ENTRIES = INPUT_BUFFER_BYTES / LEDGER_RECORD_BYTES;
static_assert(SIFTED_ENTRIES <= UINT16_MAX);

// `count` (at most SIFTED_ENTRIES) entries into the balances: first the
// place of every entry is written and kept only where it may matter, then
// those few are decoded.
void add_savings_entries(const LedgerRecord* records, std::size_t count, int rows, SavingsScan& scan) {
  std::array<uint16_t, SIFTED_ENTRIES> places;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    places[kept] = static_cast<uint16_t>(i);
    kept += may_be_savings_entry(records[i]) ? 1 : 0;
  }
  for (std::size_t k = 0; k < kept; ++k) {
    const LedgerRecord& record = records[places[k]];
    const int32_t number = decode_combined_code_fast(record);
    const int category = number / 100;
    if (category != SAVINGS_INCOME_CATEGORY && category != SAVINGS_DEPOSIT_CATEGORY) continue;
    // An entry without a row still shows that there is something to list.
    scan.found = true;
    const int subcategory = number % 100;
    if (subcategory >= 1 && subcategory <= rows) subtract_from(scan.balance[subcategory], decode_amount_fast(record));
  }
}

// Reads one month. False when its file does not open.
bool read_savings_month(const char* file_name, int rows, SavingsScan& scan) {
  MonthFileReader reader;
  if (file_name[0] == '\0' || !reader.open(file_name)) return false;
  const LedgerRecord* records = nullptr;
  while (const std::size_t count = reader.next_entries(records)) {
    for (std::size_t done = 0; done < count; done += SIFTED_ENTRIES) {
      add_savings_entries(records + done, count - done < SIFTED_ENTRIES ? count - done : SIFTED_ENTRIES, rows, scan);
    }
  }
  reader.close();
  return true;
}

}  // namespace

int savings_rows(const CategoryInfo& info) {
  const int count = info[SAVINGS_INCOME_CATEGORY].count;
  if (count < 0) return 0;
  return count > MAX_SUBCATEGORIES ? MAX_SUBCATEGORIES : count;
}

void scan_savings(const char* file_prefix, int rows, HostDate today, bool show_progress, SavingsScan& scan) {
  scan = SavingsScan{};
  PathBuffer file_name;
  int missing_months = 0;
  int year = today.year_since_1900;
  int month = today.month;
  for (int back = 0;; ++back) {
    // Each year is read into the running balances; what it added is the
    // difference, and its own found flag is the scan's, cleared for it.
    const SavingsBalances before = scan.balance;
    const bool found_before = scan.found;
    scan.found = false;
    for (; month >= 1; --month) {
      form_month_file_name(file_name.data(), file_name.size(), file_prefix, year, month);
      if (show_progress) console_printf("\r Read %s ", file_name.data());
      if (read_savings_month(file_name.data(), rows, scan)) {
        missing_months = 0;
      } else {
        ++missing_months;
      }
    }
    for (int k = 0; k < CATEGORY_SLOTS; ++k) {
      // Both are sums of the same entries, so the difference fits unless a
      // balance saturated; it is then held to the range as well.
      int64_t change = 0;
      if (__builtin_sub_overflow(scan.balance[k], before[k], &change)) {
        change = scan.balance[k] < 0 ? INT64_MIN : INT64_MAX;
      }
      scan.year_change[back][k] = change;
    }
    scan.year_found[back] = scan.found;
    scan.found = scan.found || found_before;

    if (missing_months > MISSING_MONTHS_LIMIT) return;
    month = 12;
    --year;
    if (year <= today.year_since_1900 - SAVINGS_SCAN_YEARS) return;
  }
}
