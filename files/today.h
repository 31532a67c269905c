// Today's month. A month file's name holds only the last digit of its year,
// so the decade a ledger opens on follows from today's date: LEDGRIX_TODAY
// (a month such as "1999-12" or "199912") stands in for the clock, so that
// an old ledger opens on its own years. Every host's host_today() goes
// through here.
#pragma once

#include <string_view>

#include "host/host.h"

inline constexpr char TODAY_VARIABLE[] = "LEDGRIX_TODAY";

// "YYYY-MM" or "YYYYMM": four digits of a year from 1900 to 9999 and two of
// a month from 01 to 12, nothing before or after. False for anything else
// ("12-1999", "1999-13", "1999", "1999-1", " 1999-12").
bool parse_month_text(std::string_view text, HostDate& month);

enum class TodayVariable {
  UNSET,    // not set, or empty: the clock decides
  MONTH,    // a month, stored in `month`
  INVALID,  // set to something that is not a month
};
TodayVariable read_today_variable(HostDate& month);

// The local date's month (January 1970 if the clock cannot be read).
HostDate clock_month();

// The local date with its day (1..31), for a program that says when it made
// a file. False, with nothing set, when the clock cannot be read.
bool clock_date(HostDate& month, int& day);

// LEDGRIX_TODAY when it holds a month, else the clock. An invalid value is
// refused by the program's entry before anything is read; should one reach
// here, the clock decides.
HostDate today_month();
