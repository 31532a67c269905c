// The bundled demo ledger: the generator's files are read by the viewer's own
// readers and give the summary the README shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/encoding.h"
#include "host/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/tmux_session.h"

namespace {

class DemoLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    std::string command =
        shell_quoted(LEDGRIX_DEMO_GENERATOR) + " " + shell_quoted(dir.path()) + " --today 202612 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  TempDir dir;
};

TEST_F(DemoLedger, OpensOnTheNewestYearWithItsCategories) {
  ScopedCurrentDirectory in_ledger(dir.path());
  test_set_today(126, 12);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);

  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + dir.data_dir() + "\n");

  // Rows 1..23 stay as the summary left them, rows 24 and 25 are erased.
  // The newest month is December 2026, so the year on show begins in April
  // 2026 and its total covers the nine months up to December.
  std::string screen = test_screen_text();
  std::string expected_top =
      "                            こもれびやの家計簿.集計\n"
      "code   項  目      202604      202605      202606      202607    -年間合計-\n"
      "**** [選択収支]      17,662     113,056     573,900     145,244   1,708,809\n"
      "++++ [選択収入]     318,000     358,000     821,000     367,000   4,000,000\n"
      "---- [選択支出]    -300,338    -244,944    -247,100    -221,756  -2,291,191\n"
      "---------------------------------------------------------------------------\n"
      "\n"
      "0100 収入           318,000     358,000     821,000     367,000   4,000,000\n"
      "0101 預金引出             0      40,000           0      50,000     130,000\n"
      "0102 定期解約             0           0           0           0           0\n"
      "0103 積立解約             0           0           0           0           0\n"
      "0104 給与           318,000     318,000     317,000     317,000   2,856,000\n";
  EXPECT_EQ(screen.substr(0, expected_top.size()), expected_top);
  EXPECT_EQ(test_screen_row(24), std::string(80, ' '));
  EXPECT_EQ(test_screen_row(25), std::string(80, ' '));
}

TEST_F(DemoLedger, HasAMissingMonthAnEmptyMonthAndFourYears) {
  int files = 0;
  int empty = 0;
  for (int month = 1; month <= 12; ++month) {
    for (int digit = 0; digit <= 9; ++digit) {
      char name[16];
      std::snprintf(name, sizeof name, "LEDGRIX.%02d%d", month, digit);
      FILE* file = std::fopen(dir.file(name).c_str(), "rb");
      if (file == nullptr) continue;
      ++files;
      if (std::fgetc(file) == EOF) ++empty;
      std::fclose(file);
    }
  }
  EXPECT_EQ(files, 47);
  EXPECT_EQ(empty, 1);
}

}  // namespace
