// The small-window notice at the widths a user may shrink a window to: the
// whole request is read, no line reaches the last column, and a window
// with too few rows gets a shorter wording rather than a cut one.
#include "tty/window_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string RESET_AND_CLEAR = "\x1b[0m\x1b[H\x1b[2J";

// The notice's lines, from "CSI row;1H" placements in rows 1, 2, ...
std::vector<std::string> notice_lines(int columns, int rows) {
  std::string out;
  window_notice(columns, rows, out);
  EXPECT_EQ(out.substr(0, RESET_AND_CLEAR.size()), RESET_AND_CLEAR);
  std::vector<std::string> lines;
  std::size_t at = RESET_AND_CLEAR.size();
  while (at < out.size()) {
    const std::string place = "\x1b[" + std::to_string(lines.size() + 1) + ";1H";
    EXPECT_EQ(out.compare(at, place.size(), place), 0) << "line " << lines.size() + 1 << " in " << out;
    at += place.size();
    const std::size_t end = out.find('\x1b', at);
    lines.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? out.size() : end;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

TEST(WindowNotice, WholeAtEveryWidthFromTwentyColumns) {
  const struct {
    int columns;
    std::vector<std::string> lines;
  } cases[] = {
      {79, {WINDOW_NOTICE_TEXT}},
      {65, {WINDOW_NOTICE_TEXT}},
      {64, {"Please make the window at least 80 x 25 to show", "ledgrix-summary."}},
      {50, {"Please make the window at least 80 x 25 to show", "ledgrix-summary."}},
      {20, {"Please make the", "window at least", "80 x 25 to show", "ledgrix-summary."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notice_lines(c.columns, 24), c.lines) << c.columns << " columns";
  }
  for (int columns = 20; columns < 80; ++columns) {
    const std::vector<std::string> lines = notice_lines(columns, 24);
    EXPECT_EQ(joined(lines), WINDOW_NOTICE_TEXT) << columns << " columns";
    for (const std::string& line : lines) EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << line;
  }
}

TEST(WindowNotice, FewRowsGetAShorterWording) {
  EXPECT_EQ(notice_lines(20, 3), (std::vector<std::string>{"Window too small:", "80 x 25 needed."}));
  EXPECT_EQ(notice_lines(20, 1), (std::vector<std::string>{"80 x 25 needed."}));
  // Narrower than any word: cut into pieces, still within the window.
  EXPECT_EQ(notice_lines(5, 2), (std::vector<std::string>{"80 x", " 25"}));
  EXPECT_EQ(notice_lines(1, 5), std::vector<std::string>{});
}

}  // namespace
