// Refusing a LEDGRIX_TODAY that is not a month.
#include "startup/today_variable.h"

#include <string>

#include "files/today.h"
#include "host/host.h"
#include "startup/program_name.h"

bool accept_today_variable() {
  HostDate month{};
  if (read_today_variable(month) != TodayVariable::INVALID) return true;
  // The name is looked up here, at the refusal, so a program with its own name must call
  // set_program_name before this check.
  const std::string message =
      std::string(program_name()) + ": " + TODAY_VARIABLE + " must be a month such as 1999-12\n";
  host_write_stderr(message.c_str());
  return false;
}
