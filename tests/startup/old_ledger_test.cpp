// An old ledger opens on its own decade when LEDGRIX_TODAY names a month of
// it: a month file's name holds only the last digit of its year, so without
// the variable a ledger of 1998-1999 read today opens as 2018-2019. Runs the
// program's real entry; a value that is not a month is refused before
// anything is read.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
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
    dir.write("LEDGRIX.DAT",
              category_file({{"+収入", "預金引出,給与"}, {"-食費", "主食"}, {"-住居", "家賃"}, {"-預金", "普通預金"}}));
    dir.write("HIMOKSUM.PRF", "0,0,0,1,");
    // April 1998 to December 1999, every month: pay, rice, a deposit.
    for (int serial = 1998 * 12 + 3; serial <= 1999 * 12 + 11; ++serial) {
      const int year = serial / 12;
      const int month = serial % 12 + 1;
      dir.write(month_file_name(year - 1900, month), ledger_record(month, 25, 1, 2, 300000, sjis("給与")) +
                                                         ledger_record(month, 3, 2, 1, -4000 - month, sjis("米")) +
                                                         ledger_record(month, 26, 4, 1, -10000, sjis("普通預金へ")));
    }
  }

  // One file (or, without a name, every month file) last changed in the
  // month.
  void last_changed_in(int year, int month, const std::string& only = "") const {
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = file.path().filename().string();
      if (name.rfind("LEDGRIX.", 0) != 0 || name == "LEDGRIX.DAT") continue;
      if (!only.empty() && name != only) continue;
      ASSERT_TRUE(dir.last_changed_in(name, year, month)) << name;
    }
  }

  TempDir dir;
  ScopedVariable no_ledgrix{"LEDGRIX", nullptr};
  ScopedCurrentDirectory in_dir{dir.path()};
};

const std::string DECADE_HINT =
    "ledgrix-summary: LEDGRIX.129 was last changed in 1999-12 but is read as 2019-12; for a ledger of that time run "
    "with LEDGRIX_TODAY=1999-12\n";

TEST_F(OldLedger, WithoutTheVariableItOpensTwentyYearsLate) {
  ScopedVariable unset("LEDGRIX_TODAY", nullptr);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_screen_row(2).find("201904      201905      201906      201907"), std::string::npos)
      << test_screen_row(2);
}

// The files say when they were last changed: a ledger left alone since
// 1999 and read as 2019 says so at start and again when the viewer ends.
TEST_F(OldLedger, ALedgerOfAnotherDecadeSaysSoAtStartAndAtTheEnd) {
  ScopedVariable unset("LEDGRIX_TODAY", nullptr);
  last_changed_in(1999, 12);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_EQ(test_stderr(), DECADE_HINT + DECADE_HINT);

  // Twelve months of difference is a ledger in use: no line.
  last_changed_in(2018, 12);
  test_host_reset();
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_EQ(test_stderr(), "");
  // Thirteen are not.
  last_changed_in(2018, 11);
  test_host_reset();
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_stderr().find("was last changed in 2018-11 but is read as 2019-12"), std::string::npos)
      << test_stderr();

  // With the variable set the user has chosen the years: no line.
  last_changed_in(1999, 12);
  ScopedVariable today("LEDGRIX_TODAY", "2026-12");
  test_host_reset();
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_EQ(test_stderr(), "");
}

// The newest change of any month file counts, whichever month's file it is.
TEST_F(OldLedger, AnyRecentlyChangedMonthFileIsALedgerInUse) {
  ScopedVariable unset("LEDGRIX_TODAY", nullptr);
  struct Case {
    const char* what;
    const char* recent_file;  // changed in 2019-06, every other one in 1999-12
  };
  // LEDGRIX.129 is the month read (2019-12).
  const Case cases[] = {{"the month read", "LEDGRIX.129"}, {"another month", "LEDGRIX.048"}};
  for (const Case& c : cases) {
    last_changed_in(1999, 12);
    last_changed_in(2019, 6, c.recent_file);
    test_host_reset();
    test_push_keys("ESC");
    EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0) << c.what;
    EXPECT_EQ(test_stderr(), "") << c.what;
  }
}

TEST_F(OldLedger, AMonthBefore1990FindsNoMonthAndSaysWhy) {
  ScopedVariable today("LEDGRIX_TODAY", "198912");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  EXPECT_NE(test_stdout().find("No data-file."), std::string::npos) << test_stdout();
  EXPECT_EQ(test_stderr(),
            "ledgrix-summary: LEDGRIX_TODAY=1989-12 lies before January 1990, and the search for the newest month "
            "goes back to January 1990 only\n");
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

TEST_F(OldLedger, TheExportSaysSoOnce) {
  last_changed_in(1999, 12);
  const ProcessResult result = run_process({{LEDGRIX_EXPORT_EXECUTABLE, "summary"},
                                            {{"LEDGRIX_TODAY", std::nullopt}, {"LEDGRIX", std::nullopt}},
                                            dir.path(),
                                            ""});
  EXPECT_EQ(result.status, 0) << result.err;
  // Read as the year the clock says: the ledger's name for December comes
  // back as some December of the last ten years.
  EXPECT_NE(result.err.find("ledgrix-export: LEDGRIX.129 was last changed in 1999-12 but is read as "),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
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
