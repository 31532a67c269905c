// The export as a migration that strict tools accept, through the real
// executable and the real clients: the journal passes `hledger check
// --strict ordereddates` and `ledger --pedantic`; hledger's income
// statement is the viewer's 選択収入, 選択支出 and 選択収支 month by month
// and each category's month total the summary CSV's, on the demo and on
// random ledgers with hostile names; the Beancount ledger passes bean-check
// and bean-query sums it to the same selected rows; fava shows the year's
// totals where it is installed; and the CSV guards every ledger text a
// spreadsheet would read as a formula, which Python's csv module still
// reads row by row.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/test/test_host.h"
#include "ledger/accounting_year.h"
#include "startup/category_file.h"
#include "startup/summary_profile.h"
#include "tests/support/chromium.h"
#include "tests/support/csv_reader.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

extern char** environ;

namespace {

struct Random {
  uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
  }
};

// Categories with names the clients' syntax gives a meaning, two that the
// ten-byte cut makes equal (保険・年金・税金, 保険・年金・積立), and a
// spreadsheet formula; deposits (4) and a stiff category (8) left out of
// the profile.
const CategoryLines HOSTILE_CATEGORIES = {
    {"+収入", "給与,=SUM(A1),@x"}, {"-食費", "主食,副食,主食"}, {"-住居費", "家賃;x,(修繕)"},
    {"-預金", "普通,定期"},        {"-保険・年金・税金", "a"},  {"-保険・年金・積立", "b"},
    {"-趣味,\"本\"", "a:b,+c"},    {"-交際費", "贈答,会費"},    {"--x", "-y"},
};
constexpr char HOSTILE_PROFILE[] = "0,0,0,1,0,0,0,1,0,";

// Three years of a random ledger: entries out of day order, days no month
// has, codes beyond the file and without a slot, notes that would start a
// comment or a formula.
void write_random_ledger(const TempDir& dir, uint32_t seed) {
  dir.write("LEDGRIX.DAT", category_file(HOSTILE_CATEGORIES));
  dir.write("HIMOKSUM.PRF", HOSTILE_PROFILE);
  Random random{seed};
  const char* notes[] = {"買い物",   "=HYPERLINK(\"x\")",  "; comment", "*sale",
                         "@SUM(A1)", "+cmd|' /C calc'!A0", "",          "a, \"b\""};
  for (int serial = 2024 * 12; serial <= 2026 * 12 + 3; ++serial) {
    const int year = serial / 12;
    const int month = serial % 12 + 1;
    if (random.below(12) == 0) continue;  // a month never kept
    std::string bytes;
    const int count = random.below(60);
    for (int n = 0; n < count; ++n) {
      int category = random.below(10) + 1;  // 10: beyond the file
      int subcategory = random.below(4);
      if (random.below(40) == 0) category = 25;  // no slot
      const bool income = category == 1;
      const int32_t amount = (random.below(80000) + 1) * (income ? 1 : -1) * (random.below(15) == 0 ? -1 : 1);
      const int day = random.below(12) == 0 ? 31 + random.below(3) : random.below(28) + 1;
      bytes += ledger_record(month, day, category, subcategory, amount, sjis(notes[random.below(8)]));
    }
    dir.write(month_file_name(year - 1900, month), bytes);
  }
}

// The viewer's tables for one accounting year, read in this process.
struct ViewerYear {
  CategoryInfo info{};
  CategoryNames names{};
  MonthLabels labels{};
  SummaryMatrix matrix{};
  SelectedTotals totals{};
  OutlierThresholds thresholds{};
  MonthsRead months{};

  ViewerYear(const std::string& data_dir, const std::vector<const char*>& stiff, int year, int start_month) {
    test_host_reset();
    PathBuffer dir{};
    std::memcpy(dir.data(), data_dir.c_str(), data_dir.size() + 1);
    EXPECT_GT(read_category_file(dir, names, info), 0);
    EXPECT_EQ(read_summary_profile(dir, info), 1);
    build_selection_list(stiff.data(), static_cast<int>(stiff.size()), info);
    const std::string prefix = data_dir + "LEDGRIX.";
    read_accounting_year_quietly(static_cast<int16_t>(year - 1900), static_cast<int16_t>(start_month), labels,
                                 prefix.c_str(), info, matrix, totals, thresholds, months);
  }
};

// A client's CSV (LF line ends) read strictly.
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

// "1,234 JPY", "-5 JPY", " 42" (bean-query pads), "0" or "" as a number
// of yen.
int64_t yen(const std::string& cell) {
  std::string digits;
  for (char c : cell) {
    if ((c >= '0' && c <= '9') || c == '-') digits += c;
    if (c == ' ' && !digits.empty()) break;
  }
  return digits.empty() || digits == "-" ? 0 : std::stoll(digits);
}

std::string date_text(int year, int month) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-01", year, month);
  return text;
}

// One ledger, the stiff codes it is exported with, and the years compared.
struct Case {
  std::string name;
  std::vector<const char*> stiff;
  int first_year;
  int last_year;
  int start_month;
};

class Migration : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_UTF8_LOCALE(locale_); }

  ProcessResult run_client(const std::string& program, const std::vector<std::string>& args) {
    ProcessResult result;
    if (!run_client_tool(program, args, locale_, result)) {
      ADD_FAILURE() << program << " is not installed (tools/install-deps installs it)";
    }
    return result;
  }

  ProcessResult run_export(const std::vector<std::string>& args, const std::string& directory) {
    return run_export_tool(args, directory, "2026-04", locale_);
  }

  std::vector<std::string> with_stiff(std::vector<std::string> args, const Case& c) {
    for (const char* code : c.stiff) {
      args.emplace_back("--stiff");
      args.emplace_back(code);
    }
    return args;
  }

  std::string data_dir(const TempDir& dir) { return std::filesystem::canonical(dir.path()).string() + "/"; }

  // The journal and the Beancount ledger of the ledger in `dir`, each
  // passing its client's strict checks, compared with the viewer for every
  // month of the years of `c`.
  void check_ledger(const TempDir& dir, const Case& c) {
    SCOPED_TRACE(c.name);
    const std::string journal = out_.file(c.name + ".journal");
    const ProcessResult exported = run_export(with_stiff({"journal", "-o", journal}, c), dir.path());
    ASSERT_EQ(exported.status, 0) << exported.err;

    const ProcessResult strict = run_client("hledger", {"-f", journal, "check", "--strict", "ordereddates"});
    EXPECT_EQ(strict.status, 0) << strict.err;
    const ProcessResult pedantic = run_client("ledger", {"--pedantic", "-f", journal, "balance"});
    EXPECT_EQ(pedantic.status, 0) << pedantic.err;
    EXPECT_EQ(pedantic.err, "");

    // The chart lists the categories in the file's order: its accounts'
    // second level, in order of first appearance, is category 1, 2, ...
    std::map<std::string, int> category_of;
    const std::string text = read_text_file(journal);
    EXPECT_EQ(text.find("balance"), std::string::npos);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (line.rfind("account ", 0) != 0 || line == "account assets:cash") continue;
      if (line.empty() || (line[0] >= '0' && line[0] <= '9')) break;
      const std::string account = line.substr(8);
      const std::size_t first = account.find(':');
      const std::string category = account.substr(0, account.find(':', first + 1));
      const std::string component = category.substr(first + 1);
      if (category_of.count(component) == 0) {
        const int next = static_cast<int>(category_of.size()) + 1;
        category_of[component] = next;
      }
    }

    const std::string bean = out_.file(c.name + ".beancount");
    ASSERT_EQ(run_export(with_stiff({"beancount", "-o", bean}, c), dir.path()).status, 0);
    const ProcessResult bean_check = run_client("bean-check", {bean});
    EXPECT_EQ(bean_check.status, 0) << bean_check.out << bean_check.err;
    EXPECT_EQ(bean_check.out + bean_check.err, "");
    std::map<std::string, int64_t> bean_sums;  // "Income 2025-4" -> sum
    for (const char* root : {"Income", "Expenses"}) {
      const ProcessResult query =
          run_client("bean-query", {"-f", "csv", bean,
                                    std::string("SELECT year, month, sum(number) AS total WHERE account ~ '^") + root +
                                        ":' GROUP BY year, month"});
      ASSERT_EQ(query.status, 0) << query.err;
      for (const CsvRecord& row : client_csv(query.out)) {
        if (row.size() != 3 || row[0] == "year") continue;
        bean_sums[std::string(root) + " " + row[0] + "-" + std::to_string(std::stoi(row[1]))] = yen(row[2]);
      }
    }

    for (int year = c.first_year; year <= c.last_year; ++year) {
      SCOPED_TRACE(year);
      const ViewerYear viewer(data_dir(dir), c.stiff, year, c.start_month);
      const int last_month_serial = year * 12 + c.start_month - 1 + 12;
      const std::string begin = date_text(year, c.start_month);
      const std::string end = date_text(last_month_serial / 12, last_month_serial % 12 + 1);

      const ProcessResult statement = run_client(
          "hledger", {"-f", journal, "incomestatement", "-M", "-O", "csv", "-b", begin, "-e", end, "--depth", "1"});
      ASSERT_EQ(statement.status, 0) << statement.err;
      std::vector<int64_t> revenues(13, 0), expenses(13, 0), net(13, 0);
      std::string section;
      for (const CsvRecord& row : client_csv(statement.out)) {
        if (row.size() != 13) continue;
        if (row[0] == "Revenues" || row[0] == "Expenses") section = row[0];
        std::vector<int64_t>* target = nullptr;
        if (row[0] == "total") target = section == "Revenues" ? &revenues : &expenses;
        if (row[0] == "Net:") target = &net;
        if (target == nullptr) continue;
        for (std::size_t slot = 1; slot <= 12; ++slot) (*target)[slot] = yen(row[slot]);
      }
      const ProcessResult balance = run_client("hledger", {"-f", journal, "balance", "-M", "-O", "csv", "-b", begin,
                                                           "-e", end, "--depth", "2", "--no-total"});
      ASSERT_EQ(balance.status, 0) << balance.err;
      std::map<int, std::vector<int64_t>> category_months;
      for (const CsvRecord& row : client_csv(balance.out)) {
        if (row.size() != 13 || row[0] == "account") continue;
        const std::size_t colon = row[0].find(':');
        if (colon == std::string::npos) continue;
        const auto found = category_of.find(row[0].substr(colon + 1));
        if (found == category_of.end()) continue;  // assets:cash, codes beyond the file
        auto& months = category_months[found->second];
        months.resize(13, 0);
        for (std::size_t slot = 1; slot <= 12; ++slot) months[slot] += yen(row[slot]);
      }

      const ProcessResult summary = run_export(
          with_stiff({"summary", "--year", std::to_string(year), "--start-month", std::to_string(c.start_month)}, c),
          dir.path());
      ASSERT_EQ(summary.status, 0) << summary.err;
      std::vector<CsvRecord> rows;
      std::string error;
      ASSERT_TRUE(read_strict_csv(summary.out, rows, error)) << error;

      for (int slot = 1; slot <= 12; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        EXPECT_EQ(revenues[i], viewer.totals[0][i]) << "選択収入, slot " << slot;
        EXPECT_EQ(expenses[i], -viewer.totals[1][i]) << "選択支出, slot " << slot;
        EXPECT_EQ(net[i], viewer.matrix[0][0][i]) << "選択収支, slot " << slot;
        const int label = viewer.labels[i];
        EXPECT_EQ(-bean_sums["Income " + std::to_string(label / 100) + "-" + std::to_string(label % 100)],
                  viewer.totals[0][i])
            << "Beancount's income, slot " << slot;
        EXPECT_EQ(bean_sums["Expenses " + std::to_string(label / 100) + "-" + std::to_string(label % 100)],
                  -viewer.totals[1][i])
            << "Beancount's expenses, slot " << slot;
      }
      // Each category's row NN00 of the summary is its accounts' sum.
      int category_rows = 0;
      for (const CsvRecord& row : rows) {
        if (row.size() != 16 || row[0].size() != 4 || row[0].substr(2) != "00") continue;
        const int j = std::stoi(row[0].substr(0, 2));
        ++category_rows;
        const auto found = category_months.find(j);
        for (std::size_t slot = 1; slot <= 12; ++slot) {
          const int64_t journal_total = found != category_months.end() ? -found->second[slot] : 0;
          EXPECT_EQ(journal_total, yen(row[slot + 2])) << "category " << j << ", slot " << slot;
        }
      }
      EXPECT_EQ(category_rows, viewer.info[0].count);
    }
  }

  std::string locale_;
  TempDir out_;
};

TEST_F(Migration, TheDemoLedgerInEveryClientIsTheViewersSelectedRows) {
  TempDir demo;
  const ProcessResult made =
      run_process(ProcessCall{{LEDGRIX_DEMO_GENERATOR, demo.path(), "--today", "202604"}, {}, "", ""});
  ASSERT_EQ(made.status, 0) << made.err;
  check_ledger(demo, Case{"demo", {}, 2022, 2026, 1});
  check_ledger(demo, Case{"demo-stiff", {"6", "11"}, 2022, 2025, 4});
}

TEST_F(Migration, RandomHostileLedgersInEveryClientAreTheViewersSelectedRows) {
  for (uint32_t seed : {7u, 2026u}) {
    TempDir dir;
    write_random_ledger(dir, seed);
    // 8 is named twice and left out of the profile; 6 is counted.
    if (seed == 7u) check_ledger(dir, Case{"random-7", {"8", "6", "8"}, 2024, 2026, 1});
    else check_ledger(dir, Case{"random-2026", {"8", "6", "8"}, 2023, 2025, 7});
  }
}

TEST_F(Migration, SharedNamesAreKeptApartAndSaidOnce) {
  TempDir dir;
  write_random_ledger(dir, 1);
  const ProcessResult journal = run_export({"journal"}, dir.path());
  ASSERT_EQ(journal.status, 0) << journal.err;
  EXPECT_EQ(journal.err,
            "ledgrix-export: the categories 05, 06 would share the account name \"保険・年金\": each account name ends "
            "in its code, as \"保険・年金 (05)\"\n"
            "ledgrix-export: the sub-categories 0201, 0203 would share the account name \"主食\": each account name "
            "ends in its code, as \"主食 (01)\"\n");
  for (const char* account :
       {"account expenses:保険・年金 (05):a\n", "account expenses:保険・年金 (06):b\n",
        "account expenses:食費:主食 (01)\n", "account expenses:食費:主食 (03)\n", "account expenses:食費:副食\n",
        "account assets:預金:普通\n", "account income:収入:=SUM(A1)\n"}) {
    EXPECT_NE(journal.out.find(account), std::string::npos) << account;
  }
  // Dates in order, one day's entries in their file order.
  std::string last_date;
  for (std::size_t at = 0; at < journal.out.size();) {
    const std::size_t end = journal.out.find('\n', at);
    const std::string line = journal.out.substr(at, end - at);
    at = end == std::string::npos ? journal.out.size() : end + 1;
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    EXPECT_LE(last_date, line.substr(0, 10));
    last_date = line.substr(0, 10);
  }
  // The Beancount ledger says nothing: its names carry their codes.
  const ProcessResult bean = run_export({"beancount"}, dir.path());
  EXPECT_EQ(bean.err, "");
  EXPECT_NE(bean.out.find("open Expenses:0500-保険-年金:0501-a JPY"), std::string::npos);
}

// Python's csv module reads the file and prints each row's fields,
// separated by US (0x1F), one row a line.
std::vector<std::vector<std::string>> python_rows(const std::string& path) {
  const std::string python = find_on_path("python3");
  if (python.empty()) {
    ADD_FAILURE() << "python3 is not installed (tools/install-deps installs it)";
    return {};
  }
  const ProcessResult read = run_process(ProcessCall{
      {python, "-c",
       "import csv,sys\n"
       "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
       "    for row in csv.reader(f, strict=True):\n"
       "        sys.stdout.write('\\x1f'.join(row).replace('\\r', '\\\\r').replace('\\n', '\\\\n') + '\\n')\n",
       path},
      {},
      "",
      ""});
  EXPECT_EQ(read.status, 0) << read.err;
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < read.out.size()) {
    const std::size_t end = read.out.find('\n', at);
    const std::string line = read.out.substr(at, end - at);
    at = end + 1;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t separator = line.find('\x1f', start);
      fields.push_back(line.substr(start, separator - start));
      if (separator == std::string::npos) break;
      start = separator + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

TEST_F(Migration, CsvTextsASpreadsheetWouldEvaluateAreGuardedAndStillRead) {
  TempDir dir;
  dir.write("LEDGRIX.DAT", category_file({{"+=収入", "@給与,+賞与"}, {"--食費", "\t主食,普通"}}));
  dir.write("HIMOKSUM.PRF", "0,0,");
  const char* notes[] = {"=HYPERLINK(\"x\",\"y\")", "+cmd|' /C calc'!A0", "-1+2", "@SUM(A1)", "a=b", "plain"};
  std::string month;
  for (int n = 0; n < 6; ++n) month += ledger_record(4, n + 1, n % 2 + 1, n % 3, n % 2 == 0 ? 100 : -100, notes[n]);
  dir.write(month_file_name(126, 4), month);

  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "--raw-text" : "guarded");
    const std::string mark = raw ? "" : "'";
    const std::string entries = out_.file(raw ? "raw-entries.csv" : "entries.csv");
    std::vector<std::string> args = {"entries", "--from", "2026-04", "--bom", "-o", entries};
    if (raw) args.emplace_back("--raw-text");
    ASSERT_EQ(run_export(args, dir.path()).status, 0);
    const auto rows = python_rows(entries);
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 10u) << i;
      const std::string note = notes[i - 1];
      const bool formula = note[0] == '=' || note[0] == '+' || note[0] == '-' || note[0] == '@';
      EXPECT_EQ(rows[i][7], (formula ? mark : "") + note);
      // The product's own fields are never marked: dates, codes, amounts, files.
      EXPECT_EQ(rows[i][0].substr(0, 5), "2026-");
      EXPECT_EQ(rows[i][2].size(), 2u);
      EXPECT_NE(rows[i][6][0], '\'');
      EXPECT_EQ(rows[i][8], "LEDGRIX.046");
    }
    EXPECT_EQ(rows[1][3], mark + "=収入");
    EXPECT_EQ(rows[2][3], mark + "-食費");
    EXPECT_EQ(rows[2][5], " 主食");  // a tab in a name is a space, which needs no mark
    EXPECT_EQ(rows[3][5], mark + "+賞与");
    EXPECT_EQ(rows[2][6], "-100");

    const std::string summary = out_.file(raw ? "raw-summary.csv" : "summary.csv");
    args = {"summary", "--year", "2026", "-o", summary};
    if (raw) args.emplace_back("--raw-text");
    ASSERT_EQ(run_export(args, dir.path()).status, 0);
    const auto summary_rows = python_rows(summary);
    ASSERT_EQ(summary_rows.size(), 10u);
    for (const auto& row : summary_rows) EXPECT_EQ(row.size(), 16u);
    EXPECT_EQ(summary_rows[1][0], "****");
    EXPECT_EQ(summary_rows[2][0], "++++");
    EXPECT_EQ(summary_rows[3][0], "----");
    EXPECT_EQ(summary_rows[3][1], "選択支出");
    EXPECT_EQ(summary_rows[4][1], mark + "=収入");
    EXPECT_EQ(summary_rows[5][2], mark + "@給与");
    EXPECT_EQ(summary_rows[6][2], mark + "+賞与");
    EXPECT_EQ(summary_rows[7][1], mark + "-食費");
    EXPECT_EQ(summary_rows[3][6], "-300");  // April
  }
}

// fava, where it is installed (pip install fava, in a virtual environment):
// its income statement for the year, in headless Chromium, shows the
// year's income and expenses as the viewer totals them.
std::string find_fava() {
  if (const char* named = std::getenv("LEDGRIX_FAVA"); named != nullptr && *named != '\0') return named;
  return find_on_path("fava");
}

// A free port on the loopback address, as the kernel picks one.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool port_answers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answered;
}

// A number as fava writes it, with thousands separators.
std::string grouped(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return (value < 0 ? "-" : "") + digits;
}

TEST_F(Migration, FavaShowsTheYearsTotals) {
  const std::string fava = find_fava();
  if (fava.empty()) {
    SKIP_FOR_MISSING_TOOL("fava",
                          "fava is not installed (pip install fava in a virtual environment, then put it on "
                          "PATH or name it in LEDGRIX_FAVA); fava is never required");
  }
  const std::string chromium = find_chromium();
  if (chromium.empty()) SKIP_FOR_MISSING_TOOL("chromium", "no Chromium to open fava's pages in");

  TempDir demo;
  ASSERT_EQ(run_process(ProcessCall{{LEDGRIX_DEMO_GENERATOR, demo.path(), "--today", "202604"}, {}, "", ""}).status, 0);
  const std::string bean = out_.file("kakei.beancount");
  ASSERT_EQ(run_export({"beancount", "-o", bean}, demo.path()).status, 0);
  const ViewerYear viewer(data_dir(demo), {}, 2025, 1);

  const int port = free_port();
  ASSERT_NE(port, 0);
  const std::string port_text = std::to_string(port);
  std::vector<std::string> args = {fava, "--host", "127.0.0.1", "--port", port_text, bean};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t server = 0;
  ASSERT_EQ(posix_spawn(&server, fava.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool up = false;
  while (!(up = port_answers(port)) && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(server, &status, WNOHANG) == server) break;  // it ended: no server
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  std::string dom;
  if (up) {
    TempDir profile;
    ProcessCall browser;
    browser.argv = {chromium,
                    "--headless",
                    "--disable-gpu",
                    "--user-data-dir=" + profile.file("profile"),
                    "--virtual-time-budget=10000",
                    "--dump-dom",
                    "http://127.0.0.1:" + port_text + "/beancount/income_statement/?time=2025"};
    if (geteuid() == 0) browser.argv.insert(browser.argv.begin() + 1, "--no-sandbox");
    dom = run_process(browser).out;
  }
  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);
  ASSERT_TRUE(up) << "fava did not answer on port " << port;
  // The year's income and expenses, with or without the digits grouped
  // (fava's number format follows its locale option) and whatever the
  // sign it shows income with.
  for (const int64_t total : {viewer.totals[0][YEAR_TOTAL_SLOT], viewer.totals[1][YEAR_TOTAL_SLOT]}) {
    const int64_t magnitude = total < 0 ? -total : total;
    const bool shown =
        dom.find(grouped(magnitude)) != std::string::npos || dom.find(std::to_string(magnitude)) != std::string::npos;
    EXPECT_TRUE(shown) << grouped(magnitude) << " not in fava's page: " << dom.substr(0, 2000);
  }
}

}  // namespace
