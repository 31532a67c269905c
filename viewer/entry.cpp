// The program's entry: the start-up chain, each link only after the one
// before it succeeded, then the summary browser in full-screen mode. Every
// stop of the chain has printed its own reason and ends with status 0; a
// LEDGRIX_TODAY that is not a month is refused first, with status 1.
#include "viewer/entry.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/ledger_types.h"
#include "host/host.h"
#include "screen/console.h"
#include "screen/console_escapes.h"
#include "startup/category_file.h"
#include "startup/data_dir.h"
#include "startup/hints.h"
#include "startup/latest_month.h"
#include "startup/program_name.h"
#include "startup/summary_profile.h"
#include "startup/today_variable.h"
#include "viewer/command_line.h"
#include "views/summary_browser.h"

namespace {

// The build gives the project's version.
constexpr char PROGRAM_VERSION[] = LEDGRIX_VERSION;

}  // namespace

int run_program(int argc, char** argv) {
  host_start();
  set_program_name("ledgrix-summary");

  // An option of its own, alone: no start month reads as "--version".
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    console_printf("ledgrix-summary %s\n", PROGRAM_VERSION);
    return 0;
  }

  int16_t start_month = start_month_of(argc, argv);
  if (start_month == 0) {
    print_usage(argc > 0 ? argv[0] : nullptr);
    return 0;
  }
  if (!accept_today_variable()) return 1;

  PathBuffer data_dir{};
  CategoryInfo info{};
  CategoryNames names{};
  if (find_data_dir(data_dir) == nullptr) return 0;
  console_printf("\rDATA DIR : %s\n", data_dir.data());
  if (read_category_file(data_dir, names, info) == 0) return 0;
  if (read_summary_profile(data_dir, info) == 0) return 0;
  if (argc > 2) {
    int16_t accepted = build_selection_list(argv + 2, argc - 2, info);
    console_printf("\r stiff    : [  %d  ]\n", accepted);
  }

  int16_t latest_month = find_latest_month(data_dir);
  if (latest_month == 0) {
    console_printf("%s", NO_DATA_MESSAGE);
    hint_after_no_data();
    return 0;
  }
  // Said at start and again below the last frame, which covers the first.
  const std::string decade_hint = another_decade_hint(data_dir, latest_month);
  host_write_stderr(decade_hint.c_str());
  AccountingYears years = accounting_years(latest_month, start_month);

  if (!host_has_terminal()) {
    host_write_stderr("ledgrix-summary: needs a terminal\n");
    return 1;
  }
  console_escape(ESC_HIDE_CURSOR);
  console_escape(ESC_HIDE_FUNCTION_LINE);
  run_summary_browser(data_dir, years.latest, years.earliest, start_month, info, names);
  // The last two rows are cleared and the cursor left on row 23.
  console_cursor_to(24, 1);
  console_escape(ESC_ERASE_BELOW);
  console_cursor_to(23, 1);
  console_escape(ESC_SHOW_CURSOR);
  console_escape(ESC_SHOW_FUNCTION_LINE);
  host_write_stderr(decade_hint.c_str());
  return 0;
}
