// Today's month: LEDGRIX_TODAY or the local clock.
#include "files/today.h"

#include <cstdlib>
#include <ctime>

namespace {

// Turns a strictly checked text or, failing that, the local clock into a HostDate whose year
// counts from 1900, as tm_year does, so both sources give the same form.
constexpr int FIRST_YEAR = 1900;

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects text that all_digits has passed; the callers' two or four digits cannot overflow an int.
int number_of(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool parse_month_text(std::string_view text, HostDate& month) {
  std::string_view year_digits;
  std::string_view month_digits;
  if (text.size() == 7 && text[4] == '-') {
    year_digits = text.substr(0, 4);
    month_digits = text.substr(5, 2);
  } else if (text.size() == 6) {
    year_digits = text.substr(0, 4);
    month_digits = text.substr(4, 2);
  } else {
    return false;
  }
  if (!all_digits(year_digits) || !all_digits(month_digits)) return false;
  const int year = number_of(year_digits);
  const int month_number = number_of(month_digits);
  if (year < FIRST_YEAR || month_number < 1 || month_number > 12) return false;
  // Written only once every check has passed, so a refused text leaves the caller's value alone;
  // "1999-12" gives {99, 12}.
  month = HostDate{year - FIRST_YEAR, month_number};
  return true;
}

TodayVariable read_today_variable(HostDate& month) {
  const char* value = std::getenv(TODAY_VARIABLE);
  if (value == nullptr || value[0] == '\0') return TodayVariable::UNSET;
  return parse_month_text(value, month) ? TodayVariable::MONTH : TodayVariable::INVALID;
}

HostDate clock_month() {
  // This preset is the result when clock_date fails, since it then leaves month untouched.
  HostDate month{70, 1};
  int day = 0;
  clock_date(month, day);
  return month;
}

bool clock_date(HostDate& month, int& day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  // tm_mon counts from 0, so December's 11 becomes 12.
  month = HostDate{local.tm_year, local.tm_mon + 1};
  day = local.tm_mday;
  return true;
}

HostDate today_month() {
  HostDate month{};
  // Only MONTH means month was filled in.
  if (read_today_variable(month) == TodayVariable::MONTH) return month;
  return clock_month();
}
