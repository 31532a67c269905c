// The savings list: for each sub-category k, what was booked to deposits
// (category 4, sub-category k) minus what came back as income (category 1,
// sub-category k), over the month files from today's month backwards. It
// does not depend on the accounting year on show.
#include "views/savings_list.h"

#include <cstring>

#include "host/host.h"
#include "ledger/month_file.h"
#include "screen/amount_format.h"
#include "screen/console.h"
#include "screen/console_escapes.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace {

constexpr int INCOME_CATEGORY = 1;
constexpr int DEPOSIT_CATEGORY = 4;
// The scan covers today's calendar year and the nine before it.
constexpr int SCANNED_YEARS = 10;
// A whole calendar year without files, and then some, ends the scan.
constexpr int MISSING_MONTHS_LIMIT = 12;

//  \tこもれびやのへそくり\n
constexpr const char* TITLE =
    " \t\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x82\xd6\x82\xbb\x82\xad\x82\xe8\n";
//  No  1.[収  入]  4.[預  金]  残高:4.- 1.\n
constexpr const char* COLUMN_HEADER =
    " No  1.[\x8e\xfb  \x93\xfc]  4.[\x97\x61  \x8b\xe0]  \x8e\x63\x8d\x82:4.- 1.\n";
constexpr const char* COLUMN_RULE = " --  ----------  ----------  -----------\n";
// 復帰_<tab>:, on row 25
constexpr const char* PROMPT = "\x95\x9c\x8b\x41_<tab>:";
constexpr int PROMPT_ROW = 25;

struct SavingsScan {
  int64_t balance[CATEGORY_SLOTS] = {};  // by sub-category; 1..rows are used
  bool found = false;
};

// Reads one month. False when its file does not open.
bool read_savings_month(const char* file_name, int rows, SavingsScan& scan) {
  MonthFileReader reader;
  if (file_name[0] == '\0' || !reader.open(file_name)) return false;
  LedgerRecord record;
  while (reader.next(record)) {
    const int32_t number = decode_combined_code(record);
    const int category = number / 100;
    const int subcategory = number % 100;
    if (category != INCOME_CATEGORY && category != DEPOSIT_CATEGORY) continue;
    // An entry without a row still shows that there is something to list.
    scan.found = true;
    if (subcategory >= 1 && subcategory <= rows) {
      scan.balance[subcategory] -= decode_ledger_record(record).amount;
    }
  }
  reader.close();
  return true;
}

void scan_back_from_today(const char* file_prefix, int rows, SavingsScan& scan) {
  const HostDate today = host_today();
  PathBuffer file_name;
  int missing_months = 0;
  int year = today.year_since_1900;
  int month = today.month;
  for (;;) {
    for (; month >= 1; --month) {
      form_month_file_name(file_name.data(), file_name.size(), file_prefix, year, month);
      console_printf("\r Read %s ", file_name.data());
      if (read_savings_month(file_name.data(), rows, scan)) {
        missing_months = 0;
      } else {
        ++missing_months;
      }
    }
    if (missing_months > MISSING_MONTHS_LIMIT) return;
    month = 12;
    --year;
    if (year <= today.year_since_1900 - SCANNED_YEARS) return;
  }
}

void print_name_column(const CategoryName& name) {
  console_printf("%-12.*s", static_cast<int>(strnlen(name.data(), NAME_BYTES - 1)), name.data());
}

}  // namespace

int show_savings_list(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names) {
  // Sub-category rows 1..n, n being category 1's sub-category count.
  const int rows = info[INCOME_CATEGORY].count;
  SavingsScan scan;
  scan_back_from_today(file_prefix, rows, scan);
  if (!scan.found) return 0;

  console_escape(ESC_CLEAR_SCREEN);
  console_printf("%s%s%s", TITLE, COLUMN_HEADER, COLUMN_RULE);
  for (int k = 1; k <= rows; ++k) {
    console_printf("%3d  ", k);
    print_name_column(names[INCOME_CATEGORY][k]);
    print_name_column(names[DEPOSIT_CATEGORY][k]);
    print_figure(scan.balance[k], FigureSign::SIGNED, SPACED_FIELD);
    console_printf("\n");
  }
  console_cursor_to(PROMPT_ROW, 1);
  console_printf("%s", PROMPT);

  while (read_scan_code() != SCAN_TAB) {
  }
  return -1;
}
