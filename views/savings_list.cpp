// The savings list: for each sub-category k, what was booked to deposits
// (category 4, sub-category k) minus what came back as income (category 1,
// sub-category k), over the month files from today's month backwards (the
// scan is ledger/savings_scan's). It does not depend on the accounting year
// on show.
#include "views/savings_list.h"

#include <cstring>

#include "host/host.h"
#include "ledger/savings_scan.h"
#include "screen/amount_format.h"
#include "screen/console.h"
#include "screen/console_escapes.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "views/help_pages.h"

namespace {

//  \tこもれびやのへそくり\n
constexpr const char* TITLE = " \t\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x82\xd6\x82\xbb\x82\xad\x82\xe8\n";
//  No  1.[収  入]  4.[預  金]  残高:4.- 1.\n
constexpr const char* COLUMN_HEADER = " No  1.[\x8e\xfb  \x93\xfc]  4.[\x97\x61  \x8b\xe0]  \x8e\x63\x8d\x82:4.- 1.\n";
constexpr const char* COLUMN_RULE = " --  ----------  ----------  -----------\n";
// 復帰_<tab>:, on row 25
constexpr const char* PROMPT = "\x95\x9c\x8b\x41_<tab>:";
constexpr int PROMPT_ROW = 25;

void print_name_column(const CategoryName& name) {
  console_printf("%-12.*s", static_cast<int>(strnlen(name.data(), NAME_BYTES - 1)), name.data());
}

}  // namespace

int show_savings_list(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names) {
  const int rows = savings_rows(info);
  // About 2 KB of balances.
  SavingsScan scan;
  scan_savings(file_prefix, rows, host_today(), true, scan);
  if (!scan.found) return 0;

  console_escape(ESC_CLEAR_SCREEN);
  console_printf("%s%s%s", TITLE, COLUMN_HEADER, COLUMN_RULE);
  for (int k = 1; k <= rows; ++k) {
    console_printf("%3d  ", k);
    print_name_column(names[SAVINGS_INCOME_CATEGORY][k]);
    print_name_column(names[SAVINGS_DEPOSIT_CATEGORY][k]);
    print_figure(scan.balance[k], FigureSign::SIGNED, SPACED_FIELD);
    console_printf("\n");
  }
  console_cursor_to(PROMPT_ROW, 1);
  console_printf("%s", PROMPT);

  // Every key but TAB is ignored, and the help keys open the help window.
  for (;;) {
    const ScanCode key = read_scan_code();
    if (key == SCAN_TAB) return -1;
    if (is_help_key(key)) show_help_window(SAVINGS_LIST_HELP);
  }
}
