// The monthly detail viewer: rows rendered byte for byte, the selection
// modes and their signs, the 800-entry limit, the screens it draws and the
// scrolling keys, and the stop when its row block cannot be had.
#include "views/detail_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "ledger/month_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const char* const TITLE_ROW = "                       こもれびやの家計簿 ビュワー    by kumo.";
const char* const COLUMN_HEADER_ROW = "No. 年/月/日  費  目    摘  要       備          考       金   額     累   計";
const char* const COLUMN_RULE_ROW = "--- -- -- -- -------- ---------- ---------------------- ----------- -----------";
const char* const PROMPT_ROW = "復帰_<cr>:";

// Row 3: "合計:" at column 45, the 12-column figure at 50, the count at 63.
std::string total_row(const std::string& figure12, int count) {
  char text[160];
  std::snprintf(text, sizeof text, "%44s合計:%12s :(%3d data(s).)", "", figure12.c_str(), count);
  return text;
}

// The header and an empty list: what every viewer screen starts from.
std::vector<std::string> viewer_screen(const std::string& month_row, const std::string& figure12, int count) {
  std::vector<std::string> rows(25);
  rows[0] = TITLE_ROW;
  rows[1] = month_row;
  rows[2] = total_row(figure12, count);
  rows[3] = COLUMN_HEADER_ROW;
  rows[4] = COLUMN_RULE_ROW;
  rows[24] = PROMPT_ROW;
  return rows;
}

// The months below run from April 1998 to January 2008, inside the ten years that
// end at today's month here, so that each file counts for its month.
void reset_host() {
  test_host_reset();
  test_set_today(108, 1);
}

class DetailViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_host();
    prefix_ = dir_.data_dir() + "LEDGRIX.";
  }

  void set_category(int k, int sign, const char* utf8_name) {
    info_[k].sign = static_cast<int16_t>(sign);
    set_name(k, 0, utf8_name);
  }
  void set_name(int k, int j, const char* utf8_name) {
    std::string bytes = sjis(utf8_name);
    ASSERT_LE(bytes.size(), 10u);
    std::memcpy(names_[k][j].data(), bytes.data(), bytes.size());
  }

  // Runs the viewer over a scripted key sequence, which must be used up.
  void run(int32_t month_label, int16_t code, int64_t header_total, const char* keys) {
    test_push_keys(keys);
    EXPECT_EQ(run_detail_viewer(month_label, code, prefix_.c_str(), names_, header_total, info_), 0);
    EXPECT_EQ(test_pending_keys(), 0u);
  }

  TempDir dir_;
  std::string prefix_;
  CategoryInfo info_{};
  CategoryNames names_{};
};

// --- rendered rows ----------------------------------------------------------

class DetailRows : public DetailViewer {
 protected:
  void SetUp() override {
    DetailViewer::SetUp();
    block_ = std::make_unique<DetailRowBlock>();
    std::memset(block_.get(), ' ', sizeof *block_);
  }
  // Lists the month's entries and renders every row kept.
  int load(int32_t month_label, int16_t code) {
    const int count = list_detail_entries(month_label, code, prefix_.c_str(), info_, *entries_);
    render_detail_rows(*entries_, 1, entries_->listed, names_, *block_);
    return count;
  }
  std::string row(int i) const { return std::string(block_->rows[i], DETAIL_ROW_BYTES); }

  std::unique_ptr<DetailEntries> entries_ = std::make_unique<DetailEntries>();
  std::unique_ptr<DetailRowBlock> block_;
};

// Byte-exact rows: pieces are Shift-JIS, padded with spaces to their widths.
std::string field(const char* utf8, std::size_t width) {
  std::string bytes = sjis(utf8);
  bytes.resize(width, ' ');
  return bytes;
}

TEST_F(DetailRows, RowsAreTheScreenTextByteForByte) {
  set_category(1, 0, "収入");
  set_name(1, 1, "給料");
  set_category(2, 1, "A食費食費");  // 9 bytes: the 8-byte column cannot hold the last 費 whole
  set_name(2, 1, "外食外食外");     // 10 bytes: fills its column
  set_category(3, 1, "ABCDEFGHIJ");
  set_name(3, 2, "Lunch");

  std::string nul_padded = ledger_record(4, 1, 3, 2, -1200, sjis("昼食"));
  nul_padded[3] = '\0';                                         // day "0\0"
  for (int i = 17 + 4; i < 17 + 22; ++i) nul_padded[i] = '\0';  // note padded with NUL
  dir_.write("LEDGRIX.040", ledger_record(4, 15, 1, 1, 250000, sjis("給料")) + nul_padded +
                                ledger_record(4, 20, 2, 1, -300) +
                                ledger_record(4, 21, 25, 1, -70, "no category") +  // code 2501
                                ledger_record(4, 22, 1, 25, 5, "no sub") +         // code 0125
                                "0430");                                           // a fragment, ignored

  ASSERT_EQ(load(200004, 1), 5);
  const std::string expected[] = {
      "  1 00/04/15 " + field("収入", 8) + " " + field("給料", 10) + " " + field("給料", 22) +
          "     250,000     250,000 ",
      "  2 00/04/0  " + field("ABCDEFGH", 8) + " " + field("Lunch", 10) + " " + field("昼食", 22) +
          "      -1,200     248,800 ",
      "  3 00/04/20 " + field("A食費食", 8) + " " + field("外食外食外", 10) + " " + field("", 22) +
          "        -300     248,500 ",
      "  4 00/04/21 " + field("", 8) + " " + field("", 10) + " " + field("no category", 22) +
          "         -70     248,430 ",
      "  5 00/04/22 " + field("収入", 8) + " " + field("", 10) + " " + field("no sub", 22) +
          "           5     248,435 ",
  };
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(expected[i - 1].size(), 80u);
    EXPECT_EQ(row(i), expected[i - 1]) << "row " << i;
  }
  EXPECT_EQ(row(0), std::string(80, ' '));
  EXPECT_EQ(row(6), std::string(80, ' '));
}

TEST_F(DetailRows, SelectionModesAndTheirSigns) {
  set_category(1, 0, "Income");
  set_category(3, 1, "Food");
  dir_.write("LEDGRIX.128", ledger_record(12, 1, 3, 1, -100) + ledger_record(12, 2, 1, 1, 5000) +
                                ledger_record(12, 3, 3, 2, -40) + ledger_record(12, 4, 3, 1, 30) +
                                ledger_record(12, 5, 4, 1, -7));
  struct Case {
    int16_t code;
    int count;
    const char* last_amount;  // bytes 55..78 of the last row
  } cases[] = {
      {1, 5, "          -7       4,883"},    // as stored: the month's net balance
      {300, 3, "         -30         110"},  // expense category: spending positive
      {301, 2, "         -30          70"},  // a refund in an expense category shows negative
      {302, 1, "          40          40"},
      {100, 1, "       5,000       5,000"},  // income category: as stored
      {101, 1, "       5,000       5,000"},
      {105, 0, ""},
      {2500, 0, ""},
  };
  for (const Case& c : cases) {
    std::memset(block_.get(), ' ', sizeof *block_);
    ASSERT_EQ(load(199812, c.code), c.count) << c.code;
    if (c.count > 0) {
      EXPECT_EQ(row(c.count).substr(55, 24), c.last_amount) << c.code;
    }
  }
}

// The list of every entry works out its figures as its pages are shown:
// pages rendered in any order, forwards, backwards and by leaps, give the
// rows a rendering of them all at once gives.
TEST_F(DetailRows, PagesInAnyOrderShowTheFiguresOfTheWholeList) {
  set_category(3, 1, "Food");
  std::string month;
  for (int i = 1; i <= 850; ++i) month += ledger_record(12, i % 28 + 1, 3, 1, (i * 7919) % 20001 - 10000);
  dir_.write("LEDGRIX.128", month);
  ASSERT_EQ(load(199812, 1), 850);
  std::vector<std::string> whole;
  for (int i = 1; i <= DETAIL_MAX_ROWS; ++i) whole.push_back(row(i));

  const int pages[][2] = {{1, 18}, {400, 417}, {19, 36}, {783, 800}, {1, 800}};
  auto entries = std::make_unique<DetailEntries>();
  ASSERT_EQ(list_detail_entries(199812, 1, prefix_.c_str(), info_, *entries), 850);
  for (const auto& page : pages) {
    std::memset(block_.get(), ' ', sizeof *block_);
    render_detail_rows(*entries, page[0], page[1], names_, *block_);
    for (int i = page[0]; i <= page[1]; ++i) ASSERT_EQ(row(i), whole[i - 1]) << "row " << i << " of " << page[0];
  }
}

// Code bytes in every form a damaged file may hold (spaces, signs, other
// bytes among the digits) select an entry exactly when they read as the
// code, or as a number of the category, by the parser of decimal fields.
TEST_F(DetailRows, CodeBytesOfAnyFormSelectAsTheyRead) {
  const char pool[] = {'0', '0', '1', '2', '3', '5', '9', ' ', '+', '-', 'x', '\0'};
  std::mt19937 random(7);
  std::string month;
  std::vector<int32_t> numbers;
  for (int i = 0; i < 3000; ++i) {
    std::string entry = ledger_record(4, 1, 3, 1, -1);
    for (int b = 4; b < 8; ++b) entry[static_cast<std::size_t>(b)] = pool[random() % sizeof pool];
    if (i % 3 == 0) entry.replace(4, 4, i % 2 ? "0301" : "0300");  // the host ledger's own form too
    LedgerRecord record;
    std::memcpy(&record, entry.data(), sizeof record);
    numbers.push_back(decode_combined_code(record));
    month += entry;
  }
  dir_.write("LEDGRIX.040", month);
  for (int16_t code : {int16_t{301}, int16_t{300}, int16_t{100}, int16_t{0}, int16_t{1}, int16_t{2020}, int16_t{9900},
                       int16_t{-100}, int16_t{-301}, int16_t{12000}}) {
    int expected = 0;
    for (int32_t number : numbers) {
      const bool whole_category = code != 1 && code % 100 == 0;
      if (code == 1 || number == code || (whole_category && number / 100 == code / 100)) ++expected;
    }
    EXPECT_EQ(load(200004, code), expected) << code;
  }
}

// Entries whose numbers have no slot in the tables are still listed, with
// blank names, and never index the name or category tables.
TEST_F(DetailRows, NumbersWithoutSlotsAreListedWithBlankNames) {
  set_category(1, 1, "Rent");
  dir_.write("LEDGRIX.018", ledger_record(1, 5, 25, 25, -10) + ledger_record(1, 6, 1, 99, -20) +
                                ledger_record(1, 7, 25, 0, -30) + "01080-1X      -50" + std::string(23, ' '));
  ASSERT_EQ(load(200801, 2500), 2);  // category 25 in the whole-category mode
  EXPECT_EQ(row(1), "  1 08/01/05" + std::string(43, ' ') + "         -10         -10 ");
  EXPECT_EQ(row(2), "  2 08/01/07" + std::string(43, ' ') + "         -30         -40 ");

  std::memset(block_.get(), ' ', sizeof *block_);
  ASSERT_EQ(load(200801, 100), 1);  // sub-category 99 of a valid category
  EXPECT_EQ(row(1), "  1 08/01/06 Rent" + std::string(38, ' ') + "          20          20 ");

  std::memset(block_.get(), ' ', sizeof *block_);
  ASSERT_EQ(load(200801, 1), 4);  // "0-1X" reads as 0: category 0 and sub-category 0
  EXPECT_EQ(row(4).substr(0, 33), "  4 08/01/08" + std::string(21, ' '));
}

// A running total keeps every digit; one the 12 columns cannot show whole,
// with the blank column before it, shows as twelve '*' and comes back when
// the total falls again.
TEST_F(DetailRows, RunningTotalBeyondTwelveColumns) {
  set_category(7, 1, "Car");
  dir_.write("LEDGRIX.077", ledger_record(7, 1, 7, 1, 999999999) + ledger_record(7, 2, 7, 1, 1) +
                                ledger_record(7, 3, 7, 1, -2) + ledger_record(7, 4, 7, 1, 999999999));
  ASSERT_EQ(load(200707, 1), 4);
  const char* as_stored[] = {
      " 999,999,999 999,999,999",
      "           1************",
      "          -2 999,999,998",
      " 999,999,999************",
  };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(row(i).substr(55, 24), as_stored[i - 1]) << "row " << i;

  std::memset(block_.get(), ' ', sizeof *block_);
  ASSERT_EQ(load(200707, 701), 4);  // spending: the same figures negated
  // Negated, they need the twelfth column for their sign and would touch
  // the field on their left ("2-999,999,998" reads as one number).
  const char* negated[] = {
      "************************",
      "          -1************",
      "           2************",
      "************************",
  };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(row(i).substr(55, 24), negated[i - 1]) << "row " << i;
}

// --- screens and keys ---------------------------------------------------------

// A list of n entries of category 3, sub-category 1 (an expense of 1 each)
// and the screen row that entry i renders to.
class DetailScroll : public DetailViewer {
 protected:
  static std::string entries(int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) {
      char note[23];
      std::snprintf(note, sizeof note, "note %d", i);
      bytes += ledger_record(4, i % 28 + 1, 3, 1, -1, note);
    }
    return bytes;
  }
  void write_month(int n, const std::string& more = "") {
    set_category(3, 1, "Food");
    set_name(3, 1, "Lunch");
    dir_.write("LEDGRIX.048", entries(n) + more);
  }
  static std::string entry_row(int i) {
    char text[96];
    std::snprintf(text, sizeof text, "%3d 98/04/%02d Food     Lunch      note %-17d%12d%12d", i, i % 28 + 1, i, 1, i);
    return text;
  }
  std::string expected_page(int n, int count, int top_row) {
    std::vector<std::string> rows = viewer_screen("   1998年  4月度", std::to_string(n), count);
    for (int i = 0; i < 18 && top_row + i <= n; ++i) rows[5 + i] = entry_row(top_row + i);
    return screen_of(rows);
  }
};

TEST_F(DetailViewer, MonthWithoutFileShowsHeaderOnlyAndNoKeyActs) {
  set_category(3, 1, "Food");
  run(199804, 301, -1500, "DOWN C-DOWN S-DOWN RIGHT ROLLUP UP LEFT ROLLDOWN C-S-UP SPACE TAB DEL RETURN");
  EXPECT_EQ(test_screen_text(), screen_of(viewer_screen("   1998年  4月度", "1,500", 0)));
  // Every key read is followed by a flush of the keys typed ahead.
  EXPECT_EQ(test_flush_count(), 13);
}

TEST_F(DetailViewer, HeaderFigureIsShownAsSpendingForExpenseCategories) {
  set_category(3, 1, "Food");
  set_category(1, 0, "Pay");
  struct Case {
    int16_t code;
    int64_t header_total;
    const char* figure12;
  } cases[] = {
      {301, -45600, "      45,600"},     {300, -45600, "      45,600"},
      {100, 250000, "     250,000"},     {1, 0, "           0"},
      {300, 1000000000, "************"}, {100, -123456789, "************"},  // would touch the label on its left
      {2501, -5, "          -5"},                                            // no such category: as given
  };
  for (const Case& c : cases) {
    reset_host();
    run(200012, c.code, c.header_total, "ESC");
    EXPECT_EQ(trimmed(test_screen_row(3)), total_row(c.figure12, 0)) << c.code;
    EXPECT_EQ(trimmed(test_screen_row(2)), "   2000年 12月度") << c.code;
  }
}

TEST_F(DetailScroll, EighteenEntriesFillThePageAndNothingScrolls) {
  write_month(18);
  run(199804, 301, -18, "DOWN C-DOWN S-DOWN RIGHT ROLLUP UP LEFT ROLLDOWN RETURN");
  EXPECT_EQ(test_screen_text(), expected_page(18, 18, 1));
}

// Every scrolling key from its starting point, with CTRL taken before SHIFT.
TEST_F(DetailScroll, EachScrollingKeyMovesThePageAsFarAsItMay) {
  struct Case {
    int n;
    const char* keys;
    int top_row;
  } cases[] = {
      {19, "DOWN", 2},
      {19, "ROLLUP", 2},
      {19, "RIGHT", 2},
      {19, "S-DOWN", 2},
      {19, "DOWN DOWN RIGHT ROLLUP C-DOWN", 2},
      {19, "DOWN UP", 1},
      {19, "DOWN ROLLDOWN", 1},
      {19, "DOWN LEFT", 1},
      {19, "UP LEFT ROLLDOWN C-UP", 1},
      {60, "RIGHT", 19},
      {60, "RIGHT RIGHT", 37},
      {60, "RIGHT RIGHT RIGHT", 43},
      {60, "S-DOWN S-DOWN S-DOWN", 43},
      {60, "C-DOWN", 43},
      {60, "C-S-DOWN", 43},  // SHIFT alone would give 19
      {60, "ROLLUP LEFT", 25},
      {60, "ROLLUP S-UP", 25},
      {60, "ROLLUP S-UP S-UP", 7},
      {60, "ROLLUP S-UP S-UP S-UP", 1},
      {60, "ROLLUP UP", 42},
      {60, "ROLLUP C-UP", 1},
      {60, "ROLLUP C-S-UP", 1},  // SHIFT alone would give 25
      {60, "DOWN DOWN LEFT", 1},
      {60, "RIGHT DOWN ROLLDOWN", 1},
  };
  for (const Case& c : cases) {
    reset_host();
    write_month(c.n);
    std::string keys = std::string(c.keys) + " ESC";
    run(199804, 301, -c.n, keys.c_str());
    EXPECT_EQ(test_screen_text(), expected_page(c.n, c.n, c.top_row)) << c.n << ": " << c.keys;
  }
}

TEST_F(DetailScroll, EntriesBeyondTheEightHundredthAreCountedOnly) {
  write_month(800);
  run(199804, 301, -800, "ESC");
  EXPECT_EQ(occurrences(test_stdout(), "over the max."), 0);

  reset_host();
  // Three more entries of 1000 each: counted, announced, never listed or added.
  std::string late;
  for (int i = 0; i < 3; ++i) late += ledger_record(4, 30, 3, 1, -1000, "late");
  write_month(800, late);
  run(199804, 301, -3800, "ROLLUP DOWN RIGHT C-DOWN RETURN");
  EXPECT_EQ(test_stdout().substr(0, 42), "over the max.\nover the max.\nover the max.\n");
  EXPECT_EQ(occurrences(test_stdout(), "over the max."), 3);

  // The messages went to the freshly cleared screen; the header is drawn over
  // them.
  std::vector<std::string> rows = viewer_screen("", "3,800", 803);
  rows[0] = "over the max." + std::string(TITLE_ROW).substr(13);
  rows[1] = "ove1998年  4月度";
  rows[2] = "over the max." + total_row("3,800", 803).substr(13);
  for (int i = 0; i < 18; ++i) rows[5 + i] = entry_row(783 + i);
  EXPECT_EQ(test_screen_text(), screen_of(rows));
  EXPECT_EQ(test_screen_row(23).substr(0, 3), "800");
  EXPECT_EQ(test_screen_row(23).substr(55, 24), "           1         800");
}

// Every entry of a month longer than one read: the first 800 are listed
// with the stored signs and the total of those 800, the rest counted.
TEST_F(DetailScroll, EveryEntryOfALongMonthListsTheFirstEightHundred) {
  // The rest is only counted, and a fragment shorter than an entry at the
  // end of the file is no entry.
  write_month(2000, "0401");
  run(199804, 1, 0, "ROLLUP RETURN");
  EXPECT_EQ(occurrences(test_stdout(), "over the max."), 1200);
  EXPECT_TRUE(trimmed(test_screen_row(3)).ends_with("           0 :(2000 data(s).)")) << test_screen_row(3);
  for (int row = 6; row <= 23; ++row) {
    const int entry = 783 + row - 6;
    char figures[32];
    std::snprintf(figures, sizeof figures, "%12d%12d", -1, -entry);
    EXPECT_EQ(test_screen_row(row).substr(0, 3), std::to_string(entry)) << row;
    EXPECT_EQ(test_screen_row(row).substr(55, 24), figures) << row;
  }
}

TEST_F(DetailViewer, AllEntriesOfTheMonthWithTheirStoredSigns) {
  set_category(1, 0, "収入");
  set_name(1, 1, "給料");
  set_category(5, 1, "食費");
  set_name(5, 1, "外食");
  set_name(5, 2, "食材");
  dir_.write("LEDGRIX.108", ledger_record(10, 1, 5, 2, -3200, sjis("スーパー")) +
                                ledger_record(10, 25, 1, 1, 280000, sjis("十月分")) +
                                ledger_record(10, 26, 5, 1, -1500, sjis("ランチ")));
  run(199810, 1, 0, "DOWN C-RETURN");
  std::vector<std::string> rows = viewer_screen("   1998年 10月度", "0", 3);
  rows[5] =
      "  1 98/10/01 " + padded("食費", 9) + padded("食材", 11) + padded("スーパー", 22) + "      -3,200      -3,200";
  rows[6] =
      "  2 98/10/25 " + padded("収入", 9) + padded("給料", 11) + padded("十月分", 22) + "     280,000     276,800";
  rows[7] =
      "  3 98/10/26 " + padded("食費", 9) + padded("外食", 11) + padded("ランチ", 22) + "      -1,500     275,300";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
  for (int row = 1; row <= 23; ++row) {
    std::string attrs = test_screen_attrs(row);
    EXPECT_EQ(attrs.find_first_not_of("W "), std::string::npos) << "row " << row << ": " << attrs;
  }
  EXPECT_EQ(test_screen_attrs(6), std::string(80, 'W'));
}

// SHIFT+RETURN on a sub-category row: the browser passes the category's code
// and its own total row; both figures show the spending.
TEST_F(DetailViewer, WholeCategoryListAgreesWithTheHeaderFigure) {
  set_category(1, 0, "収入");
  set_category(5, 1, "食費");
  set_name(5, 1, "外食");
  set_name(5, 2, "食材");
  dir_.write("LEDGRIX.108", ledger_record(10, 1, 5, 2, -3200, sjis("スーパー")) + ledger_record(10, 25, 1, 1, 280000) +
                                ledger_record(10, 26, 5, 1, -1500, sjis("ランチ")) + ledger_record(10, 27, 6, 1, -999));
  run(199810, 500, -4700, "ESC");
  std::vector<std::string> rows = viewer_screen("   1998年 10月度", "4,700", 2);
  rows[5] =
      "  1 98/10/01 " + padded("食費", 9) + padded("食材", 11) + padded("スーパー", 22) + "       3,200       3,200";
  rows[6] =
      "  2 98/10/26 " + padded("食費", 9) + padded("外食", 11) + padded("ランチ", 22) + "       1,500       4,700";
  EXPECT_EQ(test_screen_text(), screen_of(rows));
}

TEST_F(DetailViewer, NoMemoryForTheRowsEndsTheProgram) {
  dir_.write("LEDGRIX.048", ledger_record(4, 1, 3, 1, -1));
  test_fail_allocation(true);
  test_push_keys("ESC");
  try {
    run_detail_viewer(199804, 301, prefix_.c_str(), names_, 0, info_);
    ADD_FAILURE() << "the viewer returned";
  } catch (const HostExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(test_stdout(), "error farmalloc\n");
  EXPECT_EQ(test_screen_text(), screen_of({"error farmalloc"}));
  EXPECT_EQ(test_pending_keys(), 1u);
}

}  // namespace
