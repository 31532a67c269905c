// Walking the month files of a range, entry by entry.
#include "export/entry_walk.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns two optional months into a range of month serials, then walks that range's month files as
// one stream of entries. EntryWalk::next() opens files only as it needs them, through
// open_next_month(), which sets the year, month, file name and entry count that next() copies into
// each entry until another file opens.
constexpr int FIRST_YEAR = 1900;

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// March 2024 gives 124 * 12 + 2 = 1490; open_next_month() reverses it, 1490 / 12 = 124 and 1490 %
// 12 + 1 = 3.
int serial_of(HostDate month) { return month.year_since_1900 * 12 + month.month - 1; }

}  // namespace

bool resolve_month_range(std::optional<HostDate> from, std::optional<HostDate> to, HostDate today, MonthRange& range,
                         std::string& problem) {
  range.last = serial_of(to.value_or(today));
  range.first = from ? serial_of(*from) : range.last - (MAX_RANGE_MONTHS - 1);
  // A negative serial would give a month below 1 when taken apart, since -1 % 12 + 1 is 0.
  if (range.first < 0) range.first = 0;
  if (range.first > range.last) {
    problem = "--from comes after --to";
    return false;
  }
  // Only an explicit `from` can get here, as the default start makes exactly 120 months.
  if (range.last - range.first + 1 > MAX_RANGE_MONTHS) {
    problem = "a range holds at most 120 months: a month file's name has only the last digit of its year";
    return false;
  }
  return true;
}

StoredDate stored_date_of(const LedgerRecord& record) {
  StoredDate date;
  std::memcpy(date.bytes, record.entry_month, sizeof record.entry_month);
  std::memcpy(date.bytes + sizeof record.entry_month, record.entry_day, sizeof record.entry_day);
  return date;
}

int real_day(const char (&stored_day)[2], int year, int month) {
  const char tens = stored_day[0];
  const char ones = stored_day[1];
  // A blank in either place, as in " 5", makes the day 0.
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return 0;
  const int day = (tens - '0') * 10 + (ones - '0');
  return day >= 1 && day <= days_in_month(year, month) ? day : 0;
}

EntryWalk::EntryWalk(const char* file_prefix, MonthRange range)
    : prefix_(file_prefix), range_(range), next_month_(range.first) {}

bool EntryWalk::open_next_month() {
  while (next_month_ <= range_.last) {
    // Stepping on before the open means a month that fails to open is passed over, not tried
    // again.
    const int serial = next_month_++;
    year_ = FIRST_YEAR + serial / 12;
    month_ = serial % 12 + 1;
    // A name that does not fit names no file, and a month outside the ten
    // years its name stands for has none: months without entries.
    if (!open_month_file(reader_, path_, prefix_, year_ - FIRST_YEAR, month_)) continue;
    char extension[4];
    month_file_extension(year_ - FIRST_YEAR, month_, extension);
    const int length = std::snprintf(file_name_, sizeof file_name_, "%s%s", MONTH_FILE_STEM, extension);
    file_name_length_ = static_cast<std::size_t>(length);
    number_ = 0;
    return true;
  }
  return false;
}

bool EntryWalk::next(WalkedEntry& entry) {
  for (;;) {
    if (!file_open_) {
      if (!open_next_month()) return false;
      file_open_ = true;
    }
    if (const LedgerRecord* record = reader_.next()) {
      entry.record = *record;
      break;
    }
    // A file with no entry left, or none at all, sends the loop on to the next month.
    reader_.close();
    file_open_ = false;
  }
  entry.codes = decode_ledger_record_fast(entry.record);
  entry.has_slot = has_table_slot(entry.codes.category) && has_table_slot(entry.codes.subcategory);
  entry.year = year_;
  entry.month = month_;
  // The file's month decides which days exist, not the record's own month bytes: "31" in an April
  // file gives 0.
  entry.day = real_day(entry.record.entry_day, year_, month_);
  entry.file_name = file_name_;
  entry.file_name_length = file_name_length_;
  entry.number = ++number_;
  return true;
}
