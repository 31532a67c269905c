// An old ledger opens on its own decade when LEDGRIX_TODAY names a month of
// it: a month file's name holds only the last digit of its year, so without
// the variable a ledger of 1998-1999 read today opens as 2018-2019. Runs the
// program's real entry; a value that is not a month is refused before
// anything is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

class OldLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();  // the test host's clock says December 2026
    dir.write("LEDGRIX.DAT", category_file({{"+収入", "預金引出,給与"}, {"-食費", "主食"}, {"-住居", "家賃"},
                                            {"-預金", "普通預金"}}));
    dir.write("HIMOKSUM.PRF", "0,0,0,1,");
    // April 1998 to December 1999, every month: pay, rice, a deposit.
    for (int serial = 1998 * 12 + 3; serial <= 1999 * 12 + 11; ++serial) {
      const int year = serial / 12;
      const int month = serial % 12 + 1;
      dir.write(month_file_name(year - 1900, month),
                ledger_record(month, 25, 1, 2, 300000, sjis("給与")) +
                    ledger_record(month, 3, 2, 1, -4000 - month, sjis("米")) +
                    ledger_record(month, 26, 4, 1, -10000, sjis("普通預金へ")));
    }
  }

  TempDir dir;
  ScopedVariable no_ledgrix{"LEDGRIX", nullptr};
  ScopedCurrentDirectory in_dir{dir.path()};
};

TEST_F(OldLedger, WithoutTheVariableItOpensTwentyYearsLate) {
  ScopedVariable unset("LEDGRIX_TODAY", nullptr);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_screen_row(2).find("201904      201905      201906      201907"), std::string::npos)
      << test_screen_row(2);
}

TEST_F(OldLedger, SummaryLabelsShowTheLedgersOwnYears) {
  ScopedVariable today("LEDGRIX_TODAY", "1999-12");
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_screen_row(2).find("199904      199905      199906      199907"), std::string::npos)
      << test_screen_row(2);

  // A year back is the first accounting year of the ledger.
  test_host_reset();
  test_push_keys("ROLLDOWN ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_screen_row(2).find("199804      199805      199806      199807"), std::string::npos)
      << test_screen_row(2);
  EXPECT_EQ(trimmed(8), "0100 収入           300,000     300,000     300,000     300,000   3,600,000");
}

TEST_F(OldLedger, DetailRowsShowTheLedgersOwnYears) {
  ScopedVariable today("LEDGRIX_TODAY", "199912");
  // The whole month of April 1999, then of April 1998 a year back.
  test_push_keys("C-RETURN");
  EXPECT_THROW(run_viewer({"ledgrix-summary", "4"}), KeyScriptExhausted);
  EXPECT_EQ(test_screen_row(6).substr(0, 12), "  1 99/04/25");
  EXPECT_EQ(test_screen_row(7).substr(0, 12), "  2 99/04/03");

  test_host_reset();
  test_push_keys("ROLLDOWN C-RETURN");
  EXPECT_THROW(run_viewer({"ledgrix-summary", "4"}), KeyScriptExhausted);
  EXPECT_EQ(test_screen_row(6).substr(0, 12), "  1 98/04/25");
}

TEST_F(OldLedger, TheSavingsListFindsTheLedgersEntries) {
  // Without the variable the scan back from 2026 meets a year without files
  // and stops: TAB shows nothing and the summary stays.
  {
    ScopedVariable unset("LEDGRIX_TODAY", nullptr);
    test_push_keys("TAB ESC");
    EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
    EXPECT_EQ(test_screen_row(1).find("へそくり"), std::string::npos);
  }
  // With it, 21 months of 10,000 yen deposits less nothing taken out.
  ScopedVariable today("LEDGRIX_TODAY", "1999-12");
  test_host_reset();
  test_push_keys("TAB");
  EXPECT_THROW(run_viewer({"ledgrix-summary", "4"}), KeyScriptExhausted);
  EXPECT_NE(test_screen_row(1).find("こもれびやのへそくり"), std::string::npos) << test_screen_text();
  EXPECT_NE(test_screen_row(4).find("210,000"), std::string::npos) << test_screen_text();
}

TEST_F(OldLedger, AValueThatIsNoMonthIsRefusedBeforeAnythingIsRead) {
  for (const char* value : {"12-1999", "1999-13", "abc", "1999", "1999-00", "1999-12x"}) {
    ScopedVariable today("LEDGRIX_TODAY", value);
    test_host_reset();
    EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 1) << value;
    EXPECT_EQ(test_stderr(), "ledgrix-summary: LEDGRIX_TODAY must be a month such as 1999-12\n") << value;
    // Not even the data directory was looked for.
    EXPECT_EQ(test_stdout(), "") << value;
  }
}

TEST(OldLedgerEndToEnd, TheRealProgramRefusesAValueThatIsNoMonth) {
  TempDir dir;
  const ProcessResult result = run_process(
      {{LEDGRIX_EXECUTABLE, "4"}, {{"LEDGRIX_TODAY", "1999-13"}, {"LEDGRIX", std::nullopt}}, dir.path(), ""});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "ledgrix-summary: LEDGRIX_TODAY must be a month such as 1999-12\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
