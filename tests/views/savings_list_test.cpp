// The savings list: how far back from today it scans, when a run of missing
// month files stops it, the balances of deposits minus withdrawals and the
// list it prints, and the keys that close it.
#include "views/savings_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "ledger/month_file.h"
#include "startup/category_file.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

struct MonthFile {
  int year_since_1900;
  int month;
  std::string bytes;
};

class SavingsList : public ::testing::Test {
 protected:
  void SetUp() override {
    start_over();
    info_[1].count = 5;
    info_[4].count = 3;
  }

  void set_name(int k, int j, const char* utf8_name) {
    std::string bytes = sjis(utf8_name);
    ASSERT_LE(bytes.size(), 10u);
    std::memcpy(names_[k][j].data(), bytes.data(), bytes.size());
  }

  void write(const std::vector<MonthFile>& files) {
    for (const MonthFile& file : files) dir_->write(month_file_name(file.year_since_1900, file.month), file.bytes);
  }

  // Fresh host and directory for one case of a table.
  void start_over() {
    test_host_reset();
    in_dir_.reset();
    dir_.reset();
    dir_.emplace();
    // A prefix relative to the scratch directory, so that each "Read" line
    // fits one screen row however long the checkout's path is.
    in_dir_.emplace(dir_->path());
    prefix_ = "LEDGRIX.";
  }

  int show(const char* keys) {
    test_push_keys(keys);
    int result = show_savings_list(prefix_.c_str(), info_, names_);
    EXPECT_EQ(test_pending_keys(), 0u);
    return result;
  }

  // The file names announced with "\r Read %s ", in order, without the
  // directory.
  std::vector<std::string> announced() const {
    std::vector<std::string> names;
    const std::string marker = "\r Read ";
    const std::string& out = test_stdout();
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
      names.push_back(out.substr(at + marker.size(), 11));
      EXPECT_EQ(out.substr(at + marker.size() + 11, 1), " ");
    }
    return names;
  }

  std::optional<TempDir> dir_;
  std::optional<ScopedCurrentDirectory> in_dir_;
  std::string prefix_;
  CategoryInfo info_{};
  CategoryNames names_{};
};

const std::string DEPOSIT = ledger_record(1, 10, 4, 1, -1);

TEST_F(SavingsList, ScanBackFromTodayAndTheMissingMonthRule) {
  std::vector<MonthFile> every_month;
  for (int year = 117; year <= 126; ++year) {
    for (int month = 1; month <= 12; ++month) every_month.push_back({year, month, DEPOSIT});
  }
  struct Case {
    const char* what;
    int today_year;
    int today_month;
    std::vector<MonthFile> files;
    int attempts;
    int result;
  } cases[] = {
      // March 2026 back to January 2017; the files of 2016 share their names
      // with those of 2026 and are never read.
      {"every month", 126, 3, every_month, 3 + 9 * 12, -1},
      // The newest file is January two years back: 3 missing this year, 15
      // at the end of last year.
      {"two years back", 126, 3, {{124, 1, DEPOSIT}}, 15, 0},
      // Twelve missing months ending at a year boundary go on; thirteen stop.
      {"gap of 12", 126, 12, {{125, 12, DEPOSIT}}, 36, -1},
      {"gap of 13", 127, 1, {{125, 12, DEPOSIT}}, 13, 0},
      // A file that opens, empty or not, starts the count again.
      {"count restarts", 126, 12, {{126, 1, ""}, {124, 12, DEPOSIT}}, 48, -1},
      {"other categories only",
       126,
       3,
       {{126, 3, ledger_record(3, 1, 2, 1, -500) + ledger_record(3, 2, 5, 4, -60)}},
       15,
       0},
  };
  for (const Case& c : cases) {
    start_over();
    test_set_today(c.today_year, c.today_month);
    write(c.files);
    test_push_keys("TAB");
    EXPECT_EQ(show_savings_list(prefix_.c_str(), info_, names_), c.result) << c.what;
    const std::vector<std::string> names = announced();
    ASSERT_EQ(static_cast<int>(names.size()), c.attempts) << c.what;
    // Month by month backwards from today.
    int year = c.today_year;
    int month = c.today_month;
    for (const std::string& name : names) {
      EXPECT_EQ(name, month_file_name(year, month)) << c.what;
      if (--month == 0) {
        month = 12;
        --year;
      }
    }
    if (c.result == 0) {
      // Nothing is drawn: the last announcement stays at the cursor.
      EXPECT_EQ(test_screen_text(), screen_of({" Read " + names.back()})) << c.what;
      EXPECT_EQ(test_pending_keys(), 1u) << c.what;
    } else {
      EXPECT_EQ(test_pending_keys(), 0u) << c.what;
    }
    if (std::string(c.what) == "every month") {
      EXPECT_EQ(trimmed(test_screen_row(4)), "  1" + std::string(34, ' ') + "111") << "each file read once";
    }
  }
}

TEST_F(SavingsList, BalancesOfDepositsMinusWithdrawals) {
  set_name(1, 1, "給料");
  set_name(1, 2, "賞与");
  set_name(1, 3, "利息");
  set_name(1, 4, "雑収入");
  set_name(1, 5, "臨時");
  set_name(4, 1, "定期預金");
  set_name(4, 2, "積立");
  set_name(4, 3, "財形");
  test_set_today(126, 3);
  write({
      {126, 3,
       ledger_record(3, 1, 1, 2, 500) + ledger_record(3, 2, 4, 2, -800) +  // 300
           ledger_record(3, 3, 4, 1, -400) +                               // a deposit alone
           ledger_record(3, 4, 1, 3, 250) +                                // a withdrawal alone
           ledger_record(3, 5, 2, 1, -1000)},                              // not savings
      {126, 2,
       // A balance of -4,294,967,396, beyond the 32-bit range (a 32-bit sum
       // would wrap to -100), too long for its eleven columns.
       ledger_record(2, 1, 1, 5, 999999999) + ledger_record(2, 2, 1, 5, 999999999) +
           ledger_record(2, 3, 1, 5, 999999999) + ledger_record(2, 3, 1, 5, 999999999) +
           ledger_record(2, 3, 1, 5, 294967400) +
           // Sub-categories without a row change no balance.
           ledger_record(2, 4, 4, 7, -5) + ledger_record(2, 5, 1, 25, 7) + ledger_record(2, 6, 4, 0, -3)},
  });
  EXPECT_EQ(show("ESC RETURN DEL SPACE UP S-TAB"), -1);
  EXPECT_EQ(test_flush_count(), 0);

  std::vector<std::string> rows(25);
  rows[0] = "        こもれびやのへそくり";
  rows[1] = " No  1.[収  入]  4.[預  金]  残高:4.- 1.";
  rows[2] = " --  ----------  ----------  -----------";
  rows[3] = "  1  " + padded("給料", 12) + padded("定期預金", 12) + "        400";
  rows[4] = "  2  " + padded("賞与", 12) + padded("積立", 12) + "        300";
  rows[5] = "  3  " + padded("利息", 12) + padded("財形", 12) + "       -250";
  rows[6] = "  4  " + padded("雑収入", 12) + padded("", 12) + "          0";
  rows[7] = "  5  " + padded("臨時", 12) + padded("", 12) + "***********";
  rows[24] = "復帰_<tab>:";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
  for (int row = 1; row <= 25; ++row) {
    std::string attrs = test_screen_attrs(row);
    EXPECT_EQ(attrs.find_first_not_of("W "), std::string::npos) << "row " << row << ": " << attrs;
  }
}

// Entries of category 1 or 4 that have no row still show that there is
// something to list.
TEST_F(SavingsList, EntriesWithoutRowsStillOpenTheList) {
  test_set_today(126, 3);
  write({{126, 1, ledger_record(1, 1, 4, 7, -5) + ledger_record(1, 2, 1, 0, 9)}});
  EXPECT_EQ(show("TAB"), -1);
  std::vector<std::string> rows(25);
  rows[0] = "        こもれびやのへそくり";
  rows[1] = " No  1.[収  入]  4.[預  金]  残高:4.- 1.";
  rows[2] = " --  ----------  ----------  -----------";
  for (int k = 1; k <= 5; ++k) rows[2 + k] = "  " + std::to_string(k) + std::string(36, ' ') + "0";
  rows[24] = "復帰_<tab>:";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
}

TEST_F(SavingsList, RowsAreBoundedByTheTable) {
  // A damaged category file: 25 names in the income category's line, of
  // which the reader keeps 20.
  dir_->write("LEDGRIX.DAT", "+A\r\n" + std::string(24, ',') + "\r\n+B\r\nx\r\n+C\r\nx\r\n-D\r\nx\r\n\r\n");
  PathBuffer data_dir{};
  dir_->data_dir().copy(data_dir.data(), data_dir.size() - 1);
  ASSERT_EQ(read_category_file(data_dir, names_, info_), 4);
  ASSERT_EQ(info_[1].count, 20);
  test_set_today(126, 3);
  write({{126, 3, ledger_record(3, 1, 4, 20, -20) + ledger_record(3, 2, 4, 21, -21)}});
  EXPECT_EQ(show("TAB"), -1);
  EXPECT_EQ(trimmed(test_screen_row(23)), " 20" + std::string(35, ' ') + "20");
  EXPECT_EQ(trimmed(test_screen_row(24)), "");

  // No sub-category at all (an entry the file did not fill): no rows.
  test_host_reset();
  info_[1].count = 0;
  EXPECT_EQ(show("TAB"), -1);
  EXPECT_EQ(trimmed(test_screen_row(3)), " --  ----------  ----------  -----------");
  EXPECT_EQ(trimmed(test_screen_row(4)), "");
}

}  // namespace
