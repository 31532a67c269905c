// The start-up chain through the program's real entry: the usage text, each
// stop with its message and exit status 0, the "stiff" line, the stop
// without a terminal and a normal run through the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

const std::string USAGE_TAIL =
    "$Revision: 1.6 $  $Date: 99/01/23 19:06:48 $\n"
    "kumo. : ledgrix-summary@example.org\n";

std::string usage_for(const std::string& program_cp932) {
  return "\nusage: " + program_cp932 + "  <n>   [stiff1..8] : n = 1..12\n" + "  ex.  " + program_cp932 + "   4  16\n" +
         USAGE_TAIL;
}

// Categories 1 (income) to 16; 3 and 16 are expenses, 5 is income.
std::string sixteen_categories() {
  CategoryLines lines = {{"+収入", "給与,賞与"}, {"-食費", "主食,外食"}, {"-住居費", "家賃"}, {"-預金", "普通"}};
  lines.push_back({"+雑収入", "利子"});
  for (int j = 6; j <= 15; ++j) lines.push_back({"-費目" + std::to_string(j), "その他"});
  lines.push_back({"-交際費", "贈答,会食"});
  return category_file(lines);
}

// A complete data directory: categories, profile and December 2026, the
// test host's default today.
void write_ledger(const TempDir& dir) {
  dir.write("LEDGRIX.DAT", sixteen_categories());
  dir.write("HIMOKSUM.PRF", std::string(32, '0'));
  dir.write("LEDGRIX.126", ledger_record(12, 1, 2, 1, -1200, sjis("米")));
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }

  // The data directory as the program prints it: the real path of the
  // directory we changed into, in Shift-JIS, with "/".
  std::string data_dir() const { return inner_path(std::filesystem::canonical(dir.path()).string()) + "/"; }

  TempDir dir;
  ScopedVariable no_ledgrix{"LEDGRIX", nullptr};
  ScopedCurrentDirectory in_dir{dir.path()};
};

TEST_F(Startup, UsageForABadCommandLine) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"ledgrix-summary"},
      {"ledgrix-summary", "0"},
      {"ledgrix-summary", "13"},
      {"ledgrix-summary", "x"},
      {"ledgrix-summary", "-4"},
      {"ledgrix-summary", ""},
      {"ledgrix-summary", "99999999999999999999"},
      {"ledgrix-summary", "4", "16", "16", "16", "16", "16", "16", "16", "16", "16"},
  };
  write_ledger(dir);
  for (const auto& args : command_lines) {
    EXPECT_EQ(run_viewer(args), 0) << args.size();
    EXPECT_EQ(test_stdout(), usage_for("ledgrix-summary")) << args.size() << " " << args.back();
    EXPECT_FALSE(test_in_fullscreen());
    test_clear_output();
  }
}

TEST_F(Startup, UsageShowsTheProgramNameInShiftJis) {
  EXPECT_EQ(run_viewer({"/opt/家計/ledgrix-summary", "0"}), 0);
  EXPECT_EQ(test_stdout(), usage_for("/opt/" + sjis("家計") + "/ledgrix-summary"));
}

TEST_F(Startup, StartMonthIsDecimalText) {
  // Nine arguments in all are still a valid command line.
  const std::vector<std::vector<std::string>> command_lines = {
      {"v", "4"},  {"v", "04"}, {"v", "+4"}, {"v", " \t4"},
      {"v", "4x"}, {"v", "12"}, {"v", "1"},  {"v", "4", "6", "7", "8", "9", "10", "11", "12", "13"},
  };
  for (const auto& args : command_lines) {
    test_clear_output();
    EXPECT_EQ(run_viewer(args), 0);
    // No category file here: the chain goes as far as the data directory.
    EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir() + "\n\n   can't open " + data_dir() + "LEDGRIX.DAT\n")
        << args[1];
  }
}

TEST_F(Startup, EachStopPrintsItsReasonAndEndsWithStatusZero) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string after_data_dir;  // with %D for the data directory
  } cases[] = {
      {"no category file", [&] { dir.remove("LEDGRIX.DAT"); }, "\n   can't open %DLEDGRIX.DAT\n"},
      {"damaged category file", [&] { dir.write("LEDGRIX.DAT", " A\r\nx\r\n\r\n"); }, "error:%DLEDGRIX.DAT\n"},
      {"category file ending after a line feed", [&] { dir.write("LEDGRIX.DAT", "+A\r\nx\r\n"); },
       "error:%DLEDGRIX.DAT\n"},
      {"empty category list", [&] { dir.write("LEDGRIX.DAT", "\r\n+A\r\nx\r\n\r\n"); }, ""},
      {"no profile", [&] { dir.remove("HIMOKSUM.PRF"); }, "\n  can't open %DHIMOKSUM.PRF\n"},
      {"no month with data",
       [&] {
         dir.remove("LEDGRIX.126");
         dir.write("LEDGRIX.116", "");
       },
       "No data-file.\n"},
  };
  for (const Case& c : cases) {
    write_ledger(dir);
    c.damage();
    test_host_reset();
    EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0) << c.what;
    std::string expected = c.after_data_dir;
    for (std::size_t at; (at = expected.find("%D")) != std::string::npos;) expected.replace(at, 2, data_dir());
    EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir() + "\n" + expected) << c.what;
    EXPECT_FALSE(test_in_fullscreen()) << c.what;
  }
}

TEST_F(Startup, StiffLineCountsTheAcceptedCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string stiff_line;
  } cases[] = {
      {{"v", "4", "16"}, "\r stiff    : [  1  ]\n"},
      {{"v", "4", "3", "16", "25"}, "\r stiff    : [  1  ]\n"},
      {{"v", "4", "3"}, "\r stiff    : [  0  ]\n"},
      {{"v", "4", "5"}, "\r stiff    : [  0  ]\n"},  // category 5 is income
      {{"v", "4", "16", "016", "+16", "6", "x"}, "\r stiff    : [  4  ]\n"},
      {{"v", "4"}, ""},
  };
  write_ledger(dir);
  for (const Case& c : cases) {
    test_host_reset();
    test_push_keys("ESC");
    EXPECT_EQ(run_viewer(c.args), 0);
    EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir() + "\n" + c.stiff_line) << c.args.size();
    EXPECT_EQ(test_pending_keys(), 0u);
  }
}

TEST_F(Startup, WithoutATerminalTheBrowserDoesNotStart) {
  write_ledger(dir);
  test_set_terminal(false);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4", "16"}), 1);
  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir() + "\n\r stiff    : [  1  ]\n");
  EXPECT_EQ(test_stderr(), "ledgrix-summary: needs a terminal\n");
  EXPECT_FALSE(test_in_fullscreen());
  EXPECT_EQ(test_pending_keys(), 1u);
}

TEST_F(Startup, ANormalRunEndsWithStatusZeroAndTheConsoleBack) {
  write_ledger(dir);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_EQ(test_stderr(), "");
  EXPECT_FALSE(test_in_fullscreen());
  EXPECT_EQ(test_pending_keys(), 0u);
}

// The months the summary's column header shows first: the four labels of
// the leftmost window, e.g. "199704      199705      199706      199707".
std::string first_four_labels(int year, int month) {
  std::string labels;
  for (int i = 0; i < 4; ++i, ++month) {
    if (month > 12) {
      month = 1;
      ++year;
    }
    if (i > 0) labels += "      ";
    labels += std::to_string(year * 100 + month);
  }
  return labels;
}

TEST_F(Startup, TheBrowserOpensOnTheAccountingYearOfTheLatestData) {
  struct Case {
    int today_year, today_month;  // the newest month with data
    const char* month_file;
    const char* start_month;
    int shown_year, shown_month;        // first month of the accounting year opened
    int earliest_year, earliest_month;  // first month of the earliest one
  } cases[] = {
      {98, 3, "LEDGRIX.038", "4", 1997, 4, 1989, 4},  {98, 4, "LEDGRIX.048", "4", 1998, 4, 1989, 4},
      {98, 12, "LEDGRIX.128", "1", 1998, 1, 1989, 1}, {98, 11, "LEDGRIX.118", "12", 1997, 12, 1989, 12},
      {100, 1, "LEDGRIX.010", "4", 1999, 4, 1991, 4},
  };
  for (const Case& c : cases) {
    TempDir ledger;
    ScopedCurrentDirectory in_ledger(ledger.path());
    ledger.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}, {"-食費", "主食"}}));
    ledger.write("HIMOKSUM.PRF", "0,0,");
    // Every accounting year holds a January, and January files of all ten
    // year digits give every year data to step to.
    for (char digit = '0'; digit <= '9'; ++digit)
      ledger.write(std::string("LEDGRIX.01") + digit, ledger_record(1, 1, 2, 1, -100));
    ledger.write(c.month_file, ledger_record(c.today_month, 1, 2, 1, -500));
    std::string shown = first_four_labels(c.shown_year, c.shown_month);
    std::string earliest = first_four_labels(c.earliest_year, c.earliest_month);

    // Opened on the year of the latest data; no later year to step to.
    test_host_reset();
    test_set_today(c.today_year, c.today_month);
    test_push_keys("ROLLUP ESC");
    EXPECT_EQ(run_viewer({"v", c.start_month}), 0);
    EXPECT_NE(test_screen_row(2).find(shown), std::string::npos) << shown << "\n" << test_screen_row(2);

    // Stepping back stops at the earliest year.
    test_host_reset();
    test_set_today(c.today_year, c.today_month);
    test_push_keys(
        "ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN ROLLDOWN "
        "ROLLDOWN ROLLDOWN ESC");
    EXPECT_EQ(run_viewer({"v", c.start_month}), 0);
    EXPECT_NE(test_screen_row(2).find(earliest), std::string::npos) << earliest << "\n" << test_screen_row(2);
  }
}

}  // namespace
