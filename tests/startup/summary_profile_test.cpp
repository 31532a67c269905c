// The summary profile HIMOKSUM.PRF (two bytes per category, "0" counted) and
// the selection list of "stiff" codes.
#include "startup/summary_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/test_screen.h"

namespace {

PathBuffer data_dir_of(const TempDir& dir) {
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), dir.data_dir().size());
  return data_dir;
}

TEST(SummaryProfile, TwoBytesPerCategory) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> in_summary;  // categories 1..n
  } cases[] = {
      {"flags and separators", "0,1,0\r\n", {1, 0, 1}},
      {"empty file", "", {0, 0, 0}},
      // Exactly two bytes per category even after CR LF: from the second
      // category on the flags come from the wrong places.
      {"CR LF after each flag", "0\r\n0\r\n0\r\n", {1, 0, 0}},
      {"shorter than the categories", "0,0", {1, 1, 0}},
      {"a flag on its own at the end", "0,0,0", {1, 1, 1}},
      {"anything but 0 is not counted", std::string("1 !\0\0 ", 6), {0, 0, 0}},
      {"bytes past the last category are not read", "1,0,1,0,0,0", {0, 1, 0}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    dir.write("HIMOKSUM.PRF", c.bytes);
    CategoryInfo info{};
    info[0].count = 3;
    info[4].in_summary = 5;  // not a category: untouched
    for (int j = 1; j <= 3; ++j) info[j].in_summary = 9;
    test_host_reset();
    ASSERT_EQ(read_summary_profile(data_dir_of(dir), info), 1) << c.what;
    EXPECT_EQ(test_stdout(), "");
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(info[j].in_summary, c.in_summary[j - 1]) << c.what << " " << j;
    EXPECT_EQ(info[4].in_summary, 5) << c.what;
  }
}

TEST(SummaryProfile, AMissingProfileIsCantOpen) {
  TempDir dir;
  CategoryInfo info{};
  info[0].count = 2;
  test_host_reset();
  EXPECT_EQ(read_summary_profile(data_dir_of(dir), info), 0);
  EXPECT_EQ(test_stdout(), "\n  can't open " + dir.data_dir() + "HIMOKSUM.PRF\n");
}

TEST(SelectionList, ExpenseCategoriesFromFiveOn) {
  // Ten categories: 5 and 7 income, the rest expenses.
  CategoryInfo info{};
  info[0].count = 10;
  for (int j = 2; j <= 10; ++j) info[j].sign = 1;
  info[5].sign = 0;
  info[7].sign = 0;
  struct Case {
    std::vector<const char*> codes;
    std::vector<int16_t> selected;
  } cases[] = {
      {{"6"}, {6}},
      {{"4", "21", "0", "3", "-6"}, {}},
      {{"5", "7"}, {}},      // income categories
      {{"12"}, {}},          // beyond the ten read
      {{"6", "6"}, {6, 6}},  // twice is twice
      {{"10", "x", "8", "06", "+9", " 6", "6y"}, {10, 8, 6, 9, 6, 6}},
      {{"99999999999999999999", "-99999999999999999999"}, {}},
      {{"6", "6", "6", "6", "6", "6", "6", "6", "8"}, {6, 6, 6, 6, 6, 6, 6, 6}},  // eight at most
  };
  for (const Case& c : cases) {
    CategoryInfo selected = info;
    selected[12].selected = 42;  // slots past the accepted codes stay as they were
    int16_t count = build_selection_list(c.codes.data(), static_cast<int>(c.codes.size()), selected);
    EXPECT_EQ(count, static_cast<int16_t>(c.selected.size()));
    EXPECT_EQ(selected[0].selected, count);
    for (std::size_t k = 0; k < c.selected.size(); ++k)
      EXPECT_EQ(selected[k + 1].selected, c.selected[k]) << c.codes.size() << " " << k;
    EXPECT_EQ(selected[c.selected.size() + 1].selected, 0);
    EXPECT_EQ(selected[12].selected, 42);
  }
}

}  // namespace
