// The months of a range inside the ten years a month file's name can stand
// for.
#include "export/ten_years.h"

#include <cstdio>

#include "files/today.h"
#include "ledger/month_file.h"

namespace {

constexpr int FIRST_YEAR = 1900;

std::string month_text(int serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", FIRST_YEAR + serial / 12, serial % 12 + 1);
  return text;
}

std::string span_text(int first, int last) {
  return first == last ? month_text(first) : month_text(first) + " to " + month_text(last);
}

}  // namespace

MonthRange accounting_year_range(int year, int start_month) {
  const int first = month_serial(year - FIRST_YEAR, start_month);
  return MonthRange{first, first + 11};
}

TenYears check_ten_years(MonthRange range, HostDate today, std::string& note) {
  const int last_named = month_serial(today);
  const int first_named = last_named - (NAMED_MONTHS - 1);
  if (range.first >= first_named && range.last <= last_named) return TenYears::ALL_INSIDE;

  // A range holds at most as many months as the ten years, so the months
  // outside lie at one end of it, or are all of it.
  const bool none_inside = range.last < first_named || range.first > last_named;
  const int first_out = none_inside || range.first < first_named ? range.first : last_named + 1;
  const int last_out = none_inside || range.last > last_named ? range.last : first_named - 1;
  note = "left out " + span_text(first_out, last_out) +
         ": a month file's name stands only for a month of the ten years " + span_text(first_named, last_named) +
         " that end at today's month (" + TODAY_VARIABLE + " or the clock)";
  return none_inside ? TenYears::NONE_INSIDE : TenYears::SOME_INSIDE;
}
