/*
 * Builds a three-month ledger around the current local month and puts it in a scratch directory.
 * browse_ledger works out the months first, because the entries carry their month's number and the
 * files their month's name. It then fills one string per file, which write_browse_ledger writes
 * out unchanged.
 */
#include "tests/support/browse_ledger.h"

#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

LedgerMonth month_from_now(int delta) {
  const LocalMonth now = local_month_now();
  // Counting months from zero lets delta cross a year boundary. From January 2025 with delta -1
  // the index is 125 * 12 + 0 - 1 = 1499, which gives back year 124 and month 12, December 2024.
  const int index = now.year_since_1900 * 12 + (now.month - 1) + delta;
  LedgerMonth month{index / 12, index % 12 + 1, ""};
  month.file = month_file_name(month.year_since_1900, month.month);
  return month;
}

BrowseLedger browse_ledger() {
  BrowseLedger ledger;
  ledger.target = month_from_now(-1);
  ledger.newest = month_from_now(0);
  ledger.previous = month_from_now(-2);
  ledger.start_month = std::to_string(ledger.target.month);
  ledger.categories = category_file({{"+収入", "給与,賞与"},
                                     {"-食費", "外食,食材,菓子"},
                                     {"-住居費", "家賃"},
                                     {"-預金", "定期預金,積立"},
                                     {"-雑費", "日用品,交際"}});
  ledger.profile = "0,0,0,1,0,\r\n";

  // 30 entries: more than the detail viewer's 18 rows for the month, and
  // more than one page of category 1 and of category 2.
  const struct {
    int category;
    int subcategory_count;
    int amount;
  } kinds[] = {{1, 2, 21000}, {2, 3, -1280}, {1, 2, 4300}, {3, 1, -65000}, {4, 2, -15000}, {5, 2, -980}};
  const int m = ledger.target.month;
  for (int i = 0; i < 30; ++i) {
    const auto& kind = kinds[i % 6];
    // Days stop at 28 so that they exist in February too; entries 28 and 29 fall on days 1 and 2
    // again.
    const int day = i % 28 + 1;
    const int subcategory = i % kind.subcategory_count + 1;
    const std::string note = sjis("メモ") + std::to_string(i);
    // Entry 7, for example, is of the second kind: day 8, category 2, sub-category 2, amount -1280
    // * 8 = -10240.
    ledger.target_entries += ledger_record(m, day, kind.category, subcategory, kind.amount * (i + 1), note);
  }
  const int n = ledger.newest.month;
  ledger.newest_entries =
      ledger_record(n, 1, 1, 1, 312000, sjis("給与振込")) + ledger_record(n, 3, 2, 1, -1200, sjis("ランチ")) +
      ledger_record(n, 8, 4, 2, -30000, sjis("積立へ")) + ledger_record(n, 9, 5, 2, -45000, sjis("祝い"));
  const int p = ledger.previous.month;
  ledger.previous_entries = ledger_record(p, 25, 1, 1, 298000, sjis("給与振込")) +
                            ledger_record(p, 12, 2, 2, -8700, sjis("市場")) +
                            ledger_record(p, 27, 4, 1, -20000, sjis("定期へ"));
  return ledger;
}

void write_browse_ledger(const TempDir& directory, const BrowseLedger& ledger) {
  directory.write("LEDGRIX.DAT", ledger.categories);
  directory.write("HIMOKSUM.PRF", ledger.profile);
  directory.write(ledger.target.file, ledger.target_entries);
  directory.write(ledger.newest.file, ledger.newest_entries);
  directory.write(ledger.previous.file, ledger.previous_entries);
}
