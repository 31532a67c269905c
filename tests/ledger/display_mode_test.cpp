// The total column's switch between year totals and monthly averages, and
// the label that says which one is on show.
#include "ledger/display_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/test/test_host.h"
#include "tests/support/test_screen.h"

namespace {

// Two categories (sub-category counts 2 and 1). Every row of the matrix
// gets distinct month values and a year total in slot 13; slot 0 holds the
// year total as after reading a year.
struct Tables {
  SummaryMatrix matrix;
  SelectedTotals totals;
  CategoryInfo info{};

  Tables() {
    info[0].count = 2;
    info[1].count = 2;
    info[2].count = 1;
    int64_t n = 0;
    for (auto& category : matrix) {
      for (AmountRow& row : category) {
        for (int slot = 1; slot <= 12; ++slot) row[slot] = ++n;
        row[13] = 999;
        row[0] = 999;
      }
    }
    for (AmountRow& row : totals) row = matrix[9][9];
    set_total(matrix[1][0], -1000);
    set_total(matrix[1][1], 1000);
    set_total(matrix[1][2], -1);
    set_total(matrix[2][0], -35999999964);
    set_total(matrix[2][1], 7);
    set_total(matrix[0][0], -2);
    set_total(totals[0], 100);
    set_total(totals[1], -101);
  }
  static void set_total(AmountRow& row, int64_t total) {
    row[0] = total;
    row[13] = total;
  }
};

TEST(DisplayMode, AveragesTruncateTowardZeroAndTotalsComeBackExactly) {
  struct Case {
    int months_read;
    int64_t averages[8];  // [1][0], [1][1], [1][2], [2][0], [2][1], balance, income, expenses
  } cases[] = {
      {3, {-333, 333, 0, -11999999988, 2, 0, 33, -33}},
      {12, {-83, 83, 0, -2999999997, 0, 0, 8, -8}},
      {1, {-1000, 1000, -1, -35999999964, 7, -2, 100, -101}},
  };
  for (const Case& c : cases) {
    auto before = std::make_unique<Tables>();
    auto t = std::make_unique<Tables>(*before);
    ASSERT_EQ(toggle_display_mode(t->matrix, t->totals, t->info, c.months_read, 0), 1);

    // Only slot 0 of the summary rows changes; rows past a category's
    // count, past the category count and of category 0 stay as they were.
    auto expected = std::make_unique<Tables>(*before);
    AmountRow* rows[] = {&expected->matrix[1][0], &expected->matrix[1][1], &expected->matrix[1][2],
                         &expected->matrix[2][0], &expected->matrix[2][1], &expected->matrix[0][0],
                         &expected->totals[0],    &expected->totals[1]};
    for (int r = 0; r < 8; ++r) (*rows[r])[0] = c.averages[r];
    EXPECT_EQ(t->matrix, expected->matrix) << "months read " << c.months_read;
    EXPECT_EQ(t->totals, expected->totals) << "months read " << c.months_read;

    ASSERT_EQ(toggle_display_mode(t->matrix, t->totals, t->info, c.months_read, 1), 0);
    EXPECT_EQ(t->matrix, before->matrix) << "months read " << c.months_read;
    EXPECT_EQ(t->totals, before->totals) << "months read " << c.months_read;
  }
}

TEST(DisplayMode, NoMonthReadNeverDivides) {
  auto before = std::make_unique<Tables>();
  auto t = std::make_unique<Tables>(*before);
  // Averages cannot be formed: the totals stay on show.
  EXPECT_EQ(toggle_display_mode(t->matrix, t->totals, t->info, 0, 0), 0);
  EXPECT_EQ(t->matrix, before->matrix);
  EXPECT_EQ(t->totals, before->totals);

  // Back to totals needs no divisor.
  for (AmountRow* row : {&t->matrix[1][1], &t->matrix[0][0], &t->totals[1]}) (*row)[0] = 5;
  EXPECT_EQ(toggle_display_mode(t->matrix, t->totals, t->info, 0, 1), 0);
  EXPECT_EQ(t->matrix, before->matrix);
  EXPECT_EQ(t->totals, before->totals);
}

// The counts as the category file's reader may hand them over, from the
// fullest table down to a category without sub-categories.
TEST(DisplayMode, CountsReachTheLastRowsOfTheTablesAndNoFurther) {
  auto t = std::make_unique<Tables>();
  t->info[0].count = MAX_CATEGORIES;
  t->info[1].count = MAX_SUBCATEGORIES;
  t->info[2].count = 0;
  t->info[20].count = MAX_SUBCATEGORIES;
  ASSERT_EQ(toggle_display_mode(t->matrix, t->totals, t->info, 3, 0), 1);
  EXPECT_EQ(t->matrix[20][20][0], 333);
  EXPECT_EQ(t->matrix[1][20][0], 333);
  EXPECT_EQ(t->matrix[2][0][0], -11999999988);
  EXPECT_EQ(t->matrix[2][1][0], 7);  // past the count of 0
}

TEST(DisplayMode, LabelOverwritesTheOtherOne) {
  test_host_reset();
  const std::string blank_rows(23, '\n');
  const std::string label_attrs = std::string(65, ' ') + std::string(10, 'W') + std::string(5, ' ');
  struct Case {
    int16_t mode;
    const char* label;
  } cases[] = {{0, "-年間合計-"}, {1, "- 月平均 -"}, {0, "-年間合計-"}, {-1, "- 月平均 -"}};
  for (const Case& c : cases) {
    draw_mode_label(c.mode);
    EXPECT_EQ(test_screen_text(), "\n" + std::string(65, ' ') + c.label + blank_rows) << c.mode;
    EXPECT_EQ(test_screen_attrs(2), label_attrs) << c.mode;
  }
}

}  // namespace
