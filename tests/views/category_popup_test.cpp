// The category pop-up over the summary: the rows it moves and inserts, the
// category rows and their colours, the highlight of unusual spending, the
// moves of its month window and the keys it ignores.
#include "views/category_popup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "startup/category_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

// The summary as the browser leaves it, reduced to what shows the pop-up's
// row moves: rows 1..23 carry their number and a letter of their own up to
// column 80 (row 3, the balance, in yellow, row 8 a cyan category bar), row
// 24 is blank and row 25 holds the key help.
char filler_of(int summary_row) { return static_cast<char>('a' + summary_row - 1); }

std::string summary_row_text(int summary_row) {
  char head[16];
  std::snprintf(head, sizeof head, "S%02d", summary_row);
  return head + std::string(77, filler_of(summary_row));
}

char summary_row_attr(int summary_row) {
  if (summary_row == 3) return 'Y';
  if (summary_row == 8) return 'C';
  return summary_row <= 23 ? 'W' : ' ';
}

void draw_summary_like_screen() {
  for (int row = 1; row <= 23; ++row) {
    int attr = row == 3 ? ATTR_YELLOW : row == 8 ? ATTR_CYAN_REVERSE : ATTR_WHITE;
    put_text(row, 1, summary_row_text(row).c_str(), attr);
  }
  put_text(25, 1, "key help", ATTR_WHITE);
}

class CategoryPopup : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    for (int slot = 1; slot <= 12; ++slot) labels_[slot] = slot <= 9 ? 202603 + slot : 202700 + slot - 9;
    for (int slot = 1; slot <= 12; ++slot) {
      matrix_[0][0][slot] = 1000 * slot - 3000;
      totals_[0][slot] = 280000 + 1000 * slot;
      totals_[1][slot] = -(130600 + slot);
    }
  }

  void set_category(int k, int sign, const char* utf8_name) {
    info_[k].sign = static_cast<int16_t>(sign);
    std::string bytes = sjis(utf8_name);
    ASSERT_LE(bytes.size(), 10u);
    std::memcpy(names_[k][0].data(), bytes.data(), bytes.size());
  }

  // The pop-up over the summary-like screen; the keys must be used up.
  void open(int first_month, const char* keys) {
    draw_summary_like_screen();
    test_push_keys(keys);
    EXPECT_EQ(show_category_popup(first_month, labels_, info_, matrix_, totals_, names_, thresholds_), 0);
    EXPECT_EQ(test_pending_keys(), 0u);
    // Keys typed ahead are never dropped, and the console is left in its
    // normal colour.
    EXPECT_EQ(test_flush_count(), 0);
    EXPECT_EQ(console_state().attr, ATTR_WHITE);
  }

  MonthLabels labels_{};
  CategoryInfo info_{};
  CategoryNames names_{};
  SummaryMatrix matrix_{};
  SelectedTotals totals_{};
  OutlierThresholds thresholds_{};
};

TEST_F(CategoryPopup, ThreeCategoriesOverTheSummary) {
  info_[0].count = 3;
  set_category(1, 0, "収入");
  set_category(2, 1, "住居");
  set_category(3, 1, "食費");
  const int64_t values[4][5] = {
      {0, 0, 0, 0, 0},
      {3400000, 280000, 281000, 282000, 283000},
      {-1020000, -85000, -85000, -85000, -85000},
      {-600000, -45600, -1234, -999, 0},
  };
  for (int k = 1; k <= 3; ++k) {
    for (int slot = 0; slot <= 4; ++slot) matrix_[k][0][slot] = values[k][slot];
  }
  open(1, "DEL");

  std::vector<std::string> rows(25);
  for (int row = 1; row <= 4; ++row) rows[row - 1] = summary_row_text(row + 1);
  // "%04d %-10s ": a name of 4 bytes is followed by 7 spaces.
  rows[4] =
      "0100 収入       "
      "    280,000     281,000     282,000     283,000 "
      "  3,400,000"
      "fffff";
  rows[5] =
      "0200 住居       "
      "     85,000      85,000      85,000      85,000 "
      "  1,020,000"
      "ggggg";
  rows[6] =
      "0300 食費       "
      "     45,600       1,234         999           0 "
      "    600,000"
      "hhhhh";
  for (int row = 10; row <= 24; ++row) rows[row - 1] = summary_row_text(row - 1);
  rows[24] = "復帰_<del>:";
  EXPECT_EQ(test_screen_text(), screen_of(rows));

  const std::string category_attrs = std::string(16, 'W') + std::string(48, 'c') + std::string(11, 'W');
  EXPECT_EQ(test_screen_attrs(1), std::string(80, 'W'));
  EXPECT_EQ(test_screen_attrs(2), std::string(80, 'Y'));
  EXPECT_EQ(test_screen_attrs(5), category_attrs + "WWWWW");
  EXPECT_EQ(test_screen_attrs(7), category_attrs + "CCCCC");
  EXPECT_EQ(test_screen_attrs(8), std::string(80, ' '));
  EXPECT_EQ(test_screen_attrs(9), std::string(80, ' '));
  EXPECT_EQ(test_screen_attrs(10), std::string(80, 'W'));
  EXPECT_EQ(test_screen_attrs(25), std::string(11, 'W') + std::string(69, ' '));
}

// Twenty categories: 1 income, 2..4 expense, from 5 on odd numbers expense
// and even ones income. Month values k*10 + t, negative for expenses; every
// threshold lies between slots 2 and 3, so that slots 3..12 of the expense
// categories from 5 on are the unusual months.
class TwentyCategories : public CategoryPopup {
 protected:
  void SetUp() override {
    CategoryPopup::SetUp();
    info_[0].count = 20;
    for (int k = 1; k <= 20; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "Cat%02d", k);
      set_category(k, is_expense(k) ? 1 : 0, name);
      const int64_t sign = is_expense(k) ? -1 : 1;
      for (int slot = 1; slot <= 12; ++slot) matrix_[k][0][slot] = sign * (k * 10 + slot);
      matrix_[k][0][0] = sign * k * 10;
      thresholds_[k] = is_expense(k) ? -(k * 10 + 2) : 1000000;
    }
  }
  static bool is_expense(int k) { return (k >= 2 && k <= 4) || (k >= 5 && k % 2 == 1); }
  static bool unusual(int k, int slot) { return k >= 5 && is_expense(k) && slot >= 3; }

  // Row 4 + k with the window at w, and what remains of the summary row
  // that stood there (columns 76..80).
  static std::string category_row(int k, int w) {
    char text[96];
    int length = std::snprintf(text, sizeof text, "%04d Cat%02d      ", k * 100, k);
    for (int slot = w; slot < w + 4; ++slot)
      length += std::snprintf(text + length, sizeof text - length, "%11d ", k * 10 + slot);
    std::snprintf(text + length, sizeof text - length, "%11d", k * 10);
    int summary_row = k + 5;
    return text + (summary_row <= 23 ? std::string(5, filler_of(summary_row)) : "");
  }
  static std::string category_attrs(int k, int w, bool highlight) {
    std::string attrs(16, 'W');
    for (int slot = w; slot < w + 4; ++slot) attrs += std::string(12, highlight && unusual(k, slot) ? 'g' : 'c');
    return attrs + std::string(11, 'W') + std::string(5, summary_row_attr(k + 5));
  }
};

TEST_F(TwentyCategories, RowsFillTheScreenAndOnlyUnusualSpendingIsMarked) {
  for (int highlight = 0; highlight <= 1; ++highlight) {
    test_host_reset();
    thresholds_[0] = highlight;
    open(1, "DEL");
    std::vector<std::string> rows(25);
    for (int row = 1; row <= 4; ++row) rows[row - 1] = summary_row_text(row + 1);
    for (int k = 1; k <= 20; ++k) rows[3 + k] = category_row(k, 1);
    rows[24] = "復帰_<del>:";
    EXPECT_EQ(test_screen_text(), screen_of(rows)) << "highlight " << highlight;
    for (int k = 1; k <= 20; ++k) {
      EXPECT_EQ(test_screen_attrs(4 + k), category_attrs(k, 1, highlight != 0)) << "category " << k;
    }
    EXPECT_EQ(test_screen_attrs(25), std::string(11, 'W') + std::string(69, ' '));
  }
}

TEST_F(TwentyCategories, EveryRedrawMarksTheSameWay) {
  for (int highlight = 0; highlight <= 1; ++highlight) {
    test_host_reset();
    thresholds_[0] = highlight;
    open(9, "S-LEFT RIGHT DEL");  // ends at w = 6
    for (int k = 1; k <= 20; ++k) {
      // Codes, names and the slot-0 column are not rewritten by a move.
      EXPECT_EQ(trimmed(test_screen_row(4 + k)), category_row(k, 6).substr(0, 64) + category_row(k, 9).substr(64))
          << "category " << k;
      EXPECT_EQ(test_screen_attrs(4 + k), category_attrs(k, 6, highlight != 0)) << "category " << k;
    }
  }
}

TEST_F(TwentyCategories, NoMoreThanTwentyRowsFromACategoryFileOfMore) {
  open(1, "RIGHT LEFT DEL");
  const std::string twenty = test_screen_text();
  // The same twenty categories in a file that goes on to 32: the reader
  // keeps twenty, and the pop-up shows what it is handed.
  std::string file;
  for (int k = 1; k <= 32; ++k) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%cCat%02d\r\nx\r\n", is_expense(k) ? '-' : '+', k);
    file += entry;
  }
  TempDir dir;
  dir.write("LEDGRIX.DAT", file + "\r\n");
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), data_dir.size() - 1);
  ASSERT_EQ(read_category_file(data_dir, names_, info_), 20);
  test_host_reset();
  open(1, "RIGHT LEFT DEL");
  EXPECT_EQ(test_screen_text(), twenty);
}

// A move rewrites the month columns 17..64 of the label and total rows and
// of every category row, and nothing else.
TEST_F(CategoryPopup, MovedWindowShowsTheNewMonths) {
  info_[0].count = 3;
  set_category(1, 0, "収入");
  set_category(2, 1, "住居");
  set_category(3, 1, "食費");
  for (int k = 1; k <= 3; ++k) {
    for (int slot = 0; slot <= 12; ++slot) matrix_[k][0][slot] = (k == 1 ? 1 : -1) * (k * 1000 + slot);
  }
  open(1, "S-RIGHT DEL");

  std::vector<std::string> rows(25);
  rows[0] = "S02" + std::string(13, 'b') + "   202608      202609      202610      202611   " + std::string(16, 'b');
  // The moved summary rows 2..4 are rewritten from column 16, the blank
  // column before the first cell, so that no star of the summary stays.
  rows[1] = "S03" + std::string(12, 'c') + "       2,000       3,000       4,000       5,000 " + std::string(16, 'c');
  rows[2] = "S04" + std::string(12, 'd') + "     285,000     286,000     287,000     288,000 " + std::string(16, 'd');
  rows[3] = "S05" + std::string(12, 'e') + "    -130,605    -130,606    -130,607    -130,608 " + std::string(16, 'e');
  rows[4] =
      "0100 収入       "
      "      1,005       1,006       1,007       1,008 "
      "      1,000"
      "fffff";
  rows[5] =
      "0200 住居       "
      "      2,005       2,006       2,007       2,008 "
      "      2,000"
      "ggggg";
  rows[6] =
      "0300 食費       "
      "      3,005       3,006       3,007       3,008 "
      "      3,000"
      "hhhhh";
  for (int row = 10; row <= 24; ++row) rows[row - 1] = summary_row_text(row - 1);
  rows[24] = "復帰_<del>:";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
  EXPECT_EQ(test_screen_attrs(2), std::string(80, 'Y'));
  EXPECT_EQ(test_screen_attrs(3), std::string(80, 'W'));
  EXPECT_EQ(test_screen_attrs(4), std::string(80, 'W'));
}

TEST_F(CategoryPopup, WindowMovesWithCtrlBeforeShift) {
  info_[0].count = 3;
  struct Case {
    int first_month;
    const char* keys;
    int w;
  } cases[] = {
      {1, "RIGHT", 2},       {1, "RIGHT RIGHT", 3}, {1, "S-RIGHT", 5},       {1, "S-RIGHT S-RIGHT", 9},
      {2, "S-RIGHT", 6},     {4, "S-RIGHT", 8},     {5, "S-RIGHT", 9},       {6, "S-RIGHT", 9},
      {1, "C-RIGHT", 9},     {1, "C-S-RIGHT", 9},   {1, "C-RIGHT RIGHT", 9}, {8, "RIGHT RIGHT", 9},
      {1, "RIGHT LEFT", 1},  {9, "LEFT", 8},        {9, "S-LEFT", 5},        {9, "S-LEFT S-LEFT", 1},
      {5, "S-LEFT", 1},      {4, "S-LEFT", 1},      {9, "C-LEFT", 1},        {9, "C-S-LEFT", 1},
      {3, "C-LEFT LEFT", 1},
  };
  for (const Case& c : cases) {
    test_host_reset();
    std::string keys = std::string(c.keys) + " DEL";
    open(c.first_month, keys.c_str());
    std::string labels;
    for (int slot = c.w; slot < c.w + 4; ++slot) labels += "   " + std::to_string(labels_[slot]) + "   ";
    EXPECT_EQ(test_screen_row(1).substr(16, 48), labels) << c.first_month << ": " << c.keys;
  }
}

// Keys that move nothing leave the screen as the pop-up opened it; only DEL
// closes it.
TEST_F(CategoryPopup, KeysThatDoNotMoveTheWindowChangeNothing) {
  info_[0].count = 3;
  struct Case {
    int first_month;
    const char* keys;
  } cases[] = {
      {1, "LEFT C-LEFT S-LEFT C-S-LEFT"},
      {9, "RIGHT C-RIGHT S-RIGHT C-S-RIGHT"},
      {4, "ESC RETURN C-RETURN TAB UP DOWN C-DOWN S-UP SPACE ROLLUP ROLLDOWN"},
  };
  for (const Case& c : cases) {
    test_host_reset();
    open(c.first_month, "DEL");
    const std::string opened = test_screen_text();
    test_host_reset();
    std::string keys = std::string(c.keys) + " DEL";
    open(c.first_month, keys.c_str());
    EXPECT_EQ(test_screen_text(), opened) << c.keys;
  }
}

}  // namespace
