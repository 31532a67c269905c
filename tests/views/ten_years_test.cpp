// A month file's name holds only the last digit of its year: seen in
// January 2027, a ledger kept since February 2016 has in "LEDGRIX.027" and
// "LEDGRIX.037" the entries of February and March 2017, and those files
// stand for no month of the ten years that end today. Every view must show
// the accounting year from April 2026 as if they did not exist: the month
// columns, totals and averages of the summary, the pop-up and its marks,
// the detail viewer and the savings list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

struct Screen {
  std::string text;
  std::vector<std::string> attrs;
  bool operator==(const Screen&) const = default;
};

Screen current_screen() {
  Screen screen{test_screen_text(), {}};
  for (int row = 1; row <= 25; ++row) screen.attrs.push_back(test_screen_attrs(row));
  return screen;
}

// Every screen a session of `keys` shows in `dir`, the viewer started with
// start month 4 in January 2027.
std::vector<Screen> session(const TempDir& dir, const char* keys) {
  test_host_reset();
  test_set_today(127, 1);
  const ScopedVariable no_ledgrix{"LEDGRIX", nullptr};
  const ScopedCurrentDirectory in_dir{dir.path()};
  std::vector<Screen> screens;
  test_on_key_wait([&] { screens.push_back(current_screen()); });
  test_push_keys(keys);
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  test_on_key_wait({});
  EXPECT_EQ(test_pending_keys(), 0u);
  return screens;
}

// The last window of the year (December 2026 to March 2027), the averages
// and back, the pop-up over the same months, the detail viewer of February
// 2027 for the category's row and for all entries, the savings scan.
constexpr const char* KEYS =
    "C-RIGHT SPACE SPACE DEL DEL DOWN DOWN DOWN DOWN RIGHT RIGHT RETURN RETURN C-RETURN RETURN "
    "TAB ESC";

TEST(TenYears, TheFilesOfAnotherDecadeAreNoMonthInAnyView) {
  // One directory for both, as the savings scan shows its path.
  TempDir dir;
  write_eleven_year_ledger(dir);
  const std::vector<Screen> seen = session(dir, KEYS);
  dir.remove("LEDGRIX.027");
  dir.remove("LEDGRIX.037");
  const std::vector<Screen> expected = session(dir, KEYS);
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].text, expected[i].text) << "screen " << i;
    EXPECT_EQ(seen[i].attrs, expected[i].attrs) << "screen " << i;
  }

  // And what they show: April 2026 to January 2027 alone.
  ASSERT_GE(seen.size(), 3u);
  int64_t total = 0;
  for (int serial = 2026 * 12 + 3; serial <= 2027 * 12; ++serial)
    total += eleven_year_amount(serial / 12, serial % 12 + 1);
  ASSERT_EQ(total, -26173);
  const std::string& last_window = seen[1].text;
  EXPECT_NE(last_window.find("202612      202701      202702      202703"), std::string::npos) << last_window;
  EXPECT_NE(last_window.find("0201 主食             2,612       2,701           0           0      26,173"),
            std::string::npos)
      << last_window;
  // Averages over the ten months read.
  EXPECT_NE(seen[2].text.find("0201 主食             2,612       2,701           0           0       2,617"),
            std::string::npos)
      << seen[2].text;
}

}  // namespace
