// Scanning the month files for the savings balances.
#include "ledger/savings_scan.h"

#include <cstddef>
#include <cstring>

#include "ledger/month_file.h"
#include "screen/progress_line.h"

namespace {

// A whole calendar year without files, and then some, ends the scan.
constexpr int MISSING_MONTHS_LIMIT = 12;

// A balance would need billions of entries to leave 64 bits; it then stops
// at the limit instead of wrapping.
void subtract_from(int64_t& balance, int64_t amount) {
  if (__builtin_sub_overflow(balance, amount, &balance)) balance = amount > 0 ? INT64_MIN : INT64_MAX;
}

// The entries the scan looks at: those of the two savings categories, as
// their category bytes are written (two digits), and any whose codes only
// the general parser can read.
CodeSieve savings_sieve() {
  static_assert(SAVINGS_INCOME_CATEGORY < 10 && SAVINGS_DEPOSIT_CATEGORY < 10);
  // The category's two bytes only: the first two in memory, whatever the
  // machine's byte order.
  const char mask[4] = {'\xff', '\xff', '\0', '\0'};
  const char income[4] = {'0', static_cast<char>('0' + SAVINGS_INCOME_CATEGORY), '\0', '\0'};
  const char deposit[4] = {'0', static_cast<char>('0' + SAVINGS_DEPOSIT_CATEGORY), '\0', '\0'};
  CodeSieve sieve{};
  std::memcpy(&sieve.mask, mask, sizeof sieve.mask);
  std::memcpy(&sieve.first, income, sizeof sieve.first);
  std::memcpy(&sieve.second, deposit, sizeof sieve.second);
  return sieve;
}

// Reads one month. False when its file does not open.
bool read_savings_month(const char* file_prefix, int year, int month, int rows, SavingsScan& scan) {
  MonthFileReader reader;
  PathBuffer file_name;
  if (!open_month_file(reader, file_name, file_prefix, year, month)) return false;
  static const CodeSieve sieve = savings_sieve();
  const LedgerRecord* records = nullptr;
  while (const std::size_t count = reader.next_entries(records)) {
    for_each_let_through(sieve, records, count, [&](std::size_t i) {
      const LedgerRecord& record = records[i];
      const int32_t number = decode_combined_code_fast(record);
      const int category = number / 100;
      if (category != SAVINGS_INCOME_CATEGORY && category != SAVINGS_DEPOSIT_CATEGORY) return;
      // An entry without a row still shows that there is something to list.
      scan.found = true;
      const int subcategory = number % 100;
      if (subcategory >= 1 && subcategory <= rows) subtract_from(scan.balance[subcategory], decode_amount_fast(record));
    });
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
      if (show_progress) console_progress_line(" Read ", file_name.data(), " ");
      if (read_savings_month(file_prefix, year, month, rows, scan)) {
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
