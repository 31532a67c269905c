// The summary of a small ledger in the real program on a real terminal
// (tmux, 80 x 25, extended keys on): the exact rows after each of several
// keys, and after ESC the last frame left on the terminal with rows 24 and
// 25 erased and the terminal's settings as they were.
//
// The program finds its newest month from the system clock, so the ledger
// is written around today's month, and the accounting year starts with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

const char* const TITLE_ROW = "                            こもれびやの家計簿.集計";
const char* const KEY_HELP = "終了_<esc>: ﾋﾞｭﾜｰ_<cr>: 集計変更_<space>: 年度変更_<roll..>: 預貯金_<tab>";
const char* const ZEROS = "                 0           0           0           0           0";

// A category row whose five amounts are all zero (names of four bytes).
std::string zero_row(const char* head) { return std::string(head) + ZEROS; }

class SummaryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_UTF8_LOCALE(locale_);
    const LocalMonth now = local_month_now();
    year_ = now.year_since_1900;
    month_ = now.month;

    // 22 summary rows; category 4 stays out of the selected totals.
    ledger_.write("LEDGRIX.DAT", category_file({{"+収入", "給与,賞与"},
                                                {"-食費", "主食,副食,外食"},
                                                {"-住居", "家賃,修繕"},
                                                {"-預金", "普通,定期"},
                                                {"-光熱", "電気,ガス,水道"}}));
    ledger_.write("HIMOKSUM.PRF", "0,0,0,1,0,\r\n");
    // This month opens the accounting year on show; the month before it is
    // the last month of the year before.
    ledger_.write(month_file_name(year_, month_),
                  ledger_record(month_, 25, 1, 1, 250000) + ledger_record(month_, 3, 2, 1, -12345) +
                      ledger_record(month_, 4, 2, 3, -6000) + ledger_record(month_, 9, 5, 2, -8800));
    const int previous_year = month_ == 1 ? year_ - 1 : year_;
    const int previous_month = month_ == 1 ? 12 : month_ - 1;
    ledger_.write(month_file_name(previous_year, previous_month), ledger_record(previous_month, 28, 2, 3, -3000) +
                                                                      ledger_record(previous_month, 5, 4, 1, -20000) +
                                                                      ledger_record(previous_month, 20, 5, 1, -4321));
  }

  // Row 2: the labels of months offset .. offset + 3 after this month of
  // `year_since_1900`, and the total column's label.
  std::string label_row(int year_since_1900, int offset, const char* mode) const {
    std::string row = "code   項  目";
    for (int k = 0; k < 4; ++k) {
      int index = month_ - 1 + offset + k;
      char label[32];
      std::snprintf(label, sizeof label, "      %6d", (1900 + year_since_1900 + index / 12) * 100 + index % 12 + 1);
      row += label;
    }
    return row + "    " + mode;
  }

  // The program in the ledger's directory, started with this month.
  ViewerPaneOptions options() const {
    ViewerPaneOptions o;
    o.data_dir = ledger_.path();
    o.arguments = {std::to_string(month_)};
    if (no_color_) o.prelude = "NO_COLOR=1; export NO_COLOR";
    return o;
  }

  std::string locale_;
  bool no_color_ = false;
  int year_ = 0;
  int month_ = 0;
  TempDir ledger_;
};

// Waits until the pane shows `text` and `looks_ok` holds for its looks.
bool wait_for(TmuxSession& tmux, const std::string& text,
              const std::function<bool(const std::vector<std::string>&)>& looks_ok) {
  return wait_until(
      [&] {
        TmuxSession::Screen screen = tmux.capture();
        return screen.text == text && looks_ok(screen_rows(screen.looks));
      },
      10s);
}

// The highlight: 12 white reverse cells from `column` on `row`, and no
// other cell of the window rows in white reverse.
std::function<bool(const std::vector<std::string>&)> highlight_at(int row, int column) {
  return [row, column](const std::vector<std::string>& looks) {
    for (int r = 7; r <= 23; ++r) {
      std::string line = looks[static_cast<std::size_t>(r - 1)];
      line.resize(80, ' ');
      for (int c = 1; c <= 80; ++c) {
        bool inside = r == row && c >= column && c < column + 12;
        if ((line[static_cast<std::size_t>(c - 1)] == 'R') != inside) return false;
      }
    }
    return true;
  };
}

TEST_F(SummaryEndToEnd, KeysMoveThroughTheSummaryAndEscGivesTheTerminalBack) {
  const std::string rule(75, '-');
  const std::string this_year_top[] = {
      TITLE_ROW,
      label_row(year_, 0, "-年間合計-"),
      "**** [選択収支]     222,855           0           0           0     222,855",
      "++++ [選択収入]     250,000           0           0           0     250,000",
      "---- [選択支出]     -27,145           0           0           0     -27,145",
      rule,
  };
  const std::vector<std::string> this_year_window = {
      "",
      "0100 収入           250,000           0           0           0     250,000",
      "0101 給与           250,000           0           0           0     250,000",
      zero_row("0102 賞与"),
      "",
      "0200 食費            18,345           0           0           0      18,345",
      "0201 主食            12,345           0           0           0      12,345",
      zero_row("0202 副食"),
      "0203 外食             6,000           0           0           0       6,000",
      "",
      zero_row("0300 住居"),
      zero_row("0301 家賃"),
      zero_row("0302 修繕"),
      "",
      zero_row("0400 預金"),
      zero_row("0401 普通"),
      zero_row("0402 定期"),
  };
  auto screen = [&](const std::string(&top)[6], const std::vector<std::string>& window) {
    std::vector<std::string> rows(top, top + 6);
    rows.insert(rows.end(), window.begin(), window.end());
    rows.push_back("");
    rows.push_back(KEY_HELP);
    return joined_rows(rows);
  };

  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();

  // At start: the highlight on the first separator, slot 1.
  const std::string start = screen(this_year_top, this_year_window);
  ASSERT_TRUE(wait_for(tmux, start, highlight_at(7, 17))) << tmux.last_screen().text << "\n" << start;
  std::vector<std::string> looks = screen_rows(tmux.capture().looks);
  EXPECT_EQ(looks[7].substr(0, 76), std::string(75, 'C') + ' ') << "a category's own row is a cyan bar";

  // Each key changes the screen, so that the next one is sent only after
  // the program has acted on it (it drops keys typed ahead).
  ASSERT_TRUE(tmux.send_keys({"Down"}));
  ASSERT_TRUE(wait_for(tmux, start, highlight_at(8, 17))) << tmux.last_screen().looks;
  ASSERT_TRUE(tmux.send_keys({"Right"}));
  ASSERT_TRUE(wait_for(tmux, start, highlight_at(8, 29))) << tmux.last_screen().looks;

  // SPACE: one month read, so the averages equal the totals; the label
  // tells them apart.
  std::string averages = start;
  averages.replace(averages.find("-年間合計-"), std::string("-年間合計-").size(), "- 月平均 -");
  ASSERT_TRUE(tmux.send_keys({"Space"}));
  ASSERT_TRUE(wait_for(tmux, averages, highlight_at(8, 29))) << tmux.last_screen().text;

  // Page Up is ROLL DOWN: the year before, in year totals again. Its only
  // month with data is its last.
  const std::string last_year_top[] = {
      TITLE_ROW,
      label_row(year_ - 1, 0, "-年間合計-"),
      "**** [選択収支]           0           0           0           0      -7,321",
      "++++ [選択収入]           0           0           0           0           0",
      "---- [選択支出]           0           0           0           0      -7,321",
      rule,
  };
  const std::vector<std::string> last_year_window = {
      "",
      zero_row("0100 収入"),
      zero_row("0101 給与"),
      zero_row("0102 賞与"),
      "",
      "0200 食費                 0           0           0           0       3,000",
      zero_row("0201 主食"),
      zero_row("0202 副食"),
      "0203 外食                 0           0           0           0       3,000",
      "",
      zero_row("0300 住居"),
      zero_row("0301 家賃"),
      zero_row("0302 修繕"),
      "",
      "0400 預金                 0           0           0           0      20,000",
      "0401 普通                 0           0           0           0      20,000",
      zero_row("0402 定期"),
  };
  ASSERT_TRUE(tmux.send_keys({"PageUp"}));
  const std::string last_year = screen(last_year_top, last_year_window);
  ASSERT_TRUE(wait_for(tmux, last_year, highlight_at(8, 29))) << tmux.last_screen().text << "\n" << last_year;

  // CTRL+RIGHT: the last four months, the highlight keeps its screen cell.
  const std::string last_months_top[] = {
      TITLE_ROW,
      label_row(year_ - 1, 8, "-年間合計-"),
      "**** [選択収支]           0           0           0      -7,321      -7,321",
      "++++ [選択収入]           0           0           0           0           0",
      "---- [選択支出]           0           0           0      -7,321      -7,321",
      rule,
  };
  std::vector<std::string> last_months_window = last_year_window;
  last_months_window[5] = "0200 食費                 0           0           0       3,000       3,000";
  last_months_window[8] = "0203 外食                 0           0           0       3,000       3,000";
  last_months_window[14] = "0400 預金                 0           0           0      20,000      20,000";
  last_months_window[15] = "0401 普通                 0           0           0      20,000      20,000";
  ASSERT_TRUE(tmux.send_keys({"C-Right"}));
  const std::string last_months = screen(last_months_top, last_months_window);
  ASSERT_TRUE(wait_for(tmux, last_months, highlight_at(8, 29))) << tmux.last_screen().text << "\n" << last_months;

  // SHIFT+DOWN: 22 rows, so the page stops at the last window (rows 6..22).
  const std::vector<std::string> last_window = {
      "0200 食費                 0           0           0       3,000       3,000",
      zero_row("0201 主食"),
      zero_row("0202 副食"),
      "0203 外食                 0           0           0       3,000       3,000",
      "",
      zero_row("0300 住居"),
      zero_row("0301 家賃"),
      zero_row("0302 修繕"),
      "",
      "0400 預金                 0           0           0      20,000      20,000",
      "0401 普通                 0           0           0      20,000      20,000",
      zero_row("0402 定期"),
      "",
      "0500 光熱                 0           0           0       4,321       4,321",
      "0501 電気                 0           0           0       4,321       4,321",
      zero_row("0502 ガス"),
      zero_row("0503 水道"),
  };
  ASSERT_TRUE(tmux.send_keys({"S-Down"}));
  const std::string bottom = screen(last_months_top, last_window);
  ASSERT_TRUE(wait_for(tmux, bottom, highlight_at(8, 29))) << tmux.last_screen().text << "\n" << bottom;

  // ESC: rows 1..23 of the last frame stay, rows 24 and 25 are erased, and
  // the terminal is back in the mode it was found in.
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_EQ(pane.exit_status(), 0);
  std::vector<std::string> left = screen_rows(bottom);
  left[24] = "";
  EXPECT_EQ(tmux.screen(), joined_rows(left));
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(SummaryEndToEnd, WithNoColorNothingIsColouredAndBarsAndHighlightStayReverse) {
  no_color_ = true;
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  // The highlight on the first separator, the category rows as bars: all in
  // reverse video of the terminal's own colours, the text in its colours.
  auto shown = [&] {
    const std::vector<std::string> looks = screen_rows(tmux.capture().looks);
    return looks[6].substr(16, 12) == std::string(12, 'v') && looks[7].substr(0, 76) == std::string(75, 'v') + ' ' &&
           looks[0].find_first_not_of(" d") == std::string::npos && looks[0].find('d') != std::string::npos;
  };
  ASSERT_TRUE(wait_until(shown, 10s)) << tmux.capture().looks;
  ASSERT_TRUE(tmux.send_keys({"Down"}));
  ASSERT_TRUE(
      wait_until([&] { return screen_rows(tmux.capture().looks)[7].substr(16, 12) == std::string(12, 'v'); }, 10s));

  // No cell of the screen holds a colour: every SGR tmux reports for the
  // cells is a reset, reverse video or the terminal's own colour (39, 49).
  const std::string raw = tmux.capture_with_escapes();
  for (std::size_t at = raw.find("\x1b["); at != std::string::npos; at = raw.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < raw.size() && !(raw[end] >= 0x40 && raw[end] <= 0x7e)) ++end;
    if (end >= raw.size() || raw[end] != 'm') continue;
    const std::string parameters = raw.substr(at + 2, end - at - 2);
    std::string number;
    for (char ch : parameters + ";") {
      if (ch == ';' || ch == ':') {
        EXPECT_TRUE(number.empty() || number == "0" || number == "7" || number == "27" || number == "39" ||
                    number == "49")
            << "SGR " << parameters;
        number.clear();
      } else {
        number += ch;
      }
    }
  }
  EXPECT_NE(raw.find("\x1b[7m"), std::string::npos) << raw;
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

}  // namespace
