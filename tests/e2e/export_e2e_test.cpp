// ledgrix-export through the real executable, checked by real clients:
// hledger reads the journal (every transaction balances, and its monthly
// balance per account is the viewer's own yearly aggregation with the sign
// turned), ledger 3 reads it to the same totals, a strict CSV reader reads
// the summary (cell by cell the year tables) and the entries (one record
// per stored entry, amounts that add up), damaged files lose no entry and
// leak no control byte, and nothing is ever written into the data
// directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "ledger/accounting_year.h"
#include "ledger/month_file.h"
#include "startup/category_file.h"
#include "startup/summary_profile.h"
#include "tests/support/build_kind.h"
#include "tests/support/csv_reader.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/tmux_session.h"

namespace {

// One kind of entry the generated ledger holds, and the account the journal
// must book it to.
struct Kind {
  int category;
  int subcategory;
  const char* account;
};

const Kind KINDS[] = {
    {1, 1, "income:収入:給与"},
    {1, 2, "income:収入:賞与"},
    {1, 3, "income:収入:預金引出"},
    {2, 1, "expenses:食費:主食"},
    {2, 2, "expenses:食費:副食"},
    {2, 3, "expenses:食費:外食"},
    {2, 0, "expenses:食費:食費"},  // the category's own row: its own name, as the viewer shows it
    {2, 9, "expenses:食費:09"},    // beyond the category's list: no name, so its code
    {3, 1, "expenses:住居費:家賃"},
    {3, 2, "expenses:住居費:修繕"},
    {4, 1, "assets:預金:普通"} /* left out of the selected rows */,
    {4, 2, "assets:預金:定期"},
    {5, 1, "expenses:光熱 水道:電気"},  // two spaces folded: they would end the account name
    {5, 2, "expenses:光熱 水道:ガス"},
    {6, 1, "expenses:趣味,\"本\":a：b"},  // ":" would open a level
    {6, 2, "expenses:趣味,\"本\":c"},
    {7, 1, "expenses:雑費:01"},  // an empty name is its code
    {7, 2, "expenses:雑費:その他"},
    {9, 1, "assets:09:01"},          // a category beyond the file is never counted
    {25, 1, "assets:unknown:2501"},  // no slot in the tables
};

const CategoryLines CATEGORIES = {
    {"+収入", "給与,賞与,預金引出"}, {"-食費", "主食,副食,外食"}, {"-住居費", "家賃,修繕"}, {"-預金", "普通,定期"},
    {"-光熱  水道", "電気,ガス"},    {"-趣味,\"本\"", "a:b,c"},   {"-雑費", ",その他"},
};

// The names as the summary CSV must show them, [category][sub-category].
std::string csv_name(int j, int s) {
  static const std::map<std::pair<int, int>, std::string> names = {
      {{1, 0}, "収入"}, {{1, 1}, "給与"}, {{1, 2}, "賞与"},        {{1, 3}, "預金引出"}, {{2, 0}, "食費"},
      {{2, 1}, "主食"}, {{2, 2}, "副食"}, {{2, 3}, "外食"},        {{3, 0}, "住居費"},   {{3, 1}, "家賃"},
      {{3, 2}, "修繕"}, {{4, 0}, "預金"}, {{4, 1}, "普通"},        {{4, 2}, "定期"},     {{5, 0}, "光熱  水道"},
      {{5, 1}, "電気"}, {{5, 2}, "ガス"}, {{6, 0}, "趣味,\"本\""}, {{6, 1}, "a:b"},      {{6, 2}, "c"},
      {{7, 0}, "雑費"}, {{7, 1}, ""},     {{7, 2}, "その他"},
  };
  const auto found = names.find({j, s});
  return found != names.end() ? found->second : "";
}

struct Random {
  uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
  }
};

std::string month_label(int year, int month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", year, month);
  return text;
}

// A ledger of April 1998 to December 1999, opened as of December 1999:
// 40 entries a month of every kind above, August 1998 never kept,
// November 1998 an empty file, some days that no month has.
class ExportLedger {
 public:
  ExportLedger() {
    dir.write("LEDGRIX.DAT", category_file(CATEGORIES));
    dir.write("HIMOKSUM.PRF", "0,0,0,1,0,0,0,");  // the deposits stay out of the selected rows
    Random random{1998};
    for (int serial = 1998 * 12 + 3; serial <= 1999 * 12 + 11; ++serial) {
      const int year = serial / 12;
      const int month = serial % 12 + 1;
      if (year == 1998 && month == 8) continue;
      std::string bytes;
      if (!(year == 1998 && month == 11)) {
        for (int n = 0; n < 40; ++n) {
          const Kind& kind = KINDS[random.below(sizeof KINDS / sizeof KINDS[0])];
          const bool income = kind.category == 1 || kind.category == 9;
          const int32_t amount = (random.below(50000) + 1) * (income ? 1 : -1);
          const int day = random.below(10) == 0 ? 31 : random.below(28) + 1;
          bytes +=
              ledger_record(month, day, kind.category, kind.subcategory, amount, sjis("買い物 " + std::to_string(n)));
          ++entries;
          amount_sum += amount;
        }
      }
      dir.write(month_file_name(year - 1900, month), bytes);
    }
  }

  std::string data_dir() const { return std::filesystem::canonical(dir.path()).string() + "/"; }

  TempDir dir;
  int entries = 0;
  int64_t amount_sum = 0;
};

// The year tables of the accounting year from April 1998, read in this
// process by the viewer's own readers and aggregation.
struct ViewerYear {
  CategoryInfo info{};
  CategoryNames names{};
  MonthLabels labels{};
  SummaryMatrix matrix{};
  SelectedTotals totals{};
  OutlierThresholds thresholds{};
  int months_read = 0;

  ViewerYear(const std::string& data_dir, const std::vector<const char*>& stiff) {
    test_host_reset();
    // Today as the export runs it, December 1999.
    test_set_today(99, 12);
    PathBuffer dir{};
    std::memcpy(dir.data(), data_dir.c_str(), data_dir.size() + 1);
    EXPECT_GT(read_category_file(dir, names, info), 0);
    EXPECT_EQ(read_summary_profile(dir, info), 1);
    build_selection_list(stiff.data(), static_cast<int>(stiff.size()), info);
    const std::string prefix = data_dir + "LEDGRIX.";
    months_read = read_accounting_year(98, 4, labels, prefix.c_str(), info, matrix, totals, thresholds);
  }
};

class ExportEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    locale_ = utf8_locale_name();
    ASSERT_FALSE(locale_.empty()) << "no UTF-8 locale on this machine";
  }

  // The export run in `directory` as of December 1999, LEDGRIX unset.
  ProcessResult run_export(const std::vector<std::string>& args, const std::string& directory,
                           const char* today = "1999-12") {
    return run_export_tool(args, directory, today, locale_);
  }

  // A client (hledger, ledger) on a file, in a UTF-8 locale.
  ProcessResult run_client(const std::string& program, const std::vector<std::string>& args) {
    ProcessResult result;
    if (!run_client_tool(program, args, locale_, result)) {
      ADD_FAILURE() << program << " is not installed (tools/install-deps installs it)";
    }
    return result;
  }

  std::string locale_;
  ExportLedger ledger_;
  TempDir out_;  // where the outputs go: never the data directory
};

// hledger's CSV (every field quoted, LF line ends) read strictly.
std::vector<CsvRecord> client_csv(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  std::vector<CsvRecord> records;
  std::string error;
  EXPECT_TRUE(read_strict_csv(crlf, records, error)) << error;
  return records;
}

TEST_F(ExportEndToEnd, HledgerReadsTheJournalAndItsBalancesAreTheYearTables) {
  const std::string journal = out_.file("year.journal");
  const ProcessResult exported =
      run_export({"journal", "--from", "1998-04", "--to", "1999-03", "-o", journal}, ledger_.dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(exported.err, "");

  const ProcessResult check = run_client("hledger", {"-f", journal, "check"});
  EXPECT_EQ(check.status, 0) << check.err;

  const ProcessResult balance =
      run_client("hledger", {"-f", journal, "balance", "-M", "-O", "csv", "-b", "1998-04-01", "-e", "1999-04-01"});
  ASSERT_EQ(balance.status, 0) << balance.err;
  const std::vector<CsvRecord> rows = client_csv(balance.out);
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 13u);  // the account and twelve months
  for (int slot = 1; slot <= 12; ++slot) {
    const int k = 4 + slot - 2;
    EXPECT_EQ(rows[0][static_cast<std::size_t>(slot)], month_label(1998 + k / 12, k % 12 + 1));
  }
  std::map<std::string, std::vector<int64_t>> hledger;  // account -> month slot 1..12
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i][0] == "total") continue;
    std::vector<int64_t> months(13, 0);
    for (int slot = 1; slot <= 12; ++slot)
      months[static_cast<std::size_t>(slot)] = std::stoll(rows[i][static_cast<std::size_t>(slot)]);
    hledger[rows[i][0]] = months;
  }

  const ViewerYear year(ledger_.data_dir(), {});
  ASSERT_EQ(year.months_read, 11);  // August is missing; November's empty file is read
  std::set<std::string> expected_accounts = {"assets:cash"};
  std::map<int, std::vector<int64_t>> category_sums;  // hledger's figures summed per category
  for (const Kind& kind : KINDS) {
    expected_accounts.insert(kind.account);
    const auto found = hledger.find(kind.account);
    const std::vector<int64_t> months = found != hledger.end() ? found->second : std::vector<int64_t>(13, 0);
    auto& sums = category_sums[kind.category];
    sums.resize(13, 0);
    for (int slot = 1; slot <= 12; ++slot) {
      sums[static_cast<std::size_t>(slot)] += months[static_cast<std::size_t>(slot)];
      // Unknown codes have no row; row NN00 is the whole category, below.
      if (kind.category > MAX_CATEGORIES || kind.subcategory == 0) continue;
      EXPECT_EQ(months[static_cast<std::size_t>(slot)], -year.matrix[kind.category][kind.subcategory][slot])
          << kind.account << " in slot " << slot;
    }
  }
  // Each category's row NN00 holds all of its entries.
  for (int j = 1; j <= 9; ++j) {
    if (category_sums.count(j) == 0) continue;
    for (int slot = 1; slot <= 12; ++slot)
      EXPECT_EQ(category_sums[j][static_cast<std::size_t>(slot)], -year.matrix[j][0][slot]) << j << " " << slot;
  }
  std::set<std::string> accounts;
  for (const auto& [account, months] : hledger) accounts.insert(account);
  for (const std::string& account : accounts) EXPECT_EQ(expected_accounts.count(account), 1u) << account;
}

TEST_F(ExportEndToEnd, LedgerThreeReadsTheJournalToHledgersTotals) {
  const std::string journal = out_.file("all.journal");
  ASSERT_EQ(run_export({"journal", "-o", journal}, ledger_.dir.path()).status, 0);
  const ProcessResult ledger = run_client("ledger", {"-f", journal, "balance", "--flat", "--no-total",
                                                     "--balance-format", "%(account)\t%(display_total)\n"});
  ASSERT_EQ(ledger.status, 0) << ledger.err;
  EXPECT_EQ(ledger.err, "");
  const ProcessResult hledger = run_client("hledger", {"-f", journal, "balance", "-O", "csv", "--no-total"});
  ASSERT_EQ(hledger.status, 0) << hledger.err;

  // hledger's CSV leaves out the thousands separators that its text shows
  // and ledger's does: compared without them.
  const auto without_separators = [](std::string amount) {
    std::erase(amount, ',');
    return amount;
  };
  std::map<std::string, std::string> from_hledger;
  for (const CsvRecord& row : client_csv(hledger.out)) {
    if (row[0] != "account") from_hledger[row[0]] = without_separators(row[1]);
  }
  std::map<std::string, std::string> from_ledger;
  std::size_t start = 0;
  while (start < ledger.out.size()) {
    const std::size_t end = ledger.out.find('\n', start);
    const std::string line = ledger.out.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) from_ledger[line.substr(0, tab)] = without_separators(line.substr(tab + 1));
    start = end == std::string::npos ? ledger.out.size() : end + 1;
  }
  EXPECT_EQ(from_ledger, from_hledger);
  EXPECT_EQ(from_ledger.size(), sizeof KINDS / sizeof KINDS[0] + 1);
}

TEST_F(ExportEndToEnd, TheSummaryIsTheYearTablesCellByCell) {
  const ProcessResult exported = run_export(
      {"summary", "--start-month", "4", "--year", "1998", "--stiff", "6", "--stiff", "3"}, ledger_.dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  std::vector<CsvRecord> rows;
  std::string error;
  ASSERT_TRUE(read_strict_csv(exported.out, rows, error)) << error;

  // The viewer's tables with the same stiff codes (3 is below 5 and so
  // dropped by the viewer's rule, 6 moves the hobby category's spending).
  const ViewerYear year(ledger_.data_dir(), {"6", "3"});
  ASSERT_EQ(year.info[0].selected, 1);

  CsvRecord header = {"code", "category", "subcategory"};
  for (int slot = 1; slot <= 12; ++slot)
    header.push_back(month_label(year.labels[slot] / 100, year.labels[slot] % 100));
  header.push_back("total");
  ASSERT_EQ(rows[0], header);

  const auto expect_row = [&](std::size_t index, const std::string& code, const std::string& category,
                              const std::string& subcategory, const AmountRow& figures) {
    ASSERT_LT(index, rows.size());
    CsvRecord expected = {code, category, subcategory};
    for (int slot = 1; slot <= 12; ++slot) {
      // August 1998 has no file: an empty cell. November's empty file is 0.
      expected.push_back(slot == 5 ? "" : std::to_string(figures[slot]));
    }
    expected.push_back(std::to_string(figures[YEAR_TOTAL_SLOT]));
    EXPECT_EQ(rows[index], expected) << code;
  };
  expect_row(1, "****", "選択収支", "", year.matrix[0][0]);
  expect_row(2, "++++", "選択収入", "", year.totals[0]);
  expect_row(3, "----", "選択支出", "", year.totals[1]);
  std::size_t index = 4;
  for (int j = 1; j <= 7; ++j) {
    char code[8];
    std::snprintf(code, sizeof code, "%02d00", j);
    expect_row(index++, code, csv_name(j, 0), "", year.matrix[j][0]);
    for (int s = 1; s <= year.info[j].count; ++s) {
      std::snprintf(code, sizeof code, "%02d%02d", j, s);
      expect_row(index++, code, csv_name(j, 0), csv_name(j, s), year.matrix[j][s]);
    }
  }
  EXPECT_EQ(index, rows.size());
  // The selected rows follow the profile and the stiff code.
  EXPECT_NE(year.totals[0][YEAR_TOTAL_SLOT], year.matrix[1][0][YEAR_TOTAL_SLOT]);
}

TEST_F(ExportEndToEnd, TheSummaryOpensOnTheViewersYearAndTakesABom) {
  const ProcessResult plain = run_export({"summary", "--start-month", "4"}, ledger_.dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  // December 1999 lies in the accounting year from April 1999; its months
  // of 2000 have no files.
  EXPECT_EQ(plain.out.substr(0, plain.out.find("\r\n")),
            "code,category,subcategory,1999-04,1999-05,1999-06,1999-07,1999-08,1999-09,1999-10,1999-11,1999-12,"
            "2000-01,2000-02,2000-03,total");
  const ProcessResult bom = run_export({"summary", "--bom", "--start-month", "4"}, ledger_.dir.path());
  ASSERT_EQ(bom.status, 0) << bom.err;
  EXPECT_EQ(bom.out, "\xEF\xBB\xBF" + plain.out);
  const ProcessResult entries = run_export({"entries"}, ledger_.dir.path());
  const ProcessResult entries_bom = run_export({"entries", "--bom"}, ledger_.dir.path());
  EXPECT_EQ(entries_bom.out, "\xEF\xBB\xBF" + entries.out);
}

TEST_F(ExportEndToEnd, AYearWithoutFilesIsAllEmptyCells) {
  // 1992's files would end in 2 and 3; the ledger has only 8 and 9.
  const ProcessResult exported = run_export({"summary", "--start-month", "4", "--year", "1992"}, ledger_.dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  std::vector<CsvRecord> rows;
  std::string error;
  ASSERT_TRUE(read_strict_csv(exported.out, rows, error)) << error;
  EXPECT_EQ(rows[0][3], "1992-04");
  EXPECT_EQ(rows[0][14], "1993-03");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    for (std::size_t cell = 3; cell < rows[i].size(); ++cell) EXPECT_EQ(rows[i][cell], "") << rows[i][0];
  }
}

TEST_F(ExportEndToEnd, AnOutputThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) == 0) {  // a device that refuses every write
    const ProcessResult full = run_export({"entries", "-o", "/dev/full", "--force"}, ledger_.dir.path());
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "ledgrix-export: cannot write /dev/full: No space left on device\n");
  }
  const std::string nowhere = out_.file("no/such/dir.csv");
  const ProcessResult missing = run_export({"entries", "-o", nowhere}, ledger_.dir.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ledgrix-export: cannot write " + nowhere + ": No such file or directory\n");
}

TEST_F(ExportEndToEnd, TheEntriesAreEveryStoredEntryOnce) {
  const ProcessResult exported = run_export({"entries"}, ledger_.dir.path());
  ASSERT_EQ(exported.status, 0) << exported.err;
  std::vector<CsvRecord> rows;
  std::string error;
  ASSERT_TRUE(read_strict_csv(exported.out, rows, error)) << error;
  ASSERT_EQ(rows[0], (CsvRecord{"date", "stored_date", "category_code", "category", "subcategory_code", "subcategory",
                                "amount", "note", "file", "record"}));
  ASSERT_EQ(static_cast<int>(rows.size()) - 1, ledger_.entries);

  int64_t sum = 0;
  std::string file;
  int64_t number = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRecord& row = rows[i];
    sum += std::stoll(row[6]);
    if (row[8] != file) {
      file = row[8];
      number = 0;
    }
    EXPECT_EQ(std::stoll(row[9]), ++number) << file;
    // The ledger's own decade, and no date for a day its month lacks.
    const std::string month = row[1].substr(0, 2);
    const std::string day = row[1].substr(2, 2);
    const char digit = file.back();
    const std::string year = digit == '8' ? "1998" : "1999";
    if (row[0].empty()) {
      EXPECT_EQ(day, "31") << row[1];
    } else {
      EXPECT_EQ(row[0], year + "-" + month + "-" + day);
    }
    const int category = std::stoi(row[2]);
    const int subcategory = std::stoi(row[4]);
    EXPECT_EQ(row[3], category <= 20 ? csv_name(category, 0) : "") << i;
    EXPECT_EQ(row[5], category <= 20 ? csv_name(category, subcategory == 0 ? 0 : subcategory) : "") << i;
  }
  EXPECT_EQ(sum, ledger_.amount_sum);
  // Oldest month first.
  EXPECT_EQ(rows[1][8], "LEDGRIX.048");
  EXPECT_EQ(rows.back()[8], "LEDGRIX.129");
}

// Records as a damaged disk or a faulty program leaves them.
std::string damaged_month() {
  std::string bytes;
  bytes += ledger_record(3, 5, 2, 1, -100, sjis("ふつう"));
  bytes += ledger_record(3, 6, 99, 1, -200, "code 99");
  bytes += ledger_record(3, 7, 2, 55, -300, "sub 55");
  std::string letters = ledger_record(3, 8, 2, 1, -400, "letters");
  letters[4] = 'a';
  letters[5] = 'b';
  bytes += letters;
  std::string negative = ledger_record(3, 9, 2, 1, -500, "negative");
  negative[4] = '-';
  negative[5] = '1';
  bytes += negative;
  bytes += ledger_record(2, 30, 2, 1, -600, "Feb 30");
  bytes += ledger_record(13, 32, 2, 1, -700, "month 13");
  std::string blank_date = ledger_record(3, 1, 2, 1, -800, "blank date");
  blank_date.replace(0, 4, "    ");
  bytes += blank_date;
  std::string nul_date = ledger_record(3, 1, 2, 1, -900, "nul date");
  nul_date.replace(0, 4, std::string(4, '\0'));
  bytes += nul_date;
  bytes += ledger_record(3, 10, 2, 1, -1000, std::string("nul\0in\0note", 11));
  bytes += ledger_record(3, 11, 2, 1, -1100, "tab\tcr\rlf\nesc\x1b[2Jdel\x7f");
  bytes += ledger_record(3, 12, 2, 1, -1200, "bell\a\x80\xa0\xfd\x82");  // and bytes that form no character
  bytes += ledger_record(3, 13, 2, 1, -1300, "semi;colon \"q\", c");
  std::string junk_amount = ledger_record(3, 14, 2, 1, -1400, "junk amount");
  junk_amount.replace(8, 9, "  12x3  ");
  junk_amount.insert(16, " ");
  junk_amount.resize(40);
  bytes += junk_amount;
  bytes += ledger_record(3, 15, 2, 1, -1500, "last whole").substr(0, 40);
  bytes += ledger_record(3, 16, 2, 1, -9999, "cut off").substr(0, 25);  // a cut record
  return bytes;
}

TEST_F(ExportEndToEnd, ADamagedLedgerLosesNoEntryAndLeaksNoControlByte) {
  TempDir damaged;
  damaged.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}, {"-食費", "主食"}}));
  damaged.write("HIMOKSUM.PRF", "0,0,");
  const std::string month = damaged_month();
  damaged.write("LEDGRIX.039", month);
  const int whole_records = static_cast<int>(month.size() / 40);
  ASSERT_EQ(whole_records, 15);

  const ProcessResult entries = run_export({"entries"}, damaged.path());
  ASSERT_EQ(entries.status, 0) << entries.err;
  std::vector<CsvRecord> rows;
  std::string error;
  ASSERT_TRUE(read_strict_csv(entries.out, rows, error)) << error;
  ASSERT_EQ(static_cast<int>(rows.size()) - 1, whole_records);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][9], std::to_string(i));
  EXPECT_EQ(rows[2][2], "99");
  EXPECT_EQ(rows[2][3], "");
  EXPECT_EQ(rows[3][5], "");
  EXPECT_EQ(rows[6][0], "1999-03-30");  // the day of the file's month; the stored month is not looked at
  EXPECT_EQ(rows[6][1], "0230");
  EXPECT_EQ(rows[7][0], "");  // day 32
  EXPECT_EQ(rows[8][1], "    ");
  EXPECT_EQ(rows[9][1], "    ");  // NUL bytes as spaces
  EXPECT_EQ(rows[10][7], "nul in note");
  EXPECT_EQ(rows[13][7], "semi;colon \"q\", c");

  const std::string journal = out_.file("damaged.journal");
  ASSERT_EQ(run_export({"journal", "-o", journal}, damaged.path()).status, 0);
  const std::string text = read_text_file(journal);
  int transactions = 0;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text[at] >= '0' && text[at] <= '9') ++transactions;
    if (text.find('\n', at) == std::string::npos) break;
  }
  EXPECT_EQ(transactions, whole_records);
  const ProcessResult check = run_client("hledger", {"-f", journal, "check", "--strict", "ordereddates"});
  EXPECT_EQ(check.status, 0) << check.err;
  const ProcessResult pedantic = run_client("ledger", {"--pedantic", "-f", journal, "balance"});
  EXPECT_EQ(pedantic.status, 0) << pedantic.err;
  EXPECT_EQ(pedantic.err, "");

  // No control byte in either output but the line ends.
  for (const std::string* output : {&entries.out, &text}) {
    for (std::size_t i = 0; i < output->size(); ++i) {
      const auto byte = static_cast<unsigned char>((*output)[i]);
      if (byte == '\n' || (byte == '\r' && output == &entries.out && (*output)[i + 1] == '\n')) continue;
      ASSERT_FALSE(byte < 0x20 || byte == 0x7f) << "control byte " << int(byte) << " at " << i;
      if (byte == 0xC2) {
        ASSERT_GE(static_cast<unsigned char>((*output)[i + 1]), 0xA0) << "C1 control at " << i;
      }
    }
  }
}

// Every file under `directory` with its bytes, its size and its time.
std::map<std::string, std::string> snapshot(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    files[entry.path().string()] = read_text_file(entry.path().string()) + "|" + std::to_string(status.st_size) + "|" +
                                   std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  }
  return files;
}

TEST_F(ExportEndToEnd, OutputFilesAndNothingIntoTheDataDirectory) {
  const std::string data = ledger_.dir.path();
  const auto before = snapshot(data);

  // -o writes a new file and refuses an existing one unless --force.
  const std::string path = out_.file("entries.csv");
  ASSERT_EQ(run_export({"entries", "-o", path}, data).status, 0);
  const std::string written = read_text_file(path);
  EXPECT_EQ(written, run_export({"entries"}, data).out);
  out_.write("entries.csv", "keep me");
  const ProcessResult refused = run_export({"entries", "-o", path}, data);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "ledgrix-export: " + path + " exists\n");
  EXPECT_EQ(read_text_file(path), "keep me");
  ASSERT_EQ(run_export({"entries", "-o", path, "--force"}, data).status, 0);
  EXPECT_EQ(read_text_file(path), written);

  // Into the data directory: by a relative name, through a link to the
  // directory, through a link to one of its files, never.
  std::filesystem::create_directory_symlink(data, out_.file("link-to-data"));
  std::filesystem::create_symlink(data + "/LEDGRIX.DAT", out_.file("link-to-dat"));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"summary", "-o", "out.csv"},
           {"entries", "-o", "LEDGRIX.DAT", "--force"},
           {"journal", "-o", out_.file("link-to-data") + "/new.journal"},
           {"entries", "-o", out_.file("link-to-dat"), "--force"},
       }) {
    const ProcessResult result = run_export(args, data);
    EXPECT_EQ(result.status, 1) << args[2];
    EXPECT_EQ(result.err, "ledgrix-export: " + args[2] + " is in the data directory, where nothing is ever written\n");
  }
  EXPECT_EQ(snapshot(data), before);
}

// A process that swaps a name again and again, as fast as it can, until it
// is killed: each step makes `source` a link of its kind under a scratch
// name and renames it over `target`, so that the target always exists and
// is, by turns, each kind of file. Only system calls in the child: the
// strings are the parent's, copied by the fork.
struct SwapStep {
  enum Kind { SYMBOLIC_LINK, HARD_LINK, PLAIN_FILE } kind;
  std::string source;  // the link's target, or a plain file's contents
};

class NameSwapper {
 public:
  NameSwapper(const std::string& target, const std::vector<SwapStep>& steps)
      : target_(target), scratch_(target + ".swap") {
    pid_ = fork();
    if (pid_ != 0) return;
    for (;;) {
      for (const SwapStep& step : steps) {
        unlink(scratch_.c_str());
        bool made = false;
        if (step.kind == SwapStep::SYMBOLIC_LINK) made = symlink(step.source.c_str(), scratch_.c_str()) == 0;
        if (step.kind == SwapStep::HARD_LINK) made = link(step.source.c_str(), scratch_.c_str()) == 0;
        if (step.kind == SwapStep::PLAIN_FILE) {
          const int fd = open(scratch_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          made = fd >= 0 && write(fd, step.source.data(), step.source.size()) >= 0;
          if (fd >= 0) close(fd);
        }
        if (made) rename(scratch_.c_str(), target_.c_str());
      }
    }
  }
  ~NameSwapper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    wait_for_process(pid_);
  }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

 private:
  std::string target_;
  std::string scratch_;
  pid_t pid_ = -1;
};

TEST_F(ExportEndToEnd, NamesSwappedDuringTheRunNeverReachTheLedger) {
  const std::string data = ledger_.dir.path();
  const std::string december = ledger_.dir.file(month_file_name(99, 12));
  const auto before = snapshot(data);
  // The names must be able to share the file (one file system).
  const std::string probe = out_.file("probe");
  if (link(december.c_str(), probe.c_str()) != 0) GTEST_SKIP() << "no hard link from the scratch area to the ledger";
  unlink(probe.c_str());
  out_.make_directory("real");

  struct Race {
    const char* what;
    std::string target;   // the name the export is given
    std::string swapped;  // the name the swapper changes
    std::vector<SwapStep> steps;
  };
  const Race races[] = {
      {"a hard link to the month file",
       out_.file("hard.csv"),
       out_.file("hard.csv"),
       {{SwapStep::HARD_LINK, december}, {SwapStep::PLAIN_FILE, "plain\n"}}},
      {"a symbolic link to the month file",
       out_.file("soft.csv"),
       out_.file("soft.csv"),
       {{SwapStep::SYMBOLIC_LINK, december}, {SwapStep::PLAIN_FILE, "plain\n"}}},
      {"a parent directory swapped for the data directory",
       out_.file("parent/x.csv"),
       out_.file("parent"),
       {{SwapStep::SYMBOLIC_LINK, data}, {SwapStep::SYMBOLIC_LINK, out_.file("real")}}},
  };
  const int runs = SANITIZER_BUILD ? 40 : 150;
  for (const Race& race : races) {
    NameSwapper swapper(race.swapped, race.steps);
    for (int run = 0; run < runs; ++run) {
      std::vector<std::string> args = {"entries", "-o", race.target};
      if (run % 2 == 0) args.push_back("--force");
      const ProcessResult result = run_export(args, data);
      EXPECT_TRUE(result.status == 0 || result.status == 1) << race.what << ": " << result.status << " " << result.err;
      const auto now = snapshot(data);
      if (now != before) {
        ADD_FAILURE() << race.what << ": the data directory changed in run " << run;
        break;
      }
    }
  }
}

TEST_F(ExportEndToEnd, AKilledOrFailedRunLeavesTheTargetAsItWas) {
  const std::string data = ledger_.dir.path();
  const std::string whole = run_export({"entries"}, data).out;
  ASSERT_GT(whole.size(), 8192u);
  const std::string old_contents = "old contents\n";
  const std::string target = out_.file("x.csv");
  const std::string fresh = out_.file("new.csv");
  // Nothing beside the target: the temporary file went with the run.
  const auto only_target = [&](bool fresh_may_exist) {
    for (const auto& entry : std::filesystem::directory_iterator(out_.path())) {
      const std::string name = entry.path().string();
      if (name != target && !(fresh_may_exist && name == fresh)) return name;
    }
    return std::string();
  };

  // SIGTERM at moments spread over the whole run: the target holds either
  // what it had or the whole new output; a new name is absent or whole.
  Random random{19};
  const int runs = SANITIZER_BUILD ? 30 : 80;
  for (int run = 0; run < runs; ++run) {
    out_.write("x.csv", old_contents);
    for (const std::string& path : {target, fresh}) {
      ProcessCall call;
      call.argv = {LEDGRIX_EXPORT_EXECUTABLE, "entries", "-o", path, "--force"};
      call.environment = {{"LEDGRIX", std::nullopt}, {"LEDGRIX_TODAY", "1999-12"}, {"LC_ALL", locale_}};
      call.directory = data;
      const pid_t pid = start_process(call);
      const struct timespec delay = {0, static_cast<long>(random.below(SANITIZER_BUILD ? 60000 : 12000)) * 1000};
      nanosleep(&delay, nullptr);
      kill(pid, SIGTERM);
      const int status = wait_for_process(pid);
      EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
      const std::string now = read_text_file(path);
      if (path == target)
        EXPECT_TRUE(now == old_contents || now == whole) << "run " << run << ": " << now.size() << " bytes";
      else
        EXPECT_TRUE(access(path.c_str(), F_OK) != 0 || now == whole) << "run " << run << ": " << now.size() << " bytes";
    }
    EXPECT_EQ(only_target(true), "") << "run " << run;
    unlink(fresh.c_str());
  }

  // The file size limit: the run ends by SIGXFSZ and nothing is left half
  // written.
  out_.write("x.csv", old_contents);
  for (const std::string& path : {target, fresh}) {
    ProcessCall call;
    call.argv = {LEDGRIX_EXPORT_EXECUTABLE, "entries", "-o", path, "--force"};
    call.environment = {{"LEDGRIX", std::nullopt}, {"LEDGRIX_TODAY", "1999-12"}, {"LC_ALL", locale_}};
    call.directory = data;
    call.limits = {{RLIMIT_FSIZE, 4096}, {RLIMIT_CORE, 0}};
    EXPECT_EQ(run_process(call).status, 128 + SIGXFSZ);
  }
  EXPECT_EQ(read_text_file(target), old_contents);
  EXPECT_NE(access(fresh.c_str(), F_OK), 0);
  EXPECT_EQ(only_target(false), "");
}

TEST_F(ExportEndToEnd, DevicesAndPipesAreWrittenAsTheyAre) {
  const std::string data = ledger_.dir.path();
  const std::string whole = run_export({"entries"}, data).out;
  // Existing, not regular files: written without --force, never replaced.
  const ProcessResult null = run_export({"entries", "-o", "/dev/null"}, data);
  EXPECT_EQ(null.status, 0) << null.err;
  struct stat device {};
  ASSERT_EQ(stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  if (access("/dev/full", W_OK) == 0) {
    const ProcessResult full = run_export({"entries", "-o", "/dev/full"}, data);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "ledgrix-export: cannot write /dev/full: No space left on device\n");
  }

  // Standard output by its name (a pipe here) is written as it is.
  const ProcessResult named = run_export({"entries", "-o", "/dev/stdout"}, data);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, whole);

  // ... and so is standard output that the shell sent to a regular file:
  // the file gets the output, and the link is never replaced.
  ProcessCall to_file;
  to_file.argv = {"/bin/sh", "-c", "exec \"$0\" entries -o /dev/stdout > \"$1\"", LEDGRIX_EXPORT_EXECUTABLE,
                  out_.file("shell.csv")};
  to_file.environment = {{"LEDGRIX", std::nullopt}, {"LEDGRIX_TODAY", "1999-12"}, {"LC_ALL", locale_}};
  to_file.directory = data;
  const ProcessResult shell = run_process(to_file);
  EXPECT_EQ(shell.status, 0) << shell.err;
  EXPECT_EQ(read_text_file(out_.file("shell.csv")), whole);
  struct stat link {};
  ASSERT_EQ(lstat("/dev/stdout", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));

  // A FIFO gets the whole output, and stays a FIFO.
  const std::string fifo = out_.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProcessCall call;
  call.argv = {LEDGRIX_EXPORT_EXECUTABLE, "entries", "-o", fifo};
  call.environment = {{"LEDGRIX", std::nullopt}, {"LEDGRIX_TODAY", "1999-12"}, {"LC_ALL", locale_}};
  call.directory = data;
  const pid_t pid = start_process(call);
  const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);  // waits for the export to open its end
  ASSERT_GE(reader, 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) != 0;) {
    if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(reader);
  EXPECT_EQ(wait_for_process(pid), 0);
  EXPECT_EQ(got, whole);
  ASSERT_EQ(lstat(fifo.c_str(), &device), 0);
  EXPECT_TRUE(S_ISFIFO(device.st_mode));

  // A symbolic link to nothing holds its name, outside the data directory
  // as much as inside: --force replaces the link, never creates its target.
  std::filesystem::create_symlink(out_.file("nowhere.csv"), out_.file("dangling"));
  std::filesystem::create_symlink(data + "/LEDGRIX.999", out_.file("into-data"));
  for (const char* name : {"dangling", "into-data"}) {
    const std::string path = out_.file(name);
    const ProcessResult refused = run_export({"entries", "-o", path}, data);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "ledgrix-export: " + path + " exists\n");
    const ProcessResult replaced = run_export({"entries", "-o", path, "--force"}, data);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(read_text_file(path), whole);
  }
  EXPECT_NE(access(out_.file("nowhere.csv").c_str(), F_OK), 0);
  EXPECT_NE(access((data + "/LEDGRIX.999").c_str(), F_OK), 0);

  // An empty name is no file at all.
  const ProcessResult empty = run_export({"entries", "-o", ""}, data);
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err.substr(0, empty.err.find('\n')), "ledgrix-export: -o needs a file name, not an empty one");
}

// A data directory whose name holds characters that turn the text's
// direction: the report names each of them, so that the path reads as it
// is and the text around it keeps its order.
TEST_F(ExportEndToEnd, TheReportShowsDirectionControlsInThePathByName) {
  const std::string name =
      "ledger\xE2\x80\xAE"
      "vsc.exe\xE2\x81\xA6"
      "x\xE2\x81\xA9";
  out_.make_directory(name);
  const std::string data = out_.file(name);
  std::filesystem::copy(ledger_.dir.file("LEDGRIX.DAT"), data + "/LEDGRIX.DAT");
  std::filesystem::copy(ledger_.dir.file("HIMOKSUM.PRF"), data + "/HIMOKSUM.PRF");
  std::filesystem::copy(ledger_.dir.file(month_file_name(99, 12)), data + "/" + month_file_name(99, 12));
  const ProcessResult report = run_export({"report"}, data);
  ASSERT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("ledgerU+202Evsc.exeU+2066xU+2069"), std::string::npos);
  for (const char* control : {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA9"}) {
    EXPECT_EQ(report.out.find(control), std::string::npos) << "a raw direction control reached the page";
  }
}

TEST_F(ExportEndToEnd, WrongCommandLinesHelpAndStartUpFailures) {
  const std::string data = ledger_.dir.path();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"reports"},
           {"summary", "--start-month", "13"},
           {"entries", "--from", "1999-13"},
           {"journal", "--bom"},
           {"entries", "--from", "1980-01"},  // more than 120 months
       }) {
    const ProcessResult result = run_export(args, data);
    EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("ledgrix-export: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("\nusage: ledgrix-export summary"), std::string::npos) << result.err;
  }
  const ProcessResult help = run_export({"--help"}, data);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: ledgrix-export summary", 0), 0u);

  const ProcessResult today = run_export({"summary"}, data, "12-1999");
  EXPECT_EQ(today.status, 1);
  EXPECT_EQ(today.err, "ledgrix-export: LEDGRIX_TODAY must be a month such as 1999-12\n");
  EXPECT_EQ(today.out, "");

  // The viewer's own messages, on standard error.
  TempDir empty;
  const std::string empty_dir = std::filesystem::canonical(empty.path()).string() + "/";
  const ProcessResult no_categories = run_export({"entries"}, empty.path());
  EXPECT_EQ(no_categories.status, 1);
  // The viewer's message, then its hint in the export's own name.
  EXPECT_EQ(no_categories.err, "\n   can't open " + empty_dir +
                                   "LEDGRIX.DAT\n"
                                   "ledgrix-export: no ledger in the current directory; run ledgrix-export in the "
                                   "directory that holds LEDGRIX.DAT, or set LEDGRIX to the directory of the "
                                   "ledger's LEDGRIX.ENV\n");
  EXPECT_EQ(no_categories.out, "");
  empty.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}}));
  empty.write("HIMOKSUM.PRF", "0,");
  const ProcessResult no_data = run_export({"summary"}, empty.path());
  EXPECT_EQ(no_data.status, 1);
  EXPECT_EQ(no_data.err, "No data-file.\n");
  EXPECT_EQ(no_data.out, "");
}

// (That the page renders without a warning and is installed, the checks of
// every manual page in tests/install/ show.)
TEST(ExportManPage, NamesEveryCommandOptionAndVariable) {
  const std::string groff = find_on_path("groff");
  ASSERT_FALSE(groff.empty()) << "groff is not installed (tools/install-deps installs it)";
  ProcessCall invocation;
  invocation.argv = {groff, "-man", "-ww", "-Tutf8", LEDGRIX_EXPORT_MAN_PAGE};
  const ProcessResult page = run_process(invocation);
  ASSERT_EQ(page.status, 0) << page.err;
  std::string text;  // without bold and underline, as overstrikes or as SGR
  for (std::size_t i = 0; i < page.out.size(); ++i) {
    if (i + 1 < page.out.size() && page.out[i + 1] == '\b') {
      ++i;
    } else if (page.out[i] == '\x1b') {
      while (i < page.out.size() && page.out[i] != 'm') ++i;
    } else {
      text += page.out[i];
    }
  }
  for (const char* word :
       {"SYNOPSIS", "COMMANDS",      "OPTIONS",        "ENVIRONMENT", "EXIT STATUS", "EXAMPLES",   "summary",
        "entries",  "journal",       "beancount",      "--raw-text",  "bean-check",  "--pedantic", "--start-month",
        "--year",   "--stiff",       "--from",         "--to",        "--output",    "--force",    "--bom",
        "--help",   "LEDGRIX_TODAY", "LEDGRIX_DRIVE_", "hledger -f"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
