/*
 * Writes a ledger of nearly ten years whose contents follow from year and month alone, so that
 * each run gives the same files, and provides a second search to check results against. The ledger
 * has one category file and one file per month. The search is a Python script run through
 * run_process on entries exported as CSV.
 */
#include "tests/support/ten_year_ledger.h"

#include <stdexcept>
#include <string>

#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

namespace {

std::string month_entries(int year, int month) {
  // Grows by one each month, so the notes rotate every 3 and 4 months and the amounts vary without
  // chance.
  const int k = year * 12 + month;
  // Half-width, full-width and lower-case spellings are mixed on purpose for the search: the
  // script's fold makes "ＡＴＭ" and "atm" equal.
  const char* const dining_notes[] = {"ｲﾝﾀｰﾈｯﾄ注文", "インターネット", "ランチ"};
  const char* const food_notes[] = {"ＡＴＭ手数料", "atm", "アイス", "ｶﾞｽ屋の弁当"};
  std::string bytes;
  bytes += ledger_record(month, 25, 1, 1, 300000 + (year % 7) * 1000 + month * 100, sjis("給与振込"));
  if (month == 6 || month == 12) bytes += ledger_record(month, 10, 1, 2, 500000 + year * 10, sjis("賞与"));
  // Amounts run from 3000 to 7900 in steps of 100. For March 2020 k is 24243, the remainder is 9,
  // and the entry is -3900 with the first note.
  bytes += ledger_record(month, 3 + month % 5, 2, 1, -(3000 + (k * 13) % 50 * 100), sjis(dining_notes[k % 3]));
  bytes += ledger_record(month, 12, 2, 2, -(8000 + (k * 31) % 90 * 100), sjis(food_notes[k % 4]));
  bytes += ledger_record(month, 27, 3, 1, -98000, sjis("家賃"));
  bytes += ledger_record(month, 26, 4, 1, -20000, sjis("定期へ"));
  bytes += ledger_record(month, 26, 4, 2, -(5000 + month * 100), sjis("ネット積立"));
  bytes += ledger_record(month, 20, 5, 1, -(4000 + (k * 7) % 30 * 100), sjis("光"));
  bytes += ledger_record(month, 20, 5, 2, -3000, sjis("携帯"));
  return bytes;
}

}  // namespace

void write_ten_year_ledger(const TempDir& directory) {
  directory.write("LEDGRIX.DAT", category_file({{"+収入", "給与,賞与"},
                                                {"-食費", "外食,食材"},
                                                {"-住居費", "家賃"},
                                                {"-預金", "定期預金,積立"},
                                                {"-通信費", "ネット回線,電話"}}));
  directory.write("HIMOKSUM.PRF", "0,0,0,1,\r\n");
  // From April 2017 on: the first accounting year the summary shows whole.
  // (February and March 2017 would share their names with those months
  // of 2027, after today.)
  for (int back = 0; back < 118; ++back) {
    // Months are numbered from 0 here, so stepping back crosses a year end without a special case:
    // 24324 is January 2027 and 24323 is December 2026.
    const int serial = TEN_YEAR_TODAY_YEAR * 12 + (TEN_YEAR_TODAY_MONTH - 1) - back;
    const int year = serial / 12;
    const int month = serial % 12 + 1;
    // Leaves a gap of two months without files inside the range.
    if (year == 2024 && (month == 8 || month == 9)) continue;
    directory.write(month_file_name(year - 1900, month), month_entries(year, month));
  }
}

// Ask this before search_oracle: without python3 the path is empty, the child ends with 127 and
// search_oracle throws.
bool python3_available() { return !find_on_path("python3").empty(); }

// The first output line has the number of hits and the sum of their amounts; one line per hit
// follows, latest first.
std::string search_oracle(const std::string& entries_csv, const std::string& pattern_utf8) {
  static const char* const SCRIPT = R"(
import csv, io, sys, unicodedata
def fold(text):
    return unicodedata.normalize('NFKC', text).upper()
pattern = fold(sys.argv[1])
rows = list(csv.DictReader(io.StringIO(sys.stdin.read())))
hits = [r for r in rows
        if pattern in fold(r['note']) or pattern in fold(r['category']) or pattern in fold(r['subcategory'])]
hits.sort(key=lambda r: (r['date'][:7], int(r['stored_date'][2:4]), int(r['record'])), reverse=True)
print(len(hits), sum(int(r['amount']) for r in hits))
for r in hits:
    print('%s|%s|%s%s|%s|%s' % (r['date'][:7], r['stored_date'][2:4], r['category_code'], r['subcategory_code'],
                                r['amount'], r['note'].rstrip()))
)";
  ProcessCall call;
  call.argv = {find_on_path("python3"), "-c", SCRIPT, pattern_utf8};
  call.input = entries_csv;
  // Makes Python read and write UTF-8 on its streams whatever the locale of the test run.
  call.environment = {{"PYTHONIOENCODING", "utf-8"}};
  const ProcessResult result = run_process(call);
  if (result.status != 0) throw std::runtime_error("the search oracle failed: " + result.err);
  return result.out;
}
