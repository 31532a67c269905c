// Checking the command line and the usage text.
#include "viewer/command_line.h"

#include <string>

#include "files/encoding.h"
#include "screen/console.h"
#include "startup/decimal_argument.h"

namespace {

constexpr const char* CONTACT_ADDRESS = "ledgrix-summary@example.org";

}  // namespace

int16_t start_month_of(int argc, const char* const* argv) {
  int arguments = argc - 1;
  if (arguments < MIN_ARGUMENTS || arguments > MAX_ARGUMENTS) return 0;
  int32_t month = parse_decimal_argument(argv[1]);
  if (month < 1 || month > 12) return 0;
  return static_cast<int16_t>(month);
}

void print_usage(const char* program_name) {
  // Everything the program prints is Shift-JIS; the console converts back.
  std::string name;
  locale_to_cp932(program_name != nullptr ? program_name : "ledgrix-summary", name);
  console_printf("\nusage: %s  <n>   [stiff1..8] : n = 1..12\n", name.c_str());
  console_printf("  ex.  %s   4  16\n", name.c_str());
  console_printf("$Revision: 1.6 $  $Date: 99/01/23 19:06:48 $\n");
  console_printf("kumo. : %s\n", CONTACT_ADDRESS);
}
