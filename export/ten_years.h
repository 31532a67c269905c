// The months of an export's range that its month files can hold: a file
// stands for one month of the ten years that end at today's month, so the
// months of a range outside them are months without data, and the user is
// told which ones and why.
#pragma once

#include <string>

#include "export/entry_walk.h"
#include "host/host.h"

// The accounting year from start_month of `year` (a calendar year such as
// 1998) as a range of months.
MonthRange accounting_year_range(int year, int start_month);

enum class TenYears {
  ALL_INSIDE,   // every month of the range can have data
  SOME_INSIDE,  // `note` names the months left out
  NONE_INSIDE,  // no month can have data; `note` says so
};

// Which months of `range` lie outside the 120 months that end at `today`,
// and the line for standard error (without the program's name or a line
// end) that names them, the ten years and LEDGRIX_TODAY.
TenYears check_ten_years(MonthRange range, HostDate today, std::string& note);
