// Reading an accounting year from its month files: which file each slot
// reads, the per-category sums, the selected totals and their transfer, the
// spending thresholds, and what a year without files leaves alone.
#include "ledger/accounting_year.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "host/test/test_host.h"
#include "startup/summary_profile.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_screen.h"

namespace {

struct Category {
  int16_t sign;  // 0 income, 1 expense
  int16_t count;
  int16_t in_summary;
};

// Categories 1, 2, ... in order, and the selected codes in list order.
CategoryInfo make_info(std::initializer_list<Category> categories, std::initializer_list<int16_t> selected = {}) {
  CategoryInfo info{};
  int j = 0;
  for (const Category& c : categories) {
    ++j;
    info[j].sign = c.sign;
    info[j].count = c.count;
    info[j].in_summary = c.in_summary;
  }
  info[0].count = static_cast<int16_t>(j);
  int k = 0;
  for (int16_t code : selected) info[++k].selected = code;
  info[0].selected = static_cast<int16_t>(k);
  return info;
}

std::string records(std::initializer_list<std::string> entries) {
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry;
  return bytes;
}

// An entry with its category and sub-category fields replaced by raw text.
std::string entry_with_codes(const char codes[4], int32_t amount) {
  std::string entry = ledger_record(4, 1, 1, 1, amount);
  entry.replace(4, 4, codes, 4);
  return entry;
}

// The tables of one browser, filled with a pattern so that a test sees
// which values were written.
struct YearTables {
  MonthLabels labels;
  SummaryMatrix matrix;
  SelectedTotals totals;
  OutlierThresholds thresholds;

  void fill(int64_t pattern) {
    labels.fill(static_cast<int32_t>(pattern));
    for (auto& category : matrix) {
      for (AmountRow& row : category) row.fill(pattern);
    }
    for (AmountRow& row : totals) row.fill(pattern);
    thresholds.fill(pattern);
  }
};

bool same_tables(const YearTables& a, const YearTables& b) {
  return a.labels == b.labels && a.matrix == b.matrix && a.totals == b.totals && a.thresholds == b.thresholds;
}

class AccountingYear : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    // The ledgers below run from 1998 to 2000: their ten years end here.
    test_set_today(100, 12);
    tables->fill(77);
  }

  std::string prefix() const { return dir.data_dir() + "LEDGRIX."; }
  void write_month(const std::string& extension, const std::string& bytes) const {
    dir.write("LEDGRIX." + extension, bytes);
  }
  int read(int16_t fiscal_year, int16_t start_month, const CategoryInfo& info) {
    return read_accounting_year(fiscal_year, start_month, tables->labels, prefix().c_str(), info, tables->matrix,
                                tables->totals, tables->thresholds);
  }

  TempDir dir;
  std::unique_ptr<YearTables> tables = std::make_unique<YearTables>();
};

TEST_F(AccountingYear, EachSlotReadsItsCalendarMonth) {
  struct Case {
    int16_t fiscal_year;
    int16_t start_month;
    const char* extensions[12];
    int32_t labels[12];
  } cases[] = {
      {98,
       4,
       {"048", "058", "068", "078", "088", "098", "108", "118", "128", "019", "029", "039"},
       {199804, 199805, 199806, 199807, 199808, 199809, 199810, 199811, 199812, 199901, 199902, 199903}},
      {98,
       1,
       {"018", "028", "038", "048", "058", "068", "078", "088", "098", "108", "118", "128"},
       {199801, 199802, 199803, 199804, 199805, 199806, 199807, 199808, 199809, 199810, 199811, 199812}},
      {99,
       12,
       {"129", "010", "020", "030", "040", "050", "060", "070", "080", "090", "100", "110"},
       {199912, 200001, 200002, 200003, 200004, 200005, 200006, 200007, 200008, 200009, 200010, 200011}},
  };
  CategoryInfo info = make_info({{1, 1, 1}});
  for (const Case& c : cases) {
    TempDir year_dir;
    // Each file holds an amount that names its slot.
    for (int slot = 1; slot <= 12; ++slot) {
      year_dir.write(std::string("LEDGRIX.") + c.extensions[slot - 1], ledger_record(1, 1, 1, 1, -10 * slot));
    }
    std::string year_prefix = year_dir.data_dir() + "LEDGRIX.";
    EXPECT_EQ(read_accounting_year(c.fiscal_year, c.start_month, tables->labels, year_prefix.c_str(), info,
                                   tables->matrix, tables->totals, tables->thresholds),
              12)
        << "start month " << c.start_month;
    for (int slot = 1; slot <= 12; ++slot) {
      EXPECT_EQ(tables->labels[slot], c.labels[slot - 1]) << "start " << c.start_month << " slot " << slot;
      EXPECT_EQ(tables->matrix[1][1][slot], -10 * slot) << "start " << c.start_month << " slot " << slot;
    }
    EXPECT_EQ(tables->matrix[1][1][13], -780);
  }
}

TEST_F(AccountingYear, AYearOfThreeMonthFilesLabelsAndSumsThoseMonths) {
  CategoryInfo info = make_info({{1, 2, 1}, {1, 1, 1}, {1, 1, 1}});
  // Category 1: -300, -100, -200 (the last split over two sub-categories);
  // category 2: -500 in every month; category 3: nothing.
  write_month("048", records({ledger_record(4, 2, 1, 1, -300), ledger_record(4, 3, 2, 1, -500)}));
  write_month("058", records({ledger_record(5, 2, 1, 2, -100), ledger_record(5, 9, 2, 1, -500)}));
  write_month("068", records({ledger_record(6, 1, 1, 1, -150), ledger_record(6, 1, 1, 2, -50),
                              ledger_record(6, 7, 2, 1, -500)}));
  ASSERT_EQ(read(98, 4, info), 3);

  const MonthLabels expected_labels{77,     199804, 199805, 199806, 199807, 199808, 199809,
                                    199810, 199811, 199812, 199901, 199902, 199903};
  EXPECT_EQ(tables->labels, expected_labels);

  const AmountRow category_1{-600, -300, -100, -200, 0, 0, 0, 0, 0, 0, 0, 0, 0, -600};
  const AmountRow category_1_sub_1{-450, -300, 0, -150, 0, 0, 0, 0, 0, 0, 0, 0, 0, -450};
  const AmountRow category_1_sub_2{-150, 0, -100, -50, 0, 0, 0, 0, 0, 0, 0, 0, 0, -150};
  const AmountRow category_2{-1500, -500, -500, -500, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1500};
  const AmountRow expenses{-2100, -800, -600, -700, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2100};
  const AmountRow zero{};
  EXPECT_EQ(tables->matrix[1][0], category_1);
  EXPECT_EQ(tables->matrix[1][1], category_1_sub_1);
  EXPECT_EQ(tables->matrix[1][2], category_1_sub_2);
  EXPECT_EQ(tables->matrix[2][0], category_2);
  EXPECT_EQ(tables->matrix[2][1], category_2);
  EXPECT_EQ(tables->matrix[3][0], zero);
  EXPECT_EQ(tables->totals[0], zero);
  EXPECT_EQ(tables->totals[1], expenses);
  EXPECT_EQ(tables->matrix[0][0], expenses);

  // Every row was cleared: the months without a file are 0 everywhere.
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      for (int slot = 4; slot <= 12; ++slot) ASSERT_EQ(tables->matrix[j][s][slot], 0) << j << "/" << s;
    }
  }

  // Mean -200 less the population deviation 81.6: -281. Equal months have
  // no deviation, so the threshold is the mean. Element 0 and the
  // categories past the count are not written.
  EXPECT_EQ(tables->thresholds[1], -281);
  EXPECT_EQ(tables->thresholds[2], -500);
  EXPECT_EQ(tables->thresholds[3], 0);
  EXPECT_EQ(tables->thresholds[0], 77);
  EXPECT_EQ(tables->thresholds[4], 77);
}

TEST_F(AccountingYear, ProgressLinesForTheFilesThatOpen) {
  CategoryInfo info = make_info({{1, 1, 1}});
  // Slot 2 is an empty file, which still counts as a month read; slot 11
  // ends in a fragment of an entry.
  write_month("058", "");
  write_month("029", ledger_record(2, 1, 1, 1, -300) + "12345");
  // A prefix relative to the scratch directory, so that the lines are the
  // same wherever it lies (long names are shortened, as tested elsewhere).
  const ScopedCurrentDirectory in_dir{dir.path()};
  ASSERT_EQ(
      read_accounting_year(98, 4, tables->labels, "LEDGRIX.", info, tables->matrix, tables->totals, tables->thresholds),
      2);
  EXPECT_EQ(test_stdout(), "\r 2/12 Read LEDGRIX.058\r11/12 Read LEDGRIX.029");
  EXPECT_EQ(tables->matrix[1][0][13], -300);
  // Over the two months read (0 and -300): mean -150, deviation 150.
  EXPECT_EQ(tables->thresholds[1], -300);
}

TEST_F(AccountingYear, ThresholdTruncatesMeanAndDeviationSeparately) {
  struct Case {
    std::initializer_list<int32_t> month_totals;  // from slot 1 on, one file each
    int64_t threshold;
  } cases[] = {
      // Mean -1.5 and deviation 0.5 truncate to -1 and 0.
      {{-1, -2}, -1},
      {{-100, -101}, -100},
      {{-1000, 0, 0, 0}, -250 - 433},
      {{5, 5, 5, 5}, 5},
  };
  CategoryInfo info = make_info({{1, 1, 1}});
  const char* extensions[] = {"018", "028", "038", "048"};
  for (const Case& c : cases) {
    TempDir year_dir;
    int slot = 0;
    for (int32_t total : c.month_totals) {
      year_dir.write(std::string("LEDGRIX.") + extensions[slot++], ledger_record(1, 1, 1, 1, total));
    }
    std::string year_prefix = year_dir.data_dir() + "LEDGRIX.";
    ASSERT_EQ(read_accounting_year(98, 1, tables->labels, year_prefix.c_str(), info, tables->matrix, tables->totals,
                                   tables->thresholds),
              slot);
    EXPECT_EQ(tables->thresholds[1], c.threshold) << *c.month_totals.begin();
  }
}

TEST_F(AccountingYear, AYearWithoutFilesChangesNothing) {
  CategoryInfo info = make_info({{1, 1, 1}});
  // April 1999 and March 1998 lie outside the fiscal year 1998 from April.
  write_month("049", ledger_record(4, 1, 1, 1, -100));
  write_month("038", ledger_record(3, 1, 1, 1, -100));
  dir.make_directory("LEDGRIX.058");  // not a file
  YearTables before = *tables;
  EXPECT_EQ(read(98, 4, info), 0);
  EXPECT_TRUE(same_tables(*tables, before));
  EXPECT_EQ(test_stdout(), "");
}

TEST_F(AccountingYear, SelectionMovesSpendingIntoTheIncomeRow) {
  // 1 income, counted; 5 expense, counted; 6 expense, not counted;
  // 7 expense, counted; 2..4 unused expenses.
  const Category income{0, 1, 1}, counted{1, 1, 1}, uncounted{1, 1, 0};
  write_month("018", records({ledger_record(1, 5, 1, 1, 100000), ledger_record(1, 6, 5, 1, -5000),
                              ledger_record(1, 7, 6, 1, -700), ledger_record(1, 8, 7, 1, -2000)}));
  struct Case {
    std::initializer_list<int16_t> selected;
    int64_t income_row;
    int64_t expense_row;
  } cases[] = {
      {{}, 100000, -7000},
      // Counted and selected: -5000 from the entry, +5000 from the transfer.
      {{5}, 95000, -2000},
      // Selected but not counted: the transfer alone makes the expense row
      // less negative than the counted expenses.
      {{6}, 99300, -6300},
      {{5, 6}, 94300, -1300},
  };
  for (const Case& c : cases) {
    CategoryInfo info = make_info({income, uncounted, uncounted, uncounted, counted, uncounted, counted}, c.selected);
    ASSERT_EQ(read(98, 1, info), 1);
    for (int slot : {1, 0, 13}) {
      EXPECT_EQ(tables->totals[0][slot], c.income_row) << c.selected.size() << " slot " << slot;
      EXPECT_EQ(tables->totals[1][slot], c.expense_row) << c.selected.size() << " slot " << slot;
      // The balance never depends on the selection.
      EXPECT_EQ(tables->matrix[0][0][slot], 93000) << c.selected.size() << " slot " << slot;
    }
    EXPECT_EQ(tables->matrix[5][0][1], -5000);
  }
}

TEST_F(AccountingYear, DamagedCodesIndexNothing) {
  write_month("018", records({
                         ledger_record(1, 1, 3, 1, -70),
                         ledger_record(1, 1, 3, 2, -30),
                         // Sub-category 0 is the category row itself: added once.
                         ledger_record(1, 1, 3, 0, -400),
                         ledger_record(1, 1, 25, 1, -1000),
                         ledger_record(1, 1, 3, 21, -1000),
                         ledger_record(1, 1, 99, 99, -1000),
                         entry_with_codes("-103", -1000),
                         entry_with_codes("03-2", -1000),
                         entry_with_codes("0-30", -1000),
                     }));
  CategoryInfo info = make_info({{1, 1, 0}, {1, 1, 0}, {1, 2, 1}});
  ASSERT_EQ(read(98, 1, info), 1);
  EXPECT_EQ(tables->matrix[3][1][1], -70);
  EXPECT_EQ(tables->matrix[3][2][1], -30);
  EXPECT_EQ(tables->matrix[3][0][1], -500);
  EXPECT_EQ(tables->matrix[3][0][13], -500);
  EXPECT_EQ(tables->totals[1][1], -500);
  // Nothing else landed anywhere in the month's column.
  int64_t month_sum = 0;
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      if (j != 0 || s != 0) month_sum += tables->matrix[j][s][1];
    }
  }
  EXPECT_EQ(month_sum, -600);
}

// The counts at the ends of the range the category file's reader keeps
// them in, and a selection made from codes that mostly name no category.
TEST_F(AccountingYear, CountsAtTheEndsOfTheirRangeAndCodesThatNameNoCategory) {
  write_month("018", records({ledger_record(1, 1, 5, 20, -1000), ledger_record(1, 1, 20, 1, -10)}));
  CategoryInfo info{};
  info[0].count = MAX_CATEGORIES;
  info[5] = CategoryRecord{1, MAX_SUBCATEGORIES, 1, 0};
  info[20] = CategoryRecord{1, 0, 1, 0};
  // Nine codes on the command line; only the first eight are looked at.
  const char* codes[] = {"0", "-3", "21", "999", "-32768", "20", "32767", "0", "5"};
  ASSERT_EQ(build_selection_list(codes, 9, info), 1);
  ASSERT_EQ(read(98, 1, info), 1);
  // Only code 20 among the first eight is a category.
  EXPECT_EQ(tables->totals[0][13], -10);
  EXPECT_EQ(tables->totals[1][13], -1000);
  EXPECT_EQ(tables->matrix[5][20][13], -1000);
  EXPECT_EQ(tables->matrix[20][0][13], -10);
  EXPECT_EQ(tables->matrix[20][1][13], 0);  // past its count of 0: no total
  EXPECT_EQ(tables->thresholds[20], -10);
}

TEST_F(AccountingYear, SumsBeyondThirtyTwoBits) {
  CategoryInfo info = make_info({{0, 1, 1}, {1, 1, 1}});
  // Nine characters hold at most 999999999 and -99999999.
  std::string month;
  for (int n = 0; n < 3; ++n) month += ledger_record(1, 1, 1, 1, 999999999);
  for (int n = 0; n < 25; ++n) month += ledger_record(1, 2, 2, 1, -99999999);
  const char* extensions[] = {"018", "028", "038", "048", "058", "068", "078", "088", "098", "108", "118", "128"};
  for (const char* extension : extensions) write_month(extension, month);
  ASSERT_EQ(read(98, 1, info), 12);
  EXPECT_EQ(tables->matrix[1][1][1], 2999999997);
  EXPECT_EQ(tables->matrix[1][0][13], 35999999964);
  EXPECT_EQ(tables->matrix[2][1][12], -2499999975);
  EXPECT_EQ(tables->matrix[2][1][0], -29999999700);
  EXPECT_EQ(tables->totals[0][13], 35999999964);
  EXPECT_EQ(tables->totals[1][13], -29999999700);
  EXPECT_EQ(tables->matrix[0][0][7], 500000022);
  EXPECT_EQ(tables->matrix[0][0][13], 6000000264);
  EXPECT_EQ(tables->thresholds[1], 2999999997);
  EXPECT_EQ(tables->thresholds[2], -2499999975);
}

}  // namespace
