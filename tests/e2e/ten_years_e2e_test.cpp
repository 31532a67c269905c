// ledgrix-export on a ledger kept for eleven years (February 2016 to
// January 2027), run in January 2027: the files "LEDGRIX.027" and
// "LEDGRIX.037" hold February and March 2017, which lie inside the ten
// years, and stand for no month after today. Every export dates each entry
// by the month its file stands for, leaves the months after today empty,
// says on standard error which months of a range it left out, and refuses
// a range with no month inside the ten years before writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/csv_reader.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

constexpr const char* TODAY = "2027-01";
const std::string LEFT_OUT_TAIL =
    ": a month file's name stands only for a month of the ten years 2017-02 to 2027-01 that end at today's month "
    "(LEDGRIX_TODAY or the clock)\n";

class TenYearsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_UTF8_LOCALE(locale_);
    write_eleven_year_ledger(dir_);
  }

  ProcessResult run_export(const std::vector<std::string>& args) {
    return run_export_tool(args, dir_.path(), TODAY, locale_);
  }

  // The same export once more with the two files of 2017 removed.
  ProcessResult run_without_2017_files(const std::vector<std::string>& args) {
    dir_.remove("LEDGRIX.027");
    dir_.remove("LEDGRIX.037");
    return run_export(args);
  }

  std::vector<CsvRecord> csv(const ProcessResult& result) {
    std::vector<CsvRecord> records;
    std::string error;
    EXPECT_TRUE(read_strict_csv(result.out, records, error)) << error;
    return records;
  }

  std::string locale_;
  TempDir dir_;
};

TEST_F(TenYearsExport, TheYearInProgressHasItsMonthsAfterTodayEmpty) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"summary", "--start-month", "4"},
        std::vector<std::string>{"summary", "--start-month", "4", "--year", "2026"}}) {
    const ProcessResult exported = run_export(args);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const std::vector<CsvRecord> rows = csv(exported);
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0][3], "2026-04");
    EXPECT_EQ(rows[0][14], "2027-03");
    // Row 0201: April 2026 to January 2027, nothing after.
    const CsvRecord& food = rows.back();
    ASSERT_EQ(food[0], "0201");
    for (int slot = 1; slot <= 10; ++slot) {
      const int serial = 2026 * 12 + 3 + slot - 1;
      EXPECT_EQ(food[2 + slot], std::to_string(eleven_year_amount(serial / 12, serial % 12 + 1))) << slot;
    }
    EXPECT_EQ(food[13], "");
    EXPECT_EQ(food[14], "");
    EXPECT_EQ(food[15], "-26173");
  }
  const std::string with_them = run_export({"summary", "--start-month", "4"}).out;
  EXPECT_EQ(run_without_2017_files({"summary", "--start-month", "4"}).out, with_them);
}

TEST_F(TenYearsExport, EveryEntryIsDatedByTheMonthItsFileStandsFor) {
  const ProcessResult exported = run_export({"entries"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  const std::vector<CsvRecord> rows = csv(exported);
  // The 120 months from February 2017, one entry each.
  ASSERT_EQ(rows.size(), 121u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const int serial = 2017 * 12 + 1 + static_cast<int>(i) - 1;
    const int year = serial / 12;
    const int month = serial % 12 + 1;
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-10", year, month);
    EXPECT_EQ(rows[i][0], date) << i;
    EXPECT_EQ(rows[i][6], std::to_string(eleven_year_amount(year, month))) << i;
    EXPECT_EQ(rows[i][7], "Y" + std::to_string(year)) << i;
  }
}

TEST_F(TenYearsExport, MonthsOfARangeOutsideTheTenYearsAreLeftOutWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string left_out;
    std::vector<std::string> dates;  // the months exported
  };
  const Case cases[] = {
      {{"entries", "--from", "2026-12", "--to", "2027-03"}, "2027-02 to 2027-03", {"2026-12-10", "2027-01-10"}},
      {{"entries", "--from", "2016-11", "--to", "2017-03"}, "2016-11 to 2017-01", {"2017-02-10", "2017-03-10"}},
      {{"entries", "--from", "2027-01", "--to", "2027-02"}, "2027-02", {"2027-01-10"}},
  };
  for (const Case& c : cases) {
    const ProcessResult exported = run_export(c.args);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "ledgrix-export: left out " + c.left_out + LEFT_OUT_TAIL);
    const std::vector<CsvRecord> rows = csv(exported);
    std::vector<std::string> dates;
    for (std::size_t i = 1; i < rows.size(); ++i) dates.push_back(rows[i][0]);
    EXPECT_EQ(dates, c.dates) << c.left_out;

    std::vector<std::string> journal_args = c.args;
    journal_args[0] = "journal";
    const ProcessResult journal = run_export(journal_args);
    ASSERT_EQ(journal.status, 0) << journal.err;
    EXPECT_EQ(journal.err, exported.err);
    for (const std::string& date : c.dates) EXPECT_NE(journal.out.find(date), std::string::npos) << date;
    EXPECT_EQ(journal.out.find("2027-02"), std::string::npos);
    EXPECT_EQ(journal.out.find("2016-"), std::string::npos);

    std::vector<std::string> beancount_args = c.args;
    beancount_args[0] = "beancount";
    const ProcessResult beancount = run_export(beancount_args);
    ASSERT_EQ(beancount.status, 0) << beancount.err;
    EXPECT_EQ(beancount.err, exported.err);
    EXPECT_EQ(beancount.out.find("2027-02"), std::string::npos);
  }

  // An accounting year not in progress that reaches before the ten years.
  const ProcessResult year = run_export({"summary", "--start-month", "4", "--year", "2016"});
  ASSERT_EQ(year.status, 0) << year.err;
  EXPECT_EQ(year.err, "ledgrix-export: left out 2016-04 to 2017-01" + LEFT_OUT_TAIL);
  const std::vector<CsvRecord> rows = csv(year);
  const CsvRecord& food = rows.back();
  ASSERT_EQ(food.size(), 16u);
  for (int slot = 1; slot <= 10; ++slot) EXPECT_EQ(food[2 + slot], "") << slot;
  EXPECT_EQ(food[13], "-1702");
  EXPECT_EQ(food[14], "-1703");
  EXPECT_EQ(food[15], "-3405");
}

TEST_F(TenYearsExport, ARangeWithNoMonthInsideIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string left_out;
  };
  const Case cases[] = {
      {{"summary", "--year", "1995"}, "1995-01 to 1995-12"},
      {{"summary", "--start-month", "4", "--year", "2027"}, "2027-04 to 2028-03"},
      {{"entries", "--from", "2016-01", "--to", "2017-01"}, "2016-01 to 2017-01"},
      {{"journal", "--from", "2027-02", "--to", "2027-12"}, "2027-02 to 2027-12"},
      {{"beancount", "--from", "2006-01", "--to", "2006-12"}, "2006-01 to 2006-12"},
  };
  TempDir out_dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back(out_dir.file("out"));
    const ProcessResult refused = run_export(args);
    EXPECT_EQ(refused.status, 2) << c.left_out;
    EXPECT_EQ(refused.err, "ledgrix-export: left out " + c.left_out + LEFT_OUT_TAIL);
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(out_dir.file("out"))) << c.left_out;
  }
}

TEST_F(TenYearsExport, TheReportCountsOnlyTheMonthsInside) {
  const ProcessResult report = run_export({"report", "--start-month", "4"});
  ASSERT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.err, "");
  // The year from April 2026 has read ten months and misses none up to the
  // newest month with data.
  EXPECT_NE(report.out.find("<td data-value=\"10\">10</td><td class=\"text\">なし</td>"), std::string::npos);
  EXPECT_EQ(run_without_2017_files({"report", "--start-month", "4"}).out, report.out);
}

}  // namespace
