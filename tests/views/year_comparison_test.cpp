// The year comparison on the test host, as whole screens: the months both
// years have and the title that names them, figures too wide for their
// fields as stars (in every column, the percentage's included), the
// highlight and the bars, the averages, the earliest year's note, and the
// summary given back as it was.
#include "views/year_comparison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "ledger/accounting_year.h"
#include "ledger/year_comparison.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"
#include "views/summary_browser.h"

namespace {

const char* const KEYS_ROW = "戻る_<esc>,<f2>: 年度変更_<roll..>";

class YearComparisonView : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    // The last month of the 1998 accounting year: every file of both years
    // stands for a month of the ten years that end today.
    test_set_today(99, 3);
    add_category(1, 0, "収入", {"給与"});
    add_category(2, 1, "食費", {"主食", "外食"});
    // 1997: April, May and July; the salaries of April sum past what a
    // field can show.
    std::string april_97 =
        ledger_record(4, 25, 1, 1, 300000) + ledger_record(4, 3, 2, 1, -5000) + ledger_record(4, 4, 2, 2, -10000);
    for (int i = 0; i < 11; ++i) april_97 += ledger_record(4, 1, 1, 1, 99999999);
    write("047", april_97);
    write("057", ledger_record(5, 25, 1, 1, 300000) + ledger_record(5, 9, 2, 2, -20000));
    write("077", ledger_record(7, 25, 1, 1, 999999));
    // 1998: April, May, June, which 1997 lacks, and July.
    write("048",
          ledger_record(4, 25, 1, 1, 310000) + ledger_record(4, 3, 2, 1, -6000) + ledger_record(4, 4, 2, 2, -8000));
    write("058", ledger_record(5, 25, 1, 1, 290000) + ledger_record(5, 9, 2, 1, -9999999));
    write("068", ledger_record(6, 9, 2, 1, -7777));
    write("078", ledger_record(7, 9, 2, 2, -1000));
  }

  void add_category(int j, int sign, const char* name, std::initializer_list<const char*> subcategories) {
    info[0].count = static_cast<int16_t>(j);
    info[j].sign = static_cast<int16_t>(sign);
    info[j].in_summary = 1;
    info[j].count = static_cast<int16_t>(subcategories.size());
    set_name(j, 0, name);
    int s = 1;
    for (const char* sub : subcategories) set_name(j, s++, sub);
  }
  void set_name(int j, int s, const char* utf8) {
    const std::string cp932 = sjis(utf8);
    std::memcpy(names[j][s].data(), cp932.c_str(), cp932.size() + 1);
  }
  void write(const char* extension, const std::string& bytes) { dir.write(std::string("LEDGRIX.") + extension, bytes); }

  // The browser on 1998 (the years it may show: 1990 to 1998); the script
  // either ends it with ESC or runs out inside the comparison, whose
  // screen then stays.
  void run(const std::string& keys, bool ends = false, int16_t earliest = 90) {
    test_push_keys(keys.c_str());
    PathBuffer data_dir{};
    const std::string path = dir.data_dir();
    std::memcpy(data_dir.data(), path.c_str(), path.size() + 1);
    if (ends) {
      EXPECT_EQ(run_summary_browser(data_dir, 98, earliest, 4, info, names), 0);
    } else {
      EXPECT_THROW(run_summary_browser(data_dir, 98, earliest, 4, info, names), KeyScriptExhausted);
    }
  }

  TempDir dir;
  CategoryInfo info{};
  CategoryNames names{};
};

std::string comparison_screen(const char* title, const char* header, std::initializer_list<const char*> rows) {
  std::vector<std::string> lines = {title, header};
  for (const char* row : rows) lines.push_back(row);
  while (lines.size() < 24) lines.push_back("");
  lines.push_back(KEYS_ROW);
  return screen_of(lines);
}

const char* const RULE = "---------------------------------------------------------------------------";

TEST_F(YearComparisonView, OnlyTheMonthsOfBothYearsAndStarsForWhatDoesNotFit) {
  run("F2");
  EXPECT_EQ(test_screen_text(),
            comparison_screen("前年比較 3か月、6月、8月、9月、10月、11月、12月、1月、2月と3月を除く",
                              "code   項  目      1997年度    1998年度        増減   増減率     -年間合計-",
                              {
                                  "**** [選択収支]************  -9,414,999************  -100.9%",
                                  "++++ [選択収入]************     600,000************   -99.9%",
                                  "---- [選択支出]     -35,000 -10,014,999  -9,979,999*********",
                                  RULE,
                                  "",
                                  "0100 収入      ************     600,000************   -99.9%",
                                  "0101 給与      ************     600,000************   -99.9%",
                                  "",
                                  "0200 食費            35,000  10,014,999   9,979,999*********",
                                  "0201 主食             5,000  10,005,999  10,000,999*********",
                                  "0202 外食            30,000       9,000     -21,000   -70.0%",
                              }));
  // The highlight stands over this year's figure on the window's first row
  // (the blank one above the first category); each category's own row is a
  // cyan bar to the end of the percentage.
  EXPECT_EQ(test_screen_attrs(7).substr(28, 12), std::string(12, 'R'));
  EXPECT_EQ(test_screen_attrs(7).find('R'), 28u);
  EXPECT_EQ(test_screen_attrs(8).substr(0, 60), std::string(60, 'C'));
  EXPECT_EQ(test_screen_attrs(8)[60], ' ');
  EXPECT_EQ(test_screen_attrs(3).substr(0, 15), std::string(15, 'Y'));
}

TEST_F(YearComparisonView, RowKeysMoveTheHighlightAndTheSummaryKeepsTheRow) {
  run("F2 DOWN DOWN");
  EXPECT_EQ(test_screen_attrs(9).substr(28, 12), std::string(12, 'R'));
  EXPECT_EQ(test_screen_attrs(7).find('R'), std::string::npos);
  // Back on the summary, on the same row and year.
  test_host_reset();
  run("F2 DOWN DOWN ESC");
  EXPECT_NE(test_screen_text().find("199804"), std::string::npos);
  EXPECT_EQ(test_screen_attrs(9).substr(16, 12), std::string(12, 'R'));
  // DOWN past the last row is blocked; over a list shorter than the
  // window C-UP and C-DOWN move no highlight, as on the summary.
  test_host_reset();
  run("F2 C-DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN C-UP");
  EXPECT_EQ(test_screen_attrs(13).substr(28, 12), std::string(12, 'R'));
}

TEST_F(YearComparisonView, AveragesOverTheCommonMonthsFollowTheSummarysSetting) {
  run("SPACE F2");
  const std::string screen = test_screen_text();
  EXPECT_NE(screen.find("- 月平均 -"), std::string::npos) << screen;
  // Three months: each sum divided by 3, the fraction dropped.
  EXPECT_NE(screen.find("0202 外食            10,000       3,000      -7,000   -70.0%"), std::string::npos) << screen;
  EXPECT_NE(screen.find("0101 給与       367,199,996     200,000************   -99.9%"), std::string::npos) << screen;
  // F2 gives the summary back as it was, still in averages.
  test_host_reset();
  run("SPACE ESC", true);
  const std::string summary = test_screen_text();
  test_host_reset();
  run("SPACE F2 F2 ESC", true);
  EXPECT_EQ(test_screen_text(), summary);
}

TEST_F(YearComparisonView, YearStepsStayInsideTheYearsTheSummaryShowsAndTheEarliestSaysSo) {
  // ROLL UP past the newest year does nothing.
  run("F2 ROLLUP");
  EXPECT_NE(test_screen_text().find("1997年度    1998年度"), std::string::npos);
  // 1997 is the earliest here: its year before is not compared.
  test_host_reset();
  test_set_today(99, 3);
  run("F2 ROLLDOWN", false, 97);
  EXPECT_EQ(test_screen_text(),
            comparison_screen("前年比較 前年度は集計できる年度の外です。比較はありません",
                              "code   項  目      1996年度    1997年度        増減   増減率     -年間合計-",
                              {"**** [選択収支]", "++++ [選択収入]", "---- [選択支出]", RULE, "", "0100 収入",
                               "0101 給与", "", "0200 食費", "0201 主食", "0202 外食"}));
  // ROLL DOWN again is blocked; the summary comes back on 1997.
  test_host_reset();
  test_set_today(99, 3);
  run("F2 ROLLDOWN ROLLDOWN ESC ESC", true, 97);
  EXPECT_NE(test_screen_text().find("199704"), std::string::npos);
}

TEST_F(YearComparisonView, HelpOpensOverItAndGivesItBackCellForCell) {
  run("F2");
  const std::string screen = test_screen_text();
  test_host_reset();
  test_set_today(99, 3);
  run("F2 F1");
  EXPECT_NE(test_screen_text().find("ヘルプ: 前年比較"), std::string::npos) << test_screen_text();
  EXPECT_NE(test_screen_text().find("両年度にデータのある月だけを比べる"), std::string::npos);
  test_host_reset();
  test_set_today(99, 3);
  run("F2 ? DOWN");  // the key that closes the help does nothing else
  EXPECT_EQ(test_screen_text(), screen);
}

TEST(YearComparisonFigures, ChangeAndPercentHeldToTheirRanges) {
  struct Case {
    int64_t last;
    int64_t current;
    bool has_percent;
    int64_t tenths;
  };
  const Case cases[] = {
      {100, 150, true, 500},  {100, 50, true, -500},    {3, 4, true, 333},     {3, 5, true, 667},
      {-100, -50, true, 500}, {-100, -150, true, -500}, {0, 10, false, 0},     {7, 7, true, 0},
      {2, 3, true, 500},      {2000, 1999, true, -1},   {2000, 2001, true, 1},
  };
  for (const Case& c : cases) {
    int64_t tenths = 0;
    EXPECT_EQ(change_in_tenths_of_percent(c.last, c.current, tenths), c.has_percent) << c.last << " " << c.current;
    if (c.has_percent) {
      EXPECT_EQ(tenths, c.tenths) << c.last << " " << c.current;
    }
  }
  // A percentage beyond 64 bits is none, as a figure too wide is stars.
  int64_t tenths = 0;
  EXPECT_FALSE(change_in_tenths_of_percent(1, INT64_MAX, tenths));
  EXPECT_EQ(figure_change(INT64_MIN, INT64_MAX), INT64_MAX);
  EXPECT_EQ(figure_change(INT64_MAX, INT64_MIN), INT64_MIN);
  EXPECT_EQ(figure_change(-5, 7), 12);
}

}  // namespace
