// The summary screen as a user sees it: frame, month labels, the three
// selected rows, the window of category rows with cut names and
// magnitudes, the key help, and the highlight with its repaint.
#include "screen/summary_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

void set_name(CategoryNames& names, int category, int subcategory, const char* utf8) {
  std::string bytes = sjis(utf8);
  ASSERT_LT(bytes.size(), static_cast<std::size_t>(NAME_BYTES));
  CategoryName& name = names[category][subcategory];
  name.fill('\0');
  std::memcpy(name.data(), bytes.data(), bytes.size());
}

void set_slots(AmountRow& row, int64_t slot0, int64_t s1, int64_t s2, int64_t s3, int64_t s4) {
  row[0] = slot0;
  row[1] = s1;
  row[2] = s2;
  row[3] = s3;
  row[4] = s4;
}

std::string repeat(int count, char letter) { return std::string(static_cast<std::size_t>(count), letter); }

std::string join_rows(const char* const (&rows)[SCREEN_ROWS]) {
  std::string all;
  for (int i = 0; i < SCREEN_ROWS; ++i) {
    all += rows[i];
    if (i + 1 < SCREEN_ROWS) all += '\n';
  }
  return all;
}

const char* const KEY_HELP = "終了_<esc>: ﾋﾞｭﾜｰ_<cr>: 集計変更_<space>: 年度変更_<roll..>: 預貯金_<tab>";

// Accounting year April 1998 .. March 1999; category 2 with three
// sub-categories, one of them with a name of exactly 10 bytes.
struct Fixture {
  MonthLabels labels{};
  RowCodes row_codes{};
  SummaryMatrix matrix{};
  SelectedTotals totals{};
  CategoryNames names{};

  Fixture() {
    for (int i = 1; i <= 12; ++i) labels[i] = i <= 9 ? 199803 + i : 199900 + (i - 9);
    const int16_t codes[] = {0, 200, 201, 202, 203};
    row_codes[0] = 5;
    for (int i = 0; i < 5; ++i) row_codes[i + 1] = codes[i];
    // Past the end of the list: must never be shown.
    row_codes[6] = 201;
    set_name(names, 2, 0, "食費");
    set_name(names, 2, 1, "主食ごはん");
    set_name(names, 2, 2, "おやつ");
    set_name(names, 2, 3, "外食");
    set_slots(matrix[0][0], -1234567, -12345, 0, 250000, -999);
    set_slots(totals[0], 3600000, 300000, 0, 300000, 0);
    set_slots(totals[1], -4834567, -312345, 0, -50000, -999);
    set_slots(matrix[2][0], -61000, -50000, 0, -10000, -1000);
    set_slots(matrix[2][1], -4400, -4400, 0, 0, 0);
    set_slots(matrix[2][2], 1234, 0, 0, 1234, 0);  // a refund: positive
    set_slots(matrix[2][3], -57834, -45600, 0, -11234, -1000);
    // Slots outside the month window never show.
    matrix[2][3][5] = -777777;
    matrix[2][3][YEAR_TOTAL_SLOT] = -888888;
  }

  void draw(int first_month, int top) const {
    draw_summary_frame();
    draw_summary_body(first_month, top, labels, row_codes, matrix, totals, names);
  }
};

class SummaryLayout : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }
};

TEST_F(SummaryLayout, WholeScreenOfTheFirstFourMonths) {
  Fixture f;
  f.draw(1, 1);
  move_highlight(0, 0, 0, 0, 4);  // the cell of code 203, slot 1

  const char* const expected[SCREEN_ROWS] = {
      "                            こもれびやの家計簿.集計",
      "code   項  目      199804      199805      199806      199807",
      "**** [選択収支]     -12,345           0     250,000        -999  -1,234,567",
      "++++ [選択収入]     300,000           0     300,000           0   3,600,000",
      "---- [選択支出]    -312,345           0     -50,000        -999  -4,834,567",
      "---------------------------------------------------------------------------",
      "",
      "0200 食費            50,000           0      10,000       1,000      61,000",
      "0201 主食ごはん       4,400           0           0           0       4,400",
      "0202 おやつ               0           0       1,234           0       1,234",
      "0203 外食            45,600           0      11,234       1,000      57,834",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      "",
      KEY_HELP,
  };
  EXPECT_EQ(test_screen_text(), join_rows(expected));

  EXPECT_EQ(test_screen_attrs(1), repeat(28, ' ') + repeat(23, 'W') + repeat(29, ' '));
  EXPECT_EQ(test_screen_attrs(2), repeat(13, 'W') + repeat(6, ' ') + repeat(6, 'W') + repeat(6, ' ') + repeat(6, 'W') +
                                      repeat(6, ' ') + repeat(6, 'W') + repeat(6, ' ') + repeat(6, 'W') +
                                      repeat(19, ' '));
  EXPECT_EQ(test_screen_attrs(3), repeat(75, 'Y') + repeat(5, ' '));
  for (int row : {4, 5, 6, 9, 10}) EXPECT_EQ(test_screen_attrs(row), repeat(75, 'W') + repeat(5, ' ')) << row;
  EXPECT_EQ(test_screen_attrs(7), repeat(80, ' '));
  EXPECT_EQ(test_screen_attrs(8), repeat(75, 'C') + repeat(5, ' '));
  // The highlight: columns 17..28 of the row of code 203.
  EXPECT_EQ(test_screen_attrs(11), repeat(16, 'W') + repeat(12, 'R') + repeat(47, 'W') + repeat(5, ' '));
  for (int row = 12; row <= 24; ++row) EXPECT_EQ(test_screen_attrs(row), repeat(80, ' ')) << row;
  EXPECT_EQ(test_screen_attrs(25), repeat(73, 'W') + repeat(7, ' '));
}

TEST_F(SummaryLayout, LastFourMonthsAndAWindowFurtherDown) {
  Fixture f;
  for (int slot = 9; slot <= 12; ++slot) f.matrix[2][3][slot] = -1000 * slot;
  f.matrix[2][3][8] = -55555;  // just left of the window
  f.draw(9, 4);

  EXPECT_EQ(trimmed(2), "code   項  目      199812      199901      199902      199903");
  // Window rows 7 and 8 hold list rows 4 and 5; the rest of the window lies
  // past the end of the list.
  EXPECT_EQ(test_screen_row(7),
            "0202 おやつ               0           0           0           0       1,234" + repeat(5, ' '));
  EXPECT_EQ(test_screen_row(8),
            "0203 外食             9,000      10,000      11,000      12,000      57,834" + repeat(5, ' '));
  for (int row = 9; row <= 23; ++row) EXPECT_EQ(test_screen_row(row), repeat(80, ' ')) << row;
}

TEST_F(SummaryLayout, AmountFieldsOfSignedAndMagnitudeRows) {
  // Row 3 shows signs, category rows show magnitudes. Every field keeps its
  // first column blank, so that a figure never touches the one on its left;
  // a text that cannot (twelve characters or more) shows as stars, the total
  // column's too, and nothing is written past column 75.
  struct Case {
    int64_t value;
    const char* signed_month;
    const char* signed_total;
    const char* magnitude_month;
    const char* magnitude_total;
  } cases[] = {
      {0, "           0", "           0", "           0", "           0"},
      {-45600, "     -45,600", "     -45,600", "      45,600", "      45,600"},
      {45600, "      45,600", "      45,600", "      45,600", "      45,600"},
      {-99999999, " -99,999,999", " -99,999,999", "  99,999,999", "  99,999,999"},
      {-100000000, "************", "************", " 100,000,000", " 100,000,000"},
      {-999999999, "************", "************", " 999,999,999", " 999,999,999"},
      {1000000000, "************", "************", "************", "************"},
      {-1234567890, "************", "************", "************", "************"},
      {int64_t{-99999} * 1000000000, "************", "************", "************", "************"},
      {INT64_MIN, "************", "************", "************", "************"},
      {INT64_MAX, "************", "************", "************", "************"},
  };
  for (const Case& c : cases) {
    test_host_reset();
    Fixture f;
    set_slots(f.matrix[0][0], c.value, c.value, 7, 0, 0);
    set_slots(f.matrix[2][3], c.value, c.value, 7, 0, 0);
    f.draw(1, 2);  // row 10 shows code 203
    const std::string past_the_total(5, ' ');
    EXPECT_EQ(cells(3, 16, 12), c.signed_month) << c.value;
    EXPECT_EQ(cells(3, 28, 12), "           7") << c.value;
    EXPECT_EQ(cells(3, 64, 17), c.signed_total + past_the_total) << c.value;
    EXPECT_EQ(cells(10, 16, 12), c.magnitude_month) << c.value;
    EXPECT_EQ(cells(10, 28, 12), "           7") << c.value;
    EXPECT_EQ(cells(10, 64, 17), c.magnitude_total + past_the_total) << c.value;
  }
}

TEST_F(SummaryLayout, NamesAreCutAtTheFirstAmountField) {
  Fixture f;
  // Ten bytes fill columns 6..15; a name that lacks its NUL is read no
  // further than its own eleven bytes, and the amount field takes column 16.
  std::memcpy(f.names[2][1].data(), "ABCDEFGHIJ", 11);
  std::memcpy(f.names[2][2].data(), "abcdefghijk", 11);
  f.draw(1, 1);
  EXPECT_EQ(test_screen_row(9).substr(0, 27), "0201 ABCDEFGHIJ       4,400");
  EXPECT_EQ(test_screen_row(10).substr(0, 27), "0202 abcdefghij           0");
}

TEST_F(SummaryLayout, HighlightRepaintsTheCellItLeavesInItsRowColour) {
  Fixture f;
  f.draw(1, 1);
  // From the separator on window row 0 to the category row below.
  move_highlight(0, 0, 0, 0, 0);
  EXPECT_EQ(test_screen_attrs(7), repeat(16, ' ') + repeat(12, 'R') + repeat(52, ' '));
  move_highlight(0 + 1, 0, 0, 0, 1);
  EXPECT_EQ(test_screen_attrs(7), repeat(16, ' ') + repeat(12, 'W') + repeat(52, ' '));
  EXPECT_EQ(test_screen_row(7), repeat(80, ' '));
  EXPECT_EQ(test_screen_attrs(8), repeat(16, 'C') + repeat(12, 'R') + repeat(47, 'C') + repeat(5, ' '));

  // Along the category's own row from column 0 to column 3, then back.
  move_highlight(200 + 1, 0, 1, 3, 1);
  EXPECT_EQ(test_screen_attrs(8), repeat(52, 'C') + repeat(12, 'R') + repeat(11, 'C') + repeat(5, ' '));
  move_highlight(200 + 1, 3, 1, 0, 1);
  EXPECT_EQ(test_screen_attrs(8), repeat(16, 'C') + repeat(12, 'R') + repeat(47, 'C') + repeat(5, ' '));

  // Down to a sub-category row: the category row gets its cyan back.
  move_highlight(200 + 1, 0, 1, 1, 4);
  EXPECT_EQ(test_screen_attrs(8), repeat(75, 'C') + repeat(5, ' '));
  EXPECT_EQ(test_screen_attrs(11), repeat(28, 'W') + repeat(12, 'R') + repeat(35, 'W') + repeat(5, ' '));
  move_highlight(203 + 1, 1, 4, 1, 3);
  EXPECT_EQ(test_screen_attrs(11), repeat(75, 'W') + repeat(5, ' '));

  // Only attributes change: the characters stay as the body drew them.
  EXPECT_EQ(trimmed(8), "0200 食費            50,000           0      10,000       1,000      61,000");
}

}  // namespace
