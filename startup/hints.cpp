// The hints of start-up: plain ASCII lines on standard error.
#include "startup/hints.h"

#include <cstdio>
#include <string>

#include "files/input_file.h"
#include "files/paths.h"
#include "files/today.h"
#include "host/host.h"
#include "ledger/month_file.h"
#include "startup/data_dir.h"
#include "startup/latest_month.h"
#include "startup/program_name.h"

namespace {

// "2000-03".
std::string month_text(HostDate month) {
  char text[16];
  // The year is counted from 1900, so year_since_1900 = 100 with month 3 gives "2000-03".
  std::snprintf(text, sizeof text, "%04d-%02d", 1900 + month.year_since_1900, month.month);
  return text;
}

// A year of changes is a ledger kept up to date; more is one of another time.
constexpr int MONTHS_OF_ONE_YEAR = 12;

}  // namespace

// Returns the hint as text, line feed included, where the functions below write theirs to standard
// error; "" means there is nothing to say. latest_month packs the year since 1900 and the month as
// year * 100 + month: 10003 splits into 100 and 3, March 2000.
std::string another_decade_hint(const PathBuffer& data_dir, int16_t latest_month) {
  HostDate variable{};
  // Once the variable is set, even to something that is not a month, no hint is given.
  if (read_today_variable(variable) != TodayVariable::UNSET) return "";
  const HostDate read_as{latest_month / 100, latest_month % 100};
  HostDate changed{};
  // The newest change is no older than that of the month read: when that
  // one is recent, the other 119 names need no look.
  if (month_file_change(data_dir, read_as, changed) &&
      month_serial(read_as) - month_serial(changed) <= MONTHS_OF_ONE_YEAR) {
    return "";
  }
  if (!newest_month_file_change(data_dir, changed)) return "";
  // Exactly 12 months apart still counts as up to date, and so does a change later than the month
  // read, whose difference is negative; 13 months bring the hint.
  if (month_serial(read_as) - month_serial(changed) <= MONTHS_OF_ONE_YEAR) return "";
  char extension[4];
  month_file_extension(read_as.year_since_1900, read_as.month, extension);
  return std::string(program_name()) + ": " + MONTH_FILE_STEM + extension + " was last changed in " +
         month_text(changed) + " but is read as " + month_text(read_as) + "; for a ledger of that time run with " +
         TODAY_VARIABLE + "=" + month_text(changed) + "\n";
}

// Speaks only when the variable holds a month and its year lies before the first one searched;
// otherwise the empty result has some other cause.
void hint_after_no_data() {
  HostDate today{};
  if (read_today_variable(today) != TodayVariable::MONTH || today.year_since_1900 >= FIRST_SEARCHED_YEAR) return;
  const std::string hint = std::string(program_name()) + ": " + TODAY_VARIABLE + "=" + month_text(today) +
                           " lies before January 1990, and the search for the newest month goes back to January "
                           "1990 only\n";
  host_write_stderr(hint.c_str());
}

void hint_after_cant_open(const char* cp932_path) {
  const std::string variable = missing_drive_variable(cp932_path);
  if (variable.empty()) return;
  // The variable's name ends in the drive letter. back() needs a non-empty string, so the return
  // above must stay ahead of it.
  const char drive = variable.back();
  const std::string hint = std::string(program_name()) + ": drive " + drive + ": has no directory here; set " +
                           variable + " to the directory that holds that drive's files (for example " + variable +
                           "=/home/me/dos)\n";
  host_write_stderr(hint.c_str());
}

// Can write two hints, the missing drive's first. The second is for an unset or empty LEDGRIX
// only, as its advice is to set it.
void hint_after_missing_category_file(const char* cp932_path) {
  hint_after_cant_open(cp932_path);
  if (!data_dir_is_current_directory()) return;
  const std::string name = program_name();
  const std::string hint = name + ": no ledger in the current directory; run " + name +
                           " in the directory that holds LEDGRIX.DAT, or set LEDGRIX to the directory of the "
                           "ledger's LEDGRIX.ENV\n";
  host_write_stderr(hint.c_str());
}

// True tells the caller that the cause is named, so that it leaves out the hints about the path.
bool hint_if_out_of_descriptors(const InputFile& file) {
  if (!file.out_of_descriptors()) return false;
  const std::string hint = std::string(program_name()) + ": too many open files; raise the limit (ulimit -n)\n";
  host_write_stderr(hint.c_str());
  return true;
}
