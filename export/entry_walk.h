// Every stored entry of the month files in a range of months, oldest month
// first and in file order within a month, with what the entries and journal
// exports say about it: its date, its codes as the yearly aggregation reads
// them, where it came from. A missing month file is a month without
// entries; a trailing fragment shorter than an entry is not an entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/ledger_types.h"
#include "host/host.h"
#include "ledger/month_file.h"

// A file name holds only the last digit of its year, so 120 months are
// every month file a directory can hold; a longer range would read each
// file twice, under two different years.
inline constexpr int MAX_RANGE_MONTHS = 120;

// The block that holds a month file's own name ("LEDGRIX.048" and NUL).
inline constexpr std::size_t FILE_NAME_BYTES = 16;

// Months as serial numbers: year since 1900 * 12 + month - 1.
struct MonthRange {
  int first;
  int last;
};

// The range from --from and --to: `to` defaults to today's month, `from` to
// 119 months before `to`. False, with `problem` set, when `from` comes after
// `to` or the range holds more than MAX_RANGE_MONTHS months.
bool resolve_month_range(std::optional<HostDate> from, std::optional<HostDate> to, HostDate today, MonthRange& range,
                         std::string& problem);

struct WalkedEntry {
  LedgerRecord record;
  DecodedEntry codes;     // as the yearly aggregation reads them
  bool has_slot;          // both codes lie within the tables (0..20)
  int year;               // calendar year of the file's month
  int month;              // 1..12
  int day;                // the stored day if it is a real day of that month, else 0
  const char* file_name;  // "LEDGRIX.048" in FILE_NAME_BYTES, while the walk stands on it
  std::size_t file_name_length;
  int64_t number;  // 1 for the file's first entry
};

class EntryWalk {
 public:
  // file_prefix is DataDir + "LEDGRIX.".
  EntryWalk(const char* file_prefix, MonthRange range);
  bool next(WalkedEntry& entry);

 private:
  bool open_next_month();

  const char* prefix_;
  MonthRange range_;
  int next_month_;
  bool file_open_ = false;
  int year_ = 0;
  int month_ = 0;
  int64_t number_ = 0;
  PathBuffer path_{};
  char file_name_[FILE_NAME_BYTES] = {};
  std::size_t file_name_length_ = 0;
  MonthFileReader reader_;
};

// The four date bytes of an entry as stored: month and day side by side.
struct StoredDate {
  char bytes[4];
};
StoredDate stored_date_of(const LedgerRecord& record);

// The day (1..31) that two stored day bytes name, when they are two digits
// of a real day of that month (leap years counted), else 0.
int real_day(const char (&stored_day)[2], int year, int month);
