// The summary browser driven by scripted keys on ledgers the tests write:
// what the screen shows after each kind of key, the limits of every move,
// the year steps, and what the sub-views are handed.
#include "views/summary_browser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "startup/category_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

const char* const TITLE_ROW = "                            こもれびやの家計簿.集計";
const char* const KEY_HELP = "終了_<esc>: ﾋﾞｭﾜｰ_<cr>: 集計変更_<space>: 年度変更_<roll..>: 預貯金_<tab>";

std::string repeat(int count, char letter) { return std::string(static_cast<std::size_t>(count), letter); }

// A whole summary screen: rows 2..5 as given, the rule, the window rows
// from row 7 on (missing ones blank) and the key help.
std::string summary_screen(std::initializer_list<const char*> top_rows,
                           std::initializer_list<const char*> window_rows) {
  std::vector<std::string> rows(SCREEN_ROWS);
  rows[0] = TITLE_ROW;
  int row = 2;
  for (const char* text : top_rows) rows[row++ - 1] = text;
  rows[5] = repeat(75, '-');
  row = 7;
  for (const char* text : window_rows) rows[row++ - 1] = text;
  rows[24] = KEY_HELP;
  std::string all;
  for (int i = 0; i < SCREEN_ROWS; ++i) {
    all += rows[static_cast<std::size_t>(i)];
    if (i + 1 < SCREEN_ROWS) all += '\n';
  }
  return all;
}

// Where the highlight stands: screen row and first column of the white
// reverse cells, and how many cells there are in all.
struct Highlight {
  int row = 0;
  int column = 0;
  int cells = 0;
};

Highlight find_highlight() {
  Highlight h;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string attrs = test_screen_attrs(row);
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      if (attrs[static_cast<std::size_t>(column - 1)] != 'R') continue;
      if (h.cells == 0) {
        h.row = row;
        h.column = column;
      }
      ++h.cells;
    }
  }
  return h;
}

std::string keys_times(const char* key, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) {
    script += key;
    script += ' ';
  }
  return script;
}

class SummaryBrowser : public ::testing::Test {
 protected:
  TempDir dir;
  CategoryInfo info{};
  CategoryNames names{};

  void SetUp() override { reset_host(); }

  // A fresh screen and keyboard for the next run; "today" is June 1998,
  // which the savings list scans back from.
  static void reset_host() {
    test_host_reset();
    test_set_today(98, 6);
  }

  void set_name(int category, int subcategory, const std::string& cp932) {
    ASSERT_LT(cp932.size(), static_cast<std::size_t>(NAME_BYTES));
    std::memcpy(names[category][subcategory].data(), cp932.c_str(), cp932.size() + 1);
  }

  // Category j with its sub-categories, counted into the selected totals.
  void add_category(int j, int sign, const char* name, std::initializer_list<const char*> subcategories) {
    info[0].count = static_cast<int16_t>(j);
    info[j].sign = static_cast<int16_t>(sign);
    info[j].in_summary = 1;
    info[j].count = static_cast<int16_t>(subcategories.size());
    set_name(j, 0, sjis(name));
    int s = 1;
    for (const char* sub : subcategories) set_name(j, s++, sjis(sub));
  }

  void write_month(const char* extension, std::initializer_list<std::string> records) {
    std::string bytes;
    for (const std::string& record : records) bytes += record;
    dir.write(std::string("LEDGRIX.") + extension, bytes);
  }

  // Income and food; April and May 1998 have entries, the accounting year
  // starts in April.
  void standard_ledger() {
    add_category(1, 0, "収入", {"給与"});
    add_category(2, 1, "食費", {"主食", "副食", "外食"});
    write_month("048", {ledger_record(4, 25, 1, 1, 300000), ledger_record(4, 3, 2, 3, -45600),
                        ledger_record(4, 9, 2, 1, -4400)});
    write_month("058", {ledger_record(5, 2, 2, 3, -2000), ledger_record(5, 20, 2, 3, -1000),
                        ledger_record(5, 21, 2, 1, -3001)});
  }

  // Runs the browser on a fresh copy of the data directory; the script
  // must end the browser with ESC.
  int run(const std::string& keys, int16_t latest = 98, int16_t earliest = 89, int16_t start = 4) {
    test_push_keys(keys.c_str());
    PathBuffer data_dir{};
    std::string path = dir.data_dir();
    std::memcpy(data_dir.data(), path.c_str(), path.size() + 1);
    int result = run_summary_browser(data_dir, latest, earliest, start, info, names);
    EXPECT_EQ(std::string(data_dir.data()), path + "LEDGRIX.");
    EXPECT_EQ(test_pending_keys(), 0u) << "keys left after ESC";
    return result;
  }

  // Runs the browser until the script runs out inside a sub-view, which then
  // still shows its screen.
  void run_into_subview(const std::string& keys) {
    test_push_keys(keys.c_str());
    PathBuffer data_dir{};
    std::string path = dir.data_dir();
    std::memcpy(data_dir.data(), path.c_str(), path.size() + 1);
    EXPECT_THROW(run_summary_browser(data_dir, 98, 89, 4, info, names), KeyScriptExhausted);
  }
};

std::string standard_year_screen() {
  return summary_screen(
      {
          "code   項  目      199804      199805      199806      199807    -年間合計-",
          "**** [選択収支]     250,000      -6,001           0           0     243,999",
          "++++ [選択収入]     300,000           0           0           0     300,000",
          "---- [選択支出]     -50,000      -6,001           0           0     -56,001",
      },
      {
          "",
          "0100 収入           300,000           0           0           0     300,000",
          "0101 給与           300,000           0           0           0     300,000",
          "",
          "0200 食費            50,000       6,001           0           0      56,001",
          "0201 主食             4,400       3,001           0           0       7,401",
          "0202 副食                 0           0           0           0           0",
          "0203 外食            45,600       3,000           0           0      48,600",
      });
}

TEST_F(SummaryBrowser, OpensOnTheLatestYearWithTheHighlightOnTheFirstSeparator) {
  standard_ledger();
  EXPECT_EQ(run("ESC"), 0);
  EXPECT_EQ(test_screen_text(), standard_year_screen());

  Highlight h = find_highlight();
  EXPECT_EQ(h.row, 7);
  EXPECT_EQ(h.column, 17);
  EXPECT_EQ(h.cells, 12);
  EXPECT_EQ(test_screen_attrs(3), repeat(75, 'Y') + repeat(5, ' '));
  EXPECT_EQ(test_screen_attrs(8), repeat(75, 'C') + repeat(5, ' '));
  EXPECT_EQ(test_screen_attrs(14), repeat(75, 'W') + repeat(5, ' '));
  for (int row = 15; row <= 24; ++row) EXPECT_EQ(test_screen_attrs(row), repeat(80, ' ')) << row;
  // Every key read drops the keys typed ahead.
  EXPECT_EQ(test_flush_count(), 1);
}

TEST_F(SummaryBrowser, AHighlightMovedDownLeavesEveryRowItPassedInItsColour) {
  standard_ledger();
  run(keys_times("DOWN", 7) + "ESC");
  EXPECT_EQ(test_screen_text(), standard_year_screen());
  EXPECT_EQ(test_screen_attrs(14), repeat(16, 'W') + repeat(12, 'R') + repeat(47, 'W') + repeat(5, ' '));
  // Every row passed on the way down is back in its own colour; the
  // separators are repainted white, which shows nothing on blank cells.
  EXPECT_EQ(test_screen_attrs(7), repeat(16, ' ') + repeat(12, 'W') + repeat(52, ' '));
  EXPECT_EQ(test_screen_attrs(8), repeat(75, 'C') + repeat(5, ' '));
  EXPECT_EQ(test_screen_attrs(10), repeat(16, ' ') + repeat(12, 'W') + repeat(52, ' '));
  EXPECT_EQ(test_screen_attrs(11), repeat(75, 'C') + repeat(5, ' '));
  EXPECT_EQ(find_highlight().cells, 12);
}

TEST_F(SummaryBrowser, SpaceShowsMonthlyAveragesAndSpaceAgainTheTotals) {
  standard_ledger();
  run("RIGHT DOWN SPACE ESC");
  // Two months read; averages are truncated toward zero.
  EXPECT_EQ(test_screen_text(), summary_screen(
                                    {
                                        "code   項  目      199804      199805      199806      199807    - 月平均 -",
                                        "**** [選択収支]     250,000      -6,001           0           0     121,999",
                                        "++++ [選択収入]     300,000           0           0           0     150,000",
                                        "---- [選択支出]     -50,000      -6,001           0           0     -28,000",
                                    },
                                    {
                                        "",
                                        "0100 収入           300,000           0           0           0     150,000",
                                        "0101 給与           300,000           0           0           0     150,000",
                                        "",
                                        "0200 食費            50,000       6,001           0           0      28,000",
                                        "0201 主食             4,400       3,001           0           0       3,700",
                                        "0202 副食                 0           0           0           0           0",
                                        "0203 外食            45,600       3,000           0           0      24,300",
                                    }));
  // The highlight stays where it was.
  EXPECT_EQ(test_screen_attrs(8), repeat(28, 'C') + repeat(12, 'R') + repeat(35, 'C') + repeat(5, ' '));

  reset_host();
  run("RIGHT DOWN SPACE SPACE ESC");
  EXPECT_EQ(test_screen_text(), standard_year_screen());
  EXPECT_EQ(find_highlight().row, 8);
  EXPECT_EQ(find_highlight().column, 29);
}

// The list of the year-step tests: April 1997 has one entry, 1996 nothing.
const char* const YEAR_1997_ROWS[] = {
    "code   項  目      199704      199705      199706      199707    -年間合計-",
    "**** [選択収支]      -1,234           0           0           0      -1,234",
    "++++ [選択収入]           0           0           0           0           0",
    "---- [選択支出]      -1,234           0           0           0      -1,234",
    "0200 食費             1,234           0           0           0       1,234",
    "0201 主食             1,234           0           0           0       1,234",
};

std::string year_1997_screen() {
  return summary_screen({YEAR_1997_ROWS[0], YEAR_1997_ROWS[1], YEAR_1997_ROWS[2], YEAR_1997_ROWS[3]},
                        {
                            "",
                            "0100 収入                 0           0           0           0           0",
                            "0101 給与                 0           0           0           0           0",
                            "",
                            YEAR_1997_ROWS[4],
                            YEAR_1997_ROWS[5],
                            "0202 副食                 0           0           0           0           0",
                            "0203 外食                 0           0           0           0           0",
                        });
}

TEST_F(SummaryBrowser, RollKeysStepOnlyBetweenTheYearsItMayShow) {
  standard_ledger();
  write_month("047", {ledger_record(4, 1, 2, 1, -1234)});

  struct Case {
    const char* keys;
    bool shows_1997;
  } cases[] = {
      {"ROLLUP ESC", false},                    // already the latest year
      {"ROLLDOWN ESC", true},                   // one year earlier
      {"C-ROLLDOWN ESC", true},                 // modifiers make no difference
      {"ROLLDOWN ROLLUP ESC", false},           // and back
      {"ROLLDOWN ROLLDOWN ESC", true},          // 1996 has no file: 1997 stays
      {"ROLLDOWN ROLLDOWN ROLLUP ESC", false},  // later years remain reachable
  };
  for (const Case& c : cases) {
    reset_host();
    run(c.keys);
    EXPECT_EQ(test_screen_text(), c.shows_1997 ? year_1997_screen() : standard_year_screen()) << c.keys;
  }
}

TEST_F(SummaryBrowser, AYearStepResetsTheTotalColumnAndKeepsTheWindow) {
  standard_ledger();
  write_month("047", {ledger_record(4, 1, 2, 1, -1234)});
  // Averages, then a step: the new year shows year totals with the highlight
  // where it was.
  run("DOWN DOWN RIGHT SPACE ROLLDOWN ESC");
  EXPECT_EQ(test_screen_text(), year_1997_screen());
  EXPECT_EQ(find_highlight().row, 9);
  EXPECT_EQ(find_highlight().column, 29);

  // A failed step leaves the figures and the total column as they were.
  reset_host();
  run("ROLLDOWN SPACE ROLLDOWN ESC");
  std::string averages = year_1997_screen();
  averages.replace(averages.find("-年間合計-"), std::string("-年間合計-").size(), "- 月平均 -");
  EXPECT_EQ(test_screen_text(), averages);
}

TEST_F(SummaryBrowser, NoStepBelowTheEarliestYear) {
  standard_ledger();
  write_month("047", {ledger_record(4, 1, 2, 1, -1234)});
  run("ROLLDOWN ESC", 98, 98);
  EXPECT_EQ(test_screen_text(), standard_year_screen());
  EXPECT_EQ(test_stdout().find("LEDGRIX.047"), std::string::npos);
}

TEST_F(SummaryBrowser, AFirstReadThatFindsNoFileShowsAnEmptyYear) {
  // The month that start-up found has gone: the summary shows the year's
  // labels over zeros, there is nothing to average, and no year around it
  // is tried.
  add_category(1, 0, "収入", {"給与"});
  add_category(2, 1, "食費", {"主食", "副食", "外食"});
  write_month("047", {ledger_record(4, 1, 2, 1, -1234)});
  run("SPACE ROLLDOWN ROLLUP DOWN ESC");
  const char* const zeros = "                 0           0           0           0           0";
  std::string row100 = std::string("0100 収入") + zeros;
  std::string row101 = std::string("0101 給与") + zeros;
  std::string row200 = std::string("0200 食費") + zeros;
  std::string row201 = std::string("0201 主食") + zeros;
  std::string row202 = std::string("0202 副食") + zeros;
  std::string row203 = std::string("0203 外食") + zeros;
  EXPECT_EQ(test_screen_text(), summary_screen(
                                    {
                                        "code   項  目      199804      199805      199806      199807    -年間合計-",
                                        "**** [選択収支]           0           0           0           0           0",
                                        "++++ [選択収入]           0           0           0           0           0",
                                        "---- [選択支出]           0           0           0           0           0",
                                    },
                                    {"", row100.c_str(), row101.c_str(), "", row200.c_str(), row201.c_str(),
                                     row202.c_str(), row203.c_str()}));
  EXPECT_EQ(find_highlight().row, 8);
  EXPECT_EQ(test_stdout().find("LEDGRIX.047"), std::string::npos);
}

// 20 categories of 3 sub-categories: 100 rows, in blocks of five
// (separator, category, three sub-categories).
class LongList : public SummaryBrowser {
 protected:
  void SetUp() override {
    SummaryBrowser::SetUp();
    for (int j = 1; j <= 20; ++j) {
      const std::string name = "Cat" + std::to_string(j);
      add_category(j, 1, name.c_str(), {"a", "b", "c"});
    }
    write_month("048", {ledger_record(4, 1, 5, 2, -500)});
  }

  static int code_at(int index) {
    int position = (index - 1) % 5;
    return position == 0 ? 0 : ((index - 1) / 5 + 1) * 100 + position - 1;
  }

  // The list index shown on screen row 7, found from the codes of the
  // whole window; 0 when no top fits.
  static int window_top() {
    for (int top = 1; top <= 84; ++top) {
      bool fits = true;
      for (int i = 0; i < 17 && fits; ++i) {
        int code = code_at(top + i);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%04d ", code);
        fits = code == 0 ? cells(7 + i, 1, 5) == "     " : cells(7 + i, 1, 5) == expected;
      }
      if (fits) return top;
    }
    return 0;
  }

  // The slot of the first month column, from its label (the year starts in
  // April 1998).
  static int first_month() {
    std::string label = cells(2, 20, 6);
    for (int slot = 1; slot <= 12; ++slot) {
      int k = 4 + slot - 2;
      char expected[8];
      std::snprintf(expected, sizeof expected, "%6d", (1998 + k / 12) * 100 + k % 12 + 1);
      if (label == expected) return slot;
    }
    return 0;
  }
};

TEST_F(LongList, EveryMoveKeepsTheHighlightAndTheWindowInsideTheList) {
  struct Case {
    std::string keys;
    int top;
    int cursor_row;
    int first_month;
    int cursor_column;
  } cases[] = {
      {"", 1, 0, 1, 0},
      {"C-DOWN", 84, 0, 1, 0},
      {"C-S-DOWN", 84, 0, 1, 0},  // CTRL before SHIFT
      {"S-DOWN", 18, 0, 1, 0},
      {"S-DOWN S-DOWN", 35, 0, 1, 0},
      {keys_times("DOWN", 16), 1, 16, 1, 0},
      {keys_times("DOWN", 17), 2, 16, 1, 0},
      {keys_times("DOWN", 16 + 59) + "S-DOWN", 77, 16, 1, 0},  // from 60
      {keys_times("DOWN", 16 + 67) + "S-DOWN", 84, 16, 1, 0},  // from 68: 68 is not below 68
      {keys_times("DOWN", 16 + 66) + "S-DOWN", 84, 16, 1, 0},  // from 67 a full page ends at 84
      {keys_times("DOWN", 16 + 29) + "S-UP", 13, 16, 1, 0},    // from 30
      {keys_times("DOWN", 16 + 16) + "S-UP", 1, 16, 1, 0},     // from 17
      {keys_times("DOWN", 16 + 17) + "S-UP", 1, 16, 1, 0},     // from 18: 18 - 17
      {keys_times("DOWN", 16 + 20) + "C-UP", 1, 16, 1, 0},
      {keys_times("DOWN", 16 + 20) + "UP", 21, 15, 1, 0},  // inside the window
      {"C-DOWN UP", 83, 0, 1, 0},                          // at the window's top edge
      {"C-DOWN " + keys_times("DOWN", 16), 84, 16, 1, 0},
      {"C-DOWN " + keys_times("DOWN", 16) + "DOWN S-DOWN C-DOWN", 84, 16, 1, 0},  // all blocked
      {"DOWN C-UP", 1, 1, 1, 0},     // not blocked: the window stays, the highlight too
      {"UP S-UP C-UP", 1, 0, 1, 0},  // blocked at the very top
      {keys_times("RIGHT", 3), 1, 0, 1, 3},
      {keys_times("RIGHT", 4), 1, 0, 2, 3},
      {keys_times("RIGHT", 11), 1, 0, 9, 3},  // slot 12
      {keys_times("RIGHT", 14), 1, 0, 9, 3},  // then RIGHT does nothing
      {keys_times("RIGHT", 11) + "S-RIGHT C-RIGHT", 1, 0, 9, 3},
      {"S-RIGHT", 1, 0, 5, 0},
      {"S-RIGHT S-RIGHT", 1, 0, 9, 0},
      {"S-RIGHT S-RIGHT S-RIGHT", 1, 0, 9, 0},  // not blocked, the window stays
      {"C-RIGHT S-LEFT", 1, 0, 5, 0},
      {"C-RIGHT S-LEFT S-LEFT", 1, 0, 1, 0},
      {"RIGHT RIGHT C-RIGHT C-LEFT", 1, 0, 1, 2},
      {"RIGHT S-RIGHT LEFT LEFT", 1, 0, 4, 0},  // LEFT at the window's left edge
      {"LEFT S-LEFT C-LEFT", 1, 0, 1, 0},       // blocked at slot 1
      {"C-S-RIGHT", 1, 0, 9, 0},
  };
  for (const Case& c : cases) {
    reset_host();
    run(c.keys + " ESC");
    EXPECT_EQ(window_top(), c.top) << c.keys;
    EXPECT_EQ(first_month(), c.first_month) << c.keys;
    Highlight h = find_highlight();
    EXPECT_EQ(h.row, 7 + c.cursor_row) << c.keys;
    EXPECT_EQ(h.column, 17 + 12 * c.cursor_column) << c.keys;
    EXPECT_EQ(h.cells, 12) << c.keys;
  }
}

TEST_F(LongList, TheLastWindowAndTheLastMonths) {
  write_month("019", {ledger_record(1, 5, 20, 3, -777)});  // January 1999, slot 10
  // Seen in March 1999, so that January 1999 is no month after today.
  test_set_today(99, 3);
  run("C-DOWN C-RIGHT ESC");
  // Rows 84..100 of the list, slots 9..12.
  EXPECT_EQ(test_screen_text(), summary_screen(
                                    {
                                        "code   項  目      199812      199901      199902      199903    -年間合計-",
                                        "**** [選択収支]           0        -777           0           0      -1,277",
                                        "++++ [選択収入]           0           0           0           0           0",
                                        "---- [選択支出]           0        -777           0           0      -1,277",
                                    },
                                    {
                                        "1702 b                    0           0           0           0           0",
                                        "1703 c                    0           0           0           0           0",
                                        "",
                                        "1800 Cat18                0           0           0           0           0",
                                        "1801 a                    0           0           0           0           0",
                                        "1802 b                    0           0           0           0           0",
                                        "1803 c                    0           0           0           0           0",
                                        "",
                                        "1900 Cat19                0           0           0           0           0",
                                        "1901 a                    0           0           0           0           0",
                                        "1902 b                    0           0           0           0           0",
                                        "1903 c                    0           0           0           0           0",
                                        "",
                                        "2000 Cat20                0         777           0           0         777",
                                        "2001 a                    0           0           0           0           0",
                                        "2002 b                    0           0           0           0           0",
                                        "2003 c                    0         777           0           0         777",
                                    }));
  // CTRL moves only the window: the highlight keeps its screen cell.
  Highlight h = find_highlight();
  EXPECT_EQ(h.row, 7);
  EXPECT_EQ(h.column, 17);
}

TEST_F(SummaryBrowser, AListShorterThanTheWindowBlocksDownOnItsLastRow) {
  // One category with two sub-categories: four rows. Counts from a damaged
  // category file are held to the table's size.
  add_category(1, 0, "収入", {"給与", "賞与"});
  write_month("048", {ledger_record(4, 25, 1, 2, 1000)});

  struct Case {
    std::string keys;
    int cursor_row;
  } cases[] = {
      {"DOWN DOWN DOWN", 3},       {"DOWN DOWN DOWN DOWN", 3},  // the last row: DOWN is blocked
      {keys_times("DOWN", 20), 3}, {"DOWN DOWN DOWN C-DOWN S-DOWN", 3},
      {"DOWN C-DOWN", 1},  // the window cannot move
      {"DOWN S-DOWN", 1},          {"DOWN DOWN DOWN UP", 2},
  };
  for (const Case& c : cases) {
    reset_host();
    run(c.keys + " ESC");
    EXPECT_EQ(test_screen_text(), summary_screen(
                                      {
                                          "code   項  目      199804      199805      199806      199807    -年間合計-",
                                          "**** [選択収支]       1,000           0           0           0       1,000",
                                          "++++ [選択収入]       1,000           0           0           0       1,000",
                                          "---- [選択支出]           0           0           0           0           0",
                                      },
                                      {
                                          "",
                                          "0100 収入             1,000           0           0           0       1,000",
                                          "0101 給与                 0           0           0           0           0",
                                          "0102 賞与             1,000           0           0           0       1,000",
                                      }))
        << c.keys;
    Highlight h = find_highlight();
    EXPECT_EQ(h.row, 7 + c.cursor_row) << c.keys;
    EXPECT_EQ(h.cells, 12) << c.keys;
  }
}

TEST_F(SummaryBrowser, ADamagedCategoryFileShowsTwentySubCategoriesAtMost) {
  // A line of 25 sub-category names: the reader keeps 20, and the browser
  // lists exactly the rows of the counts it is handed.
  std::string line = "給与";
  for (int s = 2; s <= 25; ++s) line += ",s" + std::to_string(s);
  dir.write("LEDGRIX.DAT", sjis("+収入\r\n" + line + "\r\n-食費\r\n主食\r\n\r\n"));
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), data_dir.size() - 1);
  ASSERT_EQ(read_category_file(data_dir, names, info), 2);
  info[1].in_summary = 1;
  info[2].in_summary = 1;
  reset_host();
  write_month("048", {ledger_record(4, 25, 1, 20, 7)});
  // 0, 100, 101..120, 0, 200, 201: 25 rows; the last window starts at row 9.
  run("C-DOWN " + keys_times("DOWN", 20) + "ESC");
  EXPECT_EQ(trimmed(7), "0107 s7                   0           0           0           0           0");
  EXPECT_EQ(trimmed(20), "0120 s20                  7           0           0           0           7");
  EXPECT_EQ(trimmed(21), "");
  EXPECT_EQ(trimmed(22), "0200 食費                 0           0           0           0           0");
  EXPECT_EQ(trimmed(23), "0201 主食                 0           0           0           0           0");
  EXPECT_EQ(find_highlight().row, 23);
}

TEST_F(SummaryBrowser, ADirectoryWithoutRoomForTheFileStemIsNeverBrowsed) {
  // Start-up never lets such a directory through, since its own file names
  // are as long; the browser still never writes past the buffer, and with
  // no month file to name it returns at once.
  standard_ledger();
  test_push_keys("ESC");
  PathBuffer full;
  full.fill('d');
  full[PATH_BUFFER_BYTES - 8] = '\0';  // "LEDGRIX." and its NUL need 9 bytes
  PathBuffer before = full;
  EXPECT_EQ(run_summary_browser(full, 98, 89, 4, info, names), 0);
  EXPECT_EQ(full, before);
  PathBuffer unterminated;
  unterminated.fill('d');
  EXPECT_EQ(run_summary_browser(unterminated, 98, 89, 4, info, names), 0);
  EXPECT_EQ(test_pending_keys(), 1u);
  EXPECT_EQ(test_screen_text(), std::string(24, '\n'));

  // One byte more and it fits exactly.
  PathBuffer exact;
  exact.fill('d');
  exact[PATH_BUFFER_BYTES - 9] = '\0';
  EXPECT_EQ(run_summary_browser(exact, 98, 89, 4, info, names), 0);
  EXPECT_EQ(std::string(exact.data()), std::string(PATH_BUFFER_BYTES - 9, 'd') + "LEDGRIX.");
  EXPECT_EQ(test_pending_keys(), 0u);
}

// --- what the sub-views are handed ------------------------------------------

// The detail viewer's header: the month on row 2, the figure of the cell
// and the number of entries listed on row 3.
void expect_detail_header(const char* month, const char* total, int count, const std::string& keys) {
  EXPECT_EQ(trimmed(2), std::string("   ") + month) << keys;
  char count_text[32];
  std::snprintf(count_text, sizeof count_text, ":(%3d data(s).)", count);
  EXPECT_EQ(trimmed(3), repeat(44, ' ') + "合計:" + total + " " + count_text) << keys;
}

TEST_F(SummaryBrowser, ReturnOpensTheDetailViewerForTheCellUnderTheHighlight) {
  standard_ledger();
  struct Case {
    std::string keys;
    const char* month;
    const char* total;  // the cell's figure, spending shown positive
    int count;
  } cases[] = {
      {"C-RETURN", "1998年  4月度", "           0", 3},  // every entry of April, on a separator
      {keys_times("DOWN", 7) + "RETURN", "1998年  4月度", "      45,600", 1},
      {keys_times("DOWN", 7) + "RIGHT RETURN", "1998年  5月度", "       3,000", 2},
      {keys_times("DOWN", 7) + "RIGHT S-RETURN", "1998年  5月度", "       6,001", 3},    // whole category
      {keys_times("DOWN", 7) + "RIGHT C-S-RETURN", "1998年  5月度", "           0", 3},  // CTRL wins
      {keys_times("DOWN", 4) + "RETURN", "1998年  4月度", "      50,000", 2},            // a category's own row
      {"DOWN DOWN RETURN", "1998年  4月度", "     300,000", 1},                          // income keeps its sign
  };
  for (const Case& c : cases) {
    reset_host();
    run_into_subview(c.keys);
    expect_detail_header(c.month, c.total, c.count, c.keys);
  }
}

TEST_F(SummaryBrowser, ReturnOnASeparatorOpensNothing) {
  standard_ledger();
  // An opened viewer would take the first ESC and leave the second.
  run("RETURN S-RETURN DOWN DOWN DOWN S-RETURN ESC");
  EXPECT_EQ(test_screen_text(), standard_year_screen());
  EXPECT_EQ(find_highlight().row, 10);
}

TEST_F(SummaryBrowser, TheSummaryIsRedrawnWhenASubViewCloses) {
  standard_ledger();
  // Savings need entries of category 4.
  add_category(3, 1, "住居", {});
  add_category(4, 1, "預金", {"普通"});
  write_month("068", {ledger_record(6, 1, 4, 1, -10000)});
  for (const char* keys : {"DOWN RIGHT C-RETURN ESC ESC", "DOWN RIGHT RETURN RETURN ESC", "DOWN RIGHT DEL DEL ESC",
                           "DOWN RIGHT TAB TAB ESC"}) {
    reset_host();
    run(keys);
    EXPECT_EQ(trimmed(1), TITLE_ROW) << keys;
    EXPECT_EQ(trimmed(2), "code   項  目      199804      199805      199806      199807    -年間合計-") << keys;
    EXPECT_EQ(trimmed(8), "0100 収入           300,000           0           0           0     300,000") << keys;
    EXPECT_EQ(trimmed(25), KEY_HELP) << keys;
    EXPECT_EQ(test_screen_attrs(8), repeat(28, 'C') + repeat(12, 'R') + repeat(35, 'C') + repeat(5, ' ')) << keys;
  }
}

TEST_F(SummaryBrowser, WhatAFruitlessSavingsSearchPrintedStaysUntilAFullRedraw) {
  // No entry of category 1 or 4 anywhere: the savings list is not shown and
  // the summary is not redrawn, so the search's last line stays on row 1.
  // Keys without effect, moves and the total switch leave it; a year step
  // redraws in full, a failed one too.
  add_category(1, 0, "収入", {"給与"});
  add_category(2, 1, "食費", {"主食"});
  write_month("048", {ledger_record(4, 9, 2, 1, -4400)});
  write_month("047", {ledger_record(4, 9, 2, 1, -100)});
  for (const char* keys : {"TAB ESC", "TAB ROLLUP ESC", "TAB UP ESC", "TAB DOWN ESC", "TAB SPACE ESC"}) {
    reset_host();
    run(keys);
    EXPECT_EQ(test_screen_row(1).rfind(" Read ", 0), 0u) << keys << ": " << trimmed(1);
  }
  reset_host();
  run("TAB ROLLDOWN ESC");
  EXPECT_EQ(trimmed(1), TITLE_ROW);
  // A failed step redraws in full all the same.
  reset_host();
  run("ROLLDOWN TAB ROLLDOWN ESC");
  EXPECT_EQ(trimmed(1), TITLE_ROW);
  // After a failed step no earlier year is tried any more, so nothing is
  // redrawn: the search's text stays.
  reset_host();
  run("ROLLDOWN ROLLDOWN TAB ROLLDOWN ESC");
  EXPECT_EQ(test_screen_row(1).rfind(" Read ", 0), 0u) << trimmed(1);
}

TEST_F(SummaryBrowser, OnlyShiftCtrlDelMarksUnusualSpending) {
  // Category 5 spends 300, 100 and 200 in the three months read: the
  // threshold is -281, so April (-300) is marked when marking is asked for.
  for (int j = 1; j <= 4; ++j) add_category(j, j == 1 ? 0 : 1, ("c" + std::to_string(j)).c_str(), {"s"});
  add_category(5, 1, "c5", {"s"});
  write_month("048", {ledger_record(4, 1, 5, 1, -300)});
  write_month("058", {ledger_record(5, 1, 5, 1, -100)});
  write_month("068", {ledger_record(6, 1, 5, 1, -200)});
  struct Case {
    const char* keys;
    bool marked;
  } cases[] = {{"DEL", false},
               {"S-DEL", false},
               {"C-DEL", false},
               {"C-S-DEL", true},
               {"C-S-DEL DEL DEL", false}};  // the switch is set again on every opening
  for (const Case& c : cases) {
    reset_host();
    run_into_subview(c.keys);
    // The pop-up's row of category 5, its first month cell (April).
    std::string attrs = test_screen_attrs(9);
    EXPECT_EQ(attrs.substr(16, 11), repeat(11, c.marked ? 'g' : 'c')) << c.keys;
    EXPECT_EQ(attrs.substr(28, 11), repeat(11, 'c')) << c.keys;
  }
}

// --- figures too wide for their fields ------------------------------------

// Sums far past the entries' own nine digits: in each of April, May and
// June 5,000 entries of 999,999,999 (a month of 4,999,999,995,000), beside
// small expenses and one of -123,456,789, whose twelve characters would
// leave no blank column before them. Every figure keeps a blank column on
// its left and stays inside its field; one that cannot shows as stars.
class WideFigures : public SummaryBrowser {
 protected:
  void SetUp() override {
    SummaryBrowser::SetUp();
    add_category(1, 0, "収入", {"給与"});
    add_category(2, 1, "食費", {"主食"});
    add_category(3, 1, "住居", {"家賃"});
    std::string month;
    for (int i = 0; i < 5000; ++i) month += ledger_record(4, 25, 1, 1, 999999999);
    dir.write("LEDGRIX.048", month + ledger_record(4, 3, 2, 1, -1800));
    dir.write("LEDGRIX.058", month + ledger_record(5, 3, 3, 1, -1800));
    dir.write("LEDGRIX.068", month + ledger_record(6, 3, 2, 1, -99999999) + ledger_record(6, 4, 2, 1, -23456790));
  }
};

const char* const STARS_12 = "************";
const char* const STARS_11 = "***********";

// The summary of that year. Year totals: selected balance
// 14,999,876,524,611, income 14,999,999,985,000, expenses -123,460,389;
// the averages over the three months read are a third of them.
std::string wide_figures_screen(bool averages) {
  const std::string stars = STARS_12;
  const std::string zero = "           0";
  const std::string income = stars + stars + stars + zero + stars;
  const std::string food =
      std::string("       1,800           0 123,456,789           0") + (averages ? "  41,152,863" : " 123,458,589");
  const std::string housing =
      std::string("           0       1,800           0           0") + (averages ? "         600" : "       1,800");
  const std::string rows[] = {
      std::string("code   項  目      199804      199805      199806      199807    ") +
          (averages ? "- 月平均 -" : "-年間合計-"),
      "**** [選択収支]" + income,
      "++++ [選択収入]" + income,
      "---- [選択支出]      -1,800      -1,800" + stars + zero + (averages ? " -41,153,463" : stars),
      "0100 収入      " + income,
      "0101 給与      " + income,
      "0200 食費      " + food,
      "0201 主食      " + food,
      "0300 住居      " + housing,
      "0301 家賃      " + housing,
  };
  return summary_screen({rows[0].c_str(), rows[1].c_str(), rows[2].c_str(), rows[3].c_str()},
                        {"", rows[4].c_str(), rows[5].c_str(), "", rows[6].c_str(), rows[7].c_str(), "",
                         rows[8].c_str(), rows[9].c_str()});
}

TEST_F(WideFigures, SummaryAndSelectedRowsShowStarsForWhatDoesNotFit) {
  run("ESC");
  EXPECT_EQ(test_screen_text(), wide_figures_screen(false));
  // Nothing stands past the total column.
  for (int row = 1; row <= SCREEN_ROWS; ++row) EXPECT_EQ(cells(row, 76, 5), "     ") << row;
}

// The averages are shorter than the year totals they replace: no digit of
// the totals stays beside them.
TEST_F(WideFigures, NoStaleDigitAfterTheSwitchToAverages) {
  run("SPACE ESC");
  EXPECT_EQ(test_screen_text(), wide_figures_screen(true));
  for (int row = 1; row <= SCREEN_ROWS; ++row) EXPECT_EQ(cells(row, 76, 5), "     ") << row;
}

TEST_F(WideFigures, PopUpCellsShowStarsAndNoStaleDigits) {
  run_into_subview("DEL");
  std::vector<std::string> summary_rows;
  {
    std::string text = wide_figures_screen(false) + "\n";
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      summary_rows.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  auto summary_row = [&summary_rows](int row) { return summary_rows[static_cast<std::size_t>(row - 1)]; };
  const std::string stars = STARS_11;
  std::vector<std::string> rows(25);
  // The summary's rows 2..5 moved up, the categories, two blank rows, then
  // the summary's rows from 9 on moved down by one.
  for (int row = 1; row <= 4; ++row) rows[row - 1] = summary_row(row + 1);
  rows[4] = "0100 収入       " + stars + " " + stars + " " + stars + " " + "          0 " + stars;
  rows[5] =
      "0200 食費       "
      "      1,800           0 123,456,789           0 123,458,589";
  rows[6] =
      "0300 住居       "
      "          0       1,800           0           0       1,800";
  for (int row = 10; row <= 24; ++row) rows[row - 1] = summary_row(row - 1);
  rows[24] = "復帰_<del>:";
  EXPECT_EQ(test_screen_text(), screen_of(rows));

  // A move of the pop-up's window rewrites the label and total rows in its
  // own eleven-column cells, from the blank column before the first one, so
  // that no star of the summary's twelve-column cells stays beside them.
  reset_host();
  run_into_subview("DEL RIGHT");
  rows[0] = "code   項  目      199805      199806      199807      199808    -年間合計-";
  rows[1] = "**** [選択収支] " + stars + " " + stars + " " + "          0           0 " + stars;
  rows[2] = "++++ [選択収入] " + stars + " " + stars + " " + "          0           0 " + stars;
  rows[3] = "---- [選択支出]      -1,800 " + stars + "           0           0 " + stars;
  rows[4] = "0100 収入       " + stars + " " + stars + " " + "          0           0 " + stars;
  rows[5] =
      "0200 食費       "
      "          0 123,456,789           0           0 123,458,589";
  rows[6] =
      "0300 住居       "
      "      1,800           0           0           0       1,800";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
  for (int row = 1; row <= SCREEN_ROWS; ++row) EXPECT_EQ(cells(row, 76, 5), "     ") << row;
}

TEST_F(SummaryBrowser, ThePopUpStartsFromTheBrowsersMonths) {
  standard_ledger();
  run_into_subview("RIGHT RIGHT RIGHT RIGHT RIGHT DEL");
  EXPECT_EQ(trimmed(1), "code   項  目      199806      199807      199808      199809    -年間合計-");
}

}  // namespace
