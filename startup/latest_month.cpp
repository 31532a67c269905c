// The search for the newest month that has data.
#include "startup/latest_month.h"

#include "files/input_file.h"
#include "host/host.h"
#include "ledger/month_file.h"
#include "startup/data_dir.h"

namespace {

// The newest year whose months still fit a 16-bit year * 100 + month.
constexpr int LAST_CODED_YEAR = 326;

bool month_has_data(const char* name) {
  InputFile file;
  if (!file.open(name)) return false;
  // A size says so without copying the first 64 KiB of the file.
  return file.size_at_open() > 0 || file.get_byte() != INPUT_END;
}

}  // namespace

int16_t find_latest_month(const PathBuffer& data_dir) {
  PathBuffer prefix{};
  // A prefix that does not fit leaves no month file that could be named.
  if (!form_data_file_name(prefix, data_dir, MONTH_FILE_STEM)) return 0;

  HostDate today = host_today();
  int year = today.year_since_1900;
  int month = today.month < 1 ? 1 : today.month > 12 ? 12 : today.month;
  if (year > LAST_CODED_YEAR) {
    year = LAST_CODED_YEAR;
    month = 12;
  }
  PathBuffer name{};
  for (; year >= FIRST_SEARCHED_YEAR; --year, month = 12) {
    for (; month >= 1; --month) {
      if (!form_month_file_name(name.data(), name.size(), prefix.data(), year, month)) return 0;
      if (month_has_data(name.data())) return static_cast<int16_t>(year * 100 + month);
    }
  }
  return 0;
}

bool month_file_change(const PathBuffer& data_dir, HostDate month, HostDate& changed) {
  PathBuffer prefix{};
  PathBuffer name{};
  return form_data_file_name(prefix, data_dir, MONTH_FILE_STEM) &&
         form_month_file_name(name.data(), name.size(), prefix.data(), month.year_since_1900, month.month) &&
         file_modification_month(name.data(), changed);
}

bool newest_month_file_change(const PathBuffer& data_dir, HostDate& newest) {
  PathBuffer prefix{};
  if (!form_data_file_name(prefix, data_dir, MONTH_FILE_STEM)) return false;
  PathBuffer name{};
  bool any = false;
  for (int year_digit = 0; year_digit < 10; ++year_digit) {
    for (int month = 1; month <= 12; ++month) {
      if (!form_month_file_name(name.data(), name.size(), prefix.data(), year_digit, month)) return false;
      HostDate changed{};
      if (!file_modification_month(name.data(), changed)) continue;
      if (!any || month_serial(changed) > month_serial(newest)) newest = changed;
      any = true;
    }
  }
  return any;
}

AccountingYears accounting_years(int16_t latest_month, int16_t start_month) {
  // 16-bit arithmetic throughout, as the year codes are 16-bit.
  int16_t year = static_cast<int16_t>(latest_month / 100);
  AccountingYears years;
  years.earliest = static_cast<int16_t>(year - 9);
  // The accounting year of latest_month starts in its calendar year when the
  // month lies at or after the start month, else in the year before.
  years.latest = latest_month >= year * 100 + start_month ? year : static_cast<int16_t>(year - 1);
  return years;
}
