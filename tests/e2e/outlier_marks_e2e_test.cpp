// The pop-up's marks of unusual spending in the real program on a real
// terminal (tmux): with colours a marked figure is green, under NO_COLOR
// bold and underlined in the terminal's own colours; either way the pop-up
// opened with its marks differs from the one opened without at exactly the
// marked figures, and at nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

const char* const POPUP_PROMPT = "復帰_<del>:";
const char* const SUMMARY_TITLE = "こもれびやの家計簿.集計";

// A year of 1999 (today December 1999, the year from January): category 5
// spends 3,000 a month but 50,000 in February and 45,000 in March, category
// 6 1,000 a month but 20,000 in April; those three months lie more than a
// standard deviation above their means and are the only ones marked among
// the pop-up's first four months. Category 2 spends as much as 5 but is
// below code 5, never marked.
TEST(OutlierMarksEndToEnd, MarkedFiguresDifferAtExactlyTheMarkedCells) {
  if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  TempDir data;
  data.write("LEDGRIX.DAT", category_file({{"+収入", "給与"},
                                           {"-食費", "外食"},
                                           {"-住居", "家賃"},
                                           {"-預金", "定期"},
                                           {"-娯楽", "映画,旅行"},
                                           {"-医療", "病院"}}));
  data.write("HIMOKSUM.PRF", "0,0,0,1,0,0,\r\n");
  for (int month = 1; month <= 12; ++month) {
    const int32_t fun = month == 2 ? -50000 : month == 3 ? -45000 : -3000;
    const int32_t health = month == 4 ? -20000 : -1000;
    data.write(month_file_name(99, month),
               ledger_record(month, 25, 1, 1, 300000) + ledger_record(month, 3, 2, 1, month == 2 ? -50000 : -3000) +
                   ledger_record(month, 5, 5, month % 2 + 1, fun) + ledger_record(month, 9, 6, 1, health));
  }
  // Row 4 + k of the pop-up is category k; month slot t's figure ends in
  // column 27 + 12 (t - 1).
  struct Mark {
    int row;
    int slot;
    const char* figure;
  };
  const Mark marks[] = {{9, 2, "50,000"}, {9, 3, "45,000"}, {10, 4, "20,000"}};
  auto is_marked = [&](std::size_t r, std::size_t c) {
    for (const Mark& m : marks) {
      const auto last = static_cast<std::size_t>(27 + 12 * (m.slot - 1) - 1);
      const std::size_t first = last + 1 - std::string(m.figure).size();
      if (r + 1 == static_cast<std::size_t>(m.row) && c >= first && c <= last) return true;
    }
    return false;
  };

  for (const bool no_color : {false, true}) {
    SCOPED_TRACE(no_color ? "NO_COLOR=1" : "with colours");
    ViewerPaneOptions o;
    o.data_dir = data.path();
    o.arguments = {"1"};
    o.prelude =
        std::string("LEDGRIX_TODAY=1999-12; export LEDGRIX_TODAY\n") + (no_color ? "NO_COLOR=1; export NO_COLOR" : "");
    ViewerPane pane(o);
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_keys({"DC"}));
    ASSERT_TRUE(pane.tmux().wait_for_text(POPUP_PROMPT)) << describe(pane.tmux().last_screen());
    const Screen plain = pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().send_keys({"DC"}));
    ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_keys({"C-S-DC"}));
    ASSERT_TRUE(pane.tmux().wait_for_text(POPUP_PROMPT)) << describe(pane.tmux().last_screen());
    // The marks come with the same frame as the text.
    const Screen marked = pane.tmux().capture();

    EXPECT_EQ(marked.text, plain.text);
    const std::vector<std::string> text_rows = screen_rows(plain.text);
    for (const Mark& m : marks) {
      const std::string& row = text_rows[static_cast<std::size_t>(m.row - 1)];
      const std::vector<std::string> cells = screen_row_cells(row);
      const auto last = static_cast<std::size_t>(27 + 12 * (m.slot - 1));
      std::string figure;
      for (std::size_t c = last - std::string(m.figure).size() - 1; c < last; ++c) figure += cells[c];
      EXPECT_EQ(figure, std::string(" ") + m.figure) << row;
    }
    const std::vector<std::string> plain_looks = screen_rows(plain.looks);
    const std::vector<std::string> marked_looks = screen_rows(marked.looks);
    const char mark = no_color ? 'm' : 'g';
    const char unmarked = no_color ? 'd' : 'c';
    for (std::size_t r = 0; r < plain_looks.size(); ++r) {
      for (std::size_t c = 0; c < plain_looks[r].size(); ++c) {
        if (is_marked(r, c)) {
          EXPECT_EQ(marked_looks[r][c], mark) << "row " << r + 1 << " column " << c + 1;
          EXPECT_EQ(plain_looks[r][c], unmarked) << "row " << r + 1 << " column " << c + 1;
        } else {
          EXPECT_EQ(marked_looks[r][c], plain_looks[r][c]) << "row " << r + 1 << " column " << c + 1;
        }
      }
    }
    if (::testing::Test::HasFailure()) ADD_FAILURE() << describe(plain) << "\n" << describe(marked);
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
  }
}

}  // namespace
