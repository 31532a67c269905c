// The year comparison (F2) and the search ("/") in the real program on a
// real terminal (tmux), on a ledger of ten years. Every figure on the
// screens is checked against figures computed apart from the viewer: the
// comparison's from `ledgrix-export summary` of both years, the search's
// from a search of `ledgrix-export entries` (Python's NFKC folding).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/csv_reader.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/ten_year_ledger.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_pane.h"

namespace {

const char* const SUMMARY_TITLE = "こもれびやの家計簿.集計";
const char* const SUMMARY_KEYS = "終了_<esc>:";
const char* const NO_YEAR_BEFORE = "前年度は集計できる年度の外です。比較はありません";

std::string with_commas(int64_t value) {
  const bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string text = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The screen row that begins with `head`, or "".
std::string row_starting(const std::string& screen, const std::string& head) {
  for (const std::string& row : screen_rows(screen)) {
    if (row.rfind(head, 0) == 0) return row;
  }
  return "";
}

// One accounting year as the export sums it: each row's twelve month cells
// (none where the month has no data).
using YearFigures = std::map<std::string, std::vector<std::optional<int64_t>>>;

class CompareSearchEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_UTF8_LOCALE(locale_);
    write_ten_year_ledger(ledger_);
  }

  std::unique_ptr<ViewerPane> start() {
    ViewerPaneOptions options;
    options.data_dir = ledger_.path();
    options.arguments = {"4"};
    options.prelude = std::string("LEDGRIX_TODAY=") + TEN_YEAR_TODAY + "; export LEDGRIX_TODAY";
    auto pane = std::make_unique<ViewerPane>(options);
    EXPECT_TRUE(pane->ok()) << pane->error();
    EXPECT_TRUE(pane->tmux().wait_for_text(SUMMARY_KEYS)) << pane->tmux().last_screen().text;
    return pane;
  }

  YearFigures export_year(int year) {
    const ProcessResult result = run_export_tool({"summary", "--start-month", "4", "--year", std::to_string(year)},
                                                 ledger_.path(), TEN_YEAR_TODAY, locale_);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<CsvRecord> records;
    std::string error;
    EXPECT_TRUE(read_strict_csv(result.out, records, error)) << error;
    YearFigures figures;
    for (std::size_t r = 1; r < records.size(); ++r) {
      std::vector<std::optional<int64_t>> months;
      for (std::size_t c = 3; c < 15; ++c) {
        const std::string& cell = records[r][c];
        months.push_back(cell.empty() ? std::nullopt : std::optional<int64_t>(std::strtoll(cell.c_str(), nullptr, 10)));
      }
      figures[records[r][0]] = months;
    }
    return figures;
  }

  // What the comparison's row of `code` must show after its name: last
  // year's figure, this year's, the change and the percentage (none when
  // last year's is 0), over the months with data in both years.
  static std::vector<std::string> expected_figures(const YearFigures& last, const YearFigures& current,
                                                   const std::string& code, bool averages) {
    const auto& a = last.at(code);
    const auto& b = current.at(code);
    const auto& a_data = last.at("****");
    const auto& b_data = current.at("****");
    int64_t before = 0;
    int64_t now = 0;
    int64_t months = 0;
    for (std::size_t m = 0; m < 12; ++m) {
      if (!a_data[m] || !b_data[m]) continue;
      before += a[m].value_or(0);
      now += b[m].value_or(0);
      ++months;
    }
    if (averages) {
      before /= months;
      now /= months;
    }
    if (code[0] != '*' && code[0] != '+' && code[0] != '-') {
      before = std::llabs(before);
      now = std::llabs(now);
    }
    const int64_t change = now - before;
    std::vector<std::string> words = {with_commas(before), with_commas(now), with_commas(change)};
    if (before != 0) {
      const int64_t base = std::llabs(before);
      const int64_t tenths = (std::llabs(change) * 1000 + base / 2) / base * (change < 0 ? -1 : 1);
      char percent[32];
      std::snprintf(percent, sizeof percent, "%s%lld.%lld%%",
                    tenths > 0   ? "+"
                    : tenths < 0 ? "-"
                                 : "",
                    std::llabs(tenths) / 10, std::llabs(tenths) % 10);
      words.push_back(percent);
    }
    return words;
  }

  // Each code's row on the screen against the export's figures.
  static void expect_rows(const std::string& screen, const YearFigures& last, const YearFigures& current,
                          const std::vector<std::string>& codes, bool averages) {
    for (const std::string& code : codes) {
      const std::vector<std::string> words = words_of(row_starting(screen, code + " "));
      ASSERT_GE(words.size(), 2u) << code << "\n" << screen;
      const std::vector<std::string> shown(words.begin() + 2, words.end());
      EXPECT_EQ(shown, expected_figures(last, current, code, averages)) << code << "\n" << screen;
    }
  }

  // Sends one key and waits until the screen shows `text`.
  static void key_until(ViewerPane& pane, const std::string& key, const std::string& text) {
    ASSERT_TRUE(pane.tmux().send_keys({key}));
    ASSERT_TRUE(pane.tmux().wait_for_text(text)) << key << " -> " << text << "\n" << pane.tmux().last_screen().text;
  }

  // Sends one key (or text) and waits until row 25 reads `text` exactly.
  static void key_until_row_25(ViewerPane& pane, const std::string& key, const std::string& text, bool typed = false,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    ASSERT_TRUE(typed ? pane.tmux().send_text(key) : pane.tmux().send_keys({key}));
    const bool shown = wait_until([&] { return screen_rows(pane.tmux().capture().text)[24] == text; }, timeout);
    ASSERT_TRUE(shown) << key << " -> " << text << "\n" << pane.tmux().capture().text;
  }

  // Sends one key and waits until screen row `row` (1..25) shows white
  // reverse cells from `column` on for `count` cells.
  static void key_until_highlight(ViewerPane& pane, const std::string& key, int row, int column, int count) {
    ASSERT_TRUE(pane.tmux().send_keys({key}));
    const bool shown = wait_until(
        [&] {
          const std::string line = screen_rows(pane.tmux().capture().looks)[static_cast<std::size_t>(row - 1)];
          return line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count)) ==
                 std::string(static_cast<std::size_t>(count), 'R');
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(shown) << key << "\n" << pane.tmux().capture().looks;
  }

  std::string locale_;
  TempDir ledger_;
};

const std::vector<std::string> SELECTED_AND_FIRST_ROWS = {"****", "++++", "----", "0100", "0101", "0102",
                                                          "0200", "0201", "0202", "0300", "0301", "0400"};

TEST_F(CompareSearchEndToEnd, AYearInProgressAgainstTheMonthsOfTheYearBefore) {
  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  const TmuxSession::Screen summary = tmux.capture();
  key_until(*pane, "F2", "前年比較 4月～1月の10か月");
  const std::string screen = tmux.last_screen().text;
  EXPECT_EQ(words_of(screen_rows(screen)[1]),
            (std::vector<std::string>{"code", "項", "目", "2025年度", "2026年度", "増減", "増減率", "-年間合計-"}));
  expect_rows(screen, export_year(2025), export_year(2026), SELECTED_AND_FIRST_ROWS, false);
  // The highlight stands on the first row of the window, over this year's figure.
  std::vector<std::string> looks = screen_rows(tmux.capture().looks);
  EXPECT_EQ(looks[6].substr(28, 12), std::string(12, 'R')) << tmux.last_screen().looks;
  EXPECT_EQ(looks[7].substr(0, 16), std::string(16, 'C')) << "a category's own row is a cyan bar";

  // End shows the last rows; the summary then comes back on that window.
  key_until(*pane, "End", "0502 電話");
  expect_rows(tmux.last_screen().text, export_year(2025), export_year(2026), {"0500", "0501", "0502"}, false);
  key_until(*pane, "Escape", SUMMARY_TITLE);
  ASSERT_TRUE(tmux.wait_for_text("0502 電話")) << tmux.last_screen().text;
  EXPECT_NE(tmux.last_screen().text.find("202604"), std::string::npos) << tmux.last_screen().text;
  // Home, then the summary is as it was at the start.
  key_until(*pane, "F2", "前年比較");
  key_until(*pane, "Home", "0100 収入");
  ASSERT_TRUE(tmux.send_keys({"F2"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;
}

TEST_F(CompareSearchEndToEnd, MissingMonthsAreLeftOutOfBothYearsAndAveragesFollowTheSummary) {
  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  key_until(*pane, "PageUp", "202504");
  key_until(*pane, "Space", "- 月平均 -");
  const TmuxSession::Screen summary = tmux.capture();
  key_until(*pane, "F2", "前年比較 10か月、8月と9月を除く");
  const std::string screen = tmux.last_screen().text;
  EXPECT_NE(row_starting(screen, "code").find("2024年度    2025年度"), std::string::npos) << screen;
  EXPECT_NE(screen_rows(screen)[1].find("- 月平均 -"), std::string::npos) << screen;
  expect_rows(screen, export_year(2024), export_year(2025), SELECTED_AND_FIRST_ROWS, true);
  // F2 closes it: the summary as it was, averages and all.
  ASSERT_TRUE(tmux.send_keys({"F2"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;
}

TEST_F(CompareSearchEndToEnd, TheEarliestYearSaysSoInsteadOfComparingWithAPartialYear) {
  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  key_until(*pane, "F2", "2026年度");
  // ROLL DOWN steps both years back, to the earliest the summary shows
  // (2018: nine calendar years before the newest month's), and no further.
  for (int year = 2025; year >= 2018; --year) {
    key_until(*pane, "PageUp", std::to_string(year - 1) + "年度    " + std::to_string(year) + "年度");
  }
  ASSERT_TRUE(tmux.wait_for_text(NO_YEAR_BEFORE)) << tmux.last_screen().text;
  std::string screen = tmux.last_screen().text;
  EXPECT_EQ(words_of(row_starting(screen, "0100 ")), (std::vector<std::string>{"0100", "収入"})) << screen;
  EXPECT_EQ(words_of(row_starting(screen, "**** ")), (std::vector<std::string>{"****", "[選択収支]"})) << screen;
  EXPECT_NE(row_starting(screen, "code").find("2017年度    2018年度"), std::string::npos) << screen;
  // One step on compares again: 2019 against 2018, twelve months each.
  key_until(*pane, "PageDown", "前年比較 4月～3月の12か月");
  expect_rows(tmux.last_screen().text, export_year(2018), export_year(2019), {"****", "0100", "0201"}, false);
  key_until(*pane, "PageUp", NO_YEAR_BEFORE);
  key_until(*pane, "Escape", SUMMARY_TITLE);
  ASSERT_TRUE(tmux.wait_for_text("201804")) << tmux.last_screen().text;
}

// --- the search ---------------------------------------------------------------

// The fixture's names by code, for the rows of the results.
const std::map<std::string, std::pair<std::string, std::string>> NAMES = {
    {"0101", {"収入", "給与"}}, {"0102", {"収入", "賞与"}},         {"0201", {"食費", "外食"}},
    {"0202", {"食費", "食材"}}, {"0301", {"住居費", "家賃"}},       {"0401", {"預金", "定期預金"}},
    {"0402", {"預金", "積立"}}, {"0501", {"通信費", "ネット回線"}}, {"0502", {"通信費", "電話"}},
};

TEST_F(CompareSearchEndToEnd, SearchListsWhatASearchOfTheExportedEntriesFinds) {
  if (!python3_available()) GTEST_SKIP() << "skipped: python3 is not on the PATH (the search's oracle)";
  const ProcessResult entries = run_export_tool({"entries"}, ledger_.path(), TEN_YEAR_TODAY, locale_);
  ASSERT_EQ(entries.status, 0) << entries.err;
  std::istringstream oracle(search_oracle(entries.out, "ﾈｯﾄ"));
  uint64_t count = 0;
  int64_t total = 0;
  oracle >> count >> total;
  std::vector<std::vector<std::string>> expected;
  std::string line;
  std::getline(oracle, line);
  while (std::getline(oracle, line) && expected.size() < 18) {
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '|');) parts.push_back(part);
    ASSERT_EQ(parts.size(), 5u) << line;
    const auto& names = NAMES.at(parts[2]);
    expected.push_back({std::to_string(expected.size() + 1),
                        parts[0].substr(2, 2) + "/" + parts[0].substr(5, 2) + "/" + parts[1], names.first, names.second,
                        parts[4], with_commas(std::strtoll(parts[3].c_str(), nullptr, 10))});
  }
  ASSERT_GT(count, 18u);

  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  const TmuxSession::Screen summary = tmux.capture();
  key_until(*pane, "/", "検索:");
  ASSERT_TRUE(tmux.send_text("ﾈｯﾄ"));
  ASSERT_TRUE(tmux.wait_for_text("検索: ﾈｯﾄ")) << tmux.last_screen().text;
  key_until(*pane, "Enter", "こもれびやの家計簿 検索");
  const std::string screen = tmux.last_screen().text;
  const std::vector<std::string> rows = screen_rows(screen);
  EXPECT_EQ(words_of(rows[2]),
            (std::vector<std::string>{"合計:", with_commas(total), ":(", std::to_string(count), "data(s).)"}))
      << screen;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(words_of(rows[5 + i]), expected[i]) << i << "\n" << screen;

  // Enter on the second result opens its month's detail viewer of its
  // sub-category; leaving it gives the results back as they were.
  key_until_highlight(*pane, "Down", 7, 1, 67);
  const TmuxSession::Screen results = tmux.capture();
  const std::string month = expected[1][1];  // YY/MM/DD
  char heading[32];
  std::snprintf(heading, sizeof heading, "20%s年 %2d月度", month.substr(0, 2).c_str(),
                std::atoi(month.substr(3, 2).c_str()));
  key_until(*pane, "Enter", heading);
  EXPECT_NE(tmux.last_screen().text.find(expected[1][4]), std::string::npos) << tmux.last_screen().text;
  EXPECT_NE(tmux.last_screen().text.find(expected[1][3]), std::string::npos) << tmux.last_screen().text;
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_TRUE(tmux.wait_for_screen(results)) << tmux.last_screen().text;
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;
}

TEST_F(CompareSearchEndToEnd, ThePromptEditsWholeCharactersAndNoMatchLeavesTheSummary) {
  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  const TmuxSession::Screen summary = tmux.capture();
  const std::vector<std::string> summary_rows = screen_rows(summary.text);
  key_until(*pane, "/", "検索:");
  key_until_row_25(*pane, "zzｱ家", "検索: zzｱ家", true);
  key_until_row_25(*pane, "BSpace", "検索: zzｱ");
  key_until_row_25(*pane, "BSpace", "検索: zz");
  // A character Shift-JIS lacks is refused.
  key_until_row_25(*pane, "한q", "検索: zzq", true);
  // ESC gives the summary back as it was.
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;

  key_until(*pane, "/", "検索:");
  key_until_row_25(*pane, "qqq", "検索: qqq", true);
  key_until_row_25(*pane, "Enter", "「qqq」に合う記入はありません");
  const std::vector<std::string> rows = screen_rows(tmux.capture().text);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 24),
            std::vector<std::string>(summary_rows.begin(), summary_rows.begin() + 24));
  EXPECT_EQ(rows[24], "「qqq」に合う記入はありません");
  // The next key acts on the summary, and the keys' line comes back. Each
  // key is sent once the one before has been handled, since the summary
  // drops keys typed ahead of its redraw.
  const long long reads = pane->read_calls();
  ASSERT_TRUE(tmux.send_keys({"Down"}));
  ASSERT_TRUE(pane->wait_keys_handled(reads));
  ASSERT_TRUE(tmux.send_keys({"Up"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;
}

TEST_F(CompareSearchEndToEnd, ATenMegabytePasteLeavesTheLongestTextThatCanMatch) {
  auto pane = start();
  TmuxSession& tmux = pane->tmux();
  const TmuxSession::Screen summary = tmux.capture();
  key_until(*pane, "/", "検索:");
  std::string paste;
  while (paste.size() < 10u * 1024 * 1024) paste += "ｱ";  // three bytes in UTF-8, one in Shift-JIS
  ASSERT_TRUE(tmux.paste_text(paste));
  std::string full;
  for (int i = 0; i < 22; ++i) full += "ｱ";
  ASSERT_TRUE(
      wait_until([&] { return screen_rows(tmux.capture().text)[24] == "検索: " + full; }, std::chrono::seconds(60)))
      << tmux.capture().text;
  ASSERT_TRUE(pane->wait_input_read(std::chrono::seconds(60)));
  // Still answering, and the text is the 22 characters.
  const std::string shorter = full.substr(0, full.size() - 3);
  key_until_row_25(*pane, "BSpace", "検索: " + shorter);
  key_until_row_25(*pane, "Enter", "「" + shorter + "」に合う記入はありません");
  EXPECT_TRUE(process_alive(pane->program_pid()));
  const long long reads = pane->read_calls();
  ASSERT_TRUE(tmux.send_keys({"Down"}));
  ASSERT_TRUE(pane->wait_keys_handled(reads));
  ASSERT_TRUE(tmux.send_keys({"Up"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;
}

}  // namespace
