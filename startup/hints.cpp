// The hints of start-up: plain ASCII lines on standard error.
#include "startup/hints.h"

#include <string>

#include "startup/data_dir.h"
#include "startup/program_name.h"
#include "host/host.h"
#include "files/input_file.h"
#include "files/paths.h"

void hint_after_cant_open(const char* cp932_path) {
  const std::string variable = missing_drive_variable(cp932_path);
  if (variable.empty()) return;
  const char drive = variable.back();
  const std::string hint = std::string(program_name()) + ": drive " + drive + ": has no directory here; set " +
                           variable + " to the directory that holds that drive's files (for example " + variable +
                           "=/home/me/dos)\n";
  host_write_stderr(hint.c_str());
}

void hint_after_missing_category_file(const char* cp932_path) {
  hint_after_cant_open(cp932_path);
  if (!data_dir_is_current_directory()) return;
  const std::string name = program_name();
  const std::string hint = name + ": no ledger in the current directory; run " + name +
                           " in the directory that holds LEDGRIX.DAT, or set LEDGRIX to the directory of the "
                           "ledger's LEDGRIX.ENV\n";
  host_write_stderr(hint.c_str());
}

bool hint_if_out_of_descriptors(const InputFile& file) {
  if (!file.out_of_descriptors()) return false;
  const std::string hint = std::string(program_name()) + ": too many open files; raise the limit (ulimit -n)\n";
  host_write_stderr(hint.c_str());
  return true;
}
