// The savings scan as the report reads it: what each calendar year added to
// the balances and whether it held savings entries, the years the scan did
// not reach, and a scan that prints nothing. (Which months the scan tries,
// and the balances themselves, are the savings list's tests.)
#include "ledger/savings_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "host/test/test_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_screen.h"

namespace {

class SavingsScanning : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }

  void write(int year_since_1900, int month, const std::string& bytes) {
    dir_.write(month_file_name(year_since_1900, month), bytes);
  }
  SavingsScan scan(HostDate today, bool show_progress = false) {
    SavingsScan result;
    result.found = true;  // the scan starts from zero, whatever it is handed
    result.balance[2] = 99;
    scan_savings(prefix_.c_str(), 3, today, show_progress, result);
    return result;
  }

  TempDir dir_;
  std::string prefix_ = dir_.path() + "/LEDGRIX.";
};

TEST_F(SavingsScanning, EachCalendarYearsChangeAddsUpToTheBalance) {
  write(126, 2, ledger_record(2, 1, 4, 1, -1000) + ledger_record(2, 2, 1, 2, 300));
  write(126, 1, ledger_record(1, 1, 2, 1, -50));                                   // not savings
  write(125, 12, "");                                                              // opens: no month missing
  write(124, 6, ledger_record(6, 1, 4, 2, -700) + ledger_record(6, 2, 4, 9, -5));  // 9 has no row
  write(123, 3, ledger_record(3, 1, 1, 1, 400));

  const SavingsScan result = scan(HostDate{126, 3});
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.balance[1], 1000 - 400);
  EXPECT_EQ(result.balance[2], 700 - 300);
  EXPECT_EQ(result.balance[3], 0);

  EXPECT_EQ(result.year_change[0][1], 1000);
  EXPECT_EQ(result.year_change[0][2], -300);
  EXPECT_TRUE(result.year_found[0]);
  EXPECT_EQ(result.year_change[1], SavingsBalances{});
  EXPECT_FALSE(result.year_found[1]) << "an empty file holds no savings entry";
  EXPECT_EQ(result.year_change[2][2], 700);
  EXPECT_TRUE(result.year_found[2]) << "an entry without a row counts";
  EXPECT_EQ(result.year_change[3][1], -400);
  EXPECT_TRUE(result.year_found[3]);
  for (int back = 4; back < SAVINGS_SCAN_YEARS; ++back) EXPECT_FALSE(result.year_found[back]) << back;

  SavingsBalances sum{};
  for (const SavingsBalances& change : result.year_change) {
    for (int k = 0; k < CATEGORY_SLOTS; ++k) sum[k] += change[k];
  }
  EXPECT_EQ(sum, result.balance);
  EXPECT_EQ(test_stdout(), "") << "a quiet scan prints nothing";
}

// After thirteen missing months at the end of a year the scan stops: the
// years before are not reached, whatever their files hold.
TEST_F(SavingsScanning, YearsBeyondTheStopAreNotReached) {
  write(126, 1, ledger_record(1, 1, 4, 1, -10));
  write(123, 5, ledger_record(5, 1, 4, 1, -20));
  const SavingsScan result = scan(HostDate{126, 1});
  EXPECT_EQ(result.balance[1], 10);
  EXPECT_TRUE(result.year_found[0]);
  for (int back = 1; back < SAVINGS_SCAN_YEARS; ++back) {
    EXPECT_FALSE(result.year_found[back]) << back;
    EXPECT_EQ(result.year_change[back], SavingsBalances{}) << back;
  }
}

}  // namespace
