// The three sub-views in the real program on a real terminal (tmux): each
// opens from the summary with its key and gives the summary back with its
// closing key. The ledger is written by the test around today's month, since
// the program takes its newest month and the savings list its starting point
// from the system clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "ledger/month_file.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_pane.h"

namespace {

const char* const SUMMARY_TITLE = "こもれびやの家計簿.集計";

class SubviewsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_UTF8_LOCALE(locale_);
    const LocalMonth now = local_month_now();
    year_ = now.year_since_1900;
    month_ = now.month;

    ledger_.write(
        "LEDGRIX.DAT",
        category_file(
            {{"+収入", "給与,賞与"}, {"-食費", "外食,食材"}, {"-住居費", "家賃"}, {"-預金", "定期預金,積立"}}));
    ledger_.write("HIMOKSUM.PRF", "0,0,0,1,\r\n");
    ledger_.write(month_file_name(year_, month_), ledger_record(month_, 25, 1, 1, 312000, sjis("給与振込")) +
                                                      ledger_record(month_, 3, 2, 1, -1200, sjis("ランチ")) +
                                                      ledger_record(month_, 10, 1, 2, 100000, sjis("賞与")) +
                                                      ledger_record(month_, 26, 4, 1, -30000, sjis("定期へ")));
  }

  // The summary on the accounting year that starts with this month.
  ViewerPaneOptions options() const {
    ViewerPaneOptions o;
    o.data_dir = ledger_.path();
    o.arguments = {std::to_string(month_)};
    return o;
  }

  std::string locale_;
  int year_ = 0;
  int month_ = 0;
  TempDir ledger_;
};

TEST_F(SubviewsEndToEnd, EachSubViewOpensAndGivesTheSummaryBack) {
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  ASSERT_TRUE(tmux.wait_for_text(SUMMARY_TITLE)) << tmux.last_screen().text;

  // The highlight to the row of category 1, in this month's column; every
  // sub-view gives back the summary just as it is now.
  ASSERT_TRUE(tmux.send_keys({"Down"}));
  TmuxSession::Screen summary;
  ASSERT_TRUE(wait_until(
      [&] {
        summary = tmux.capture();
        return screen_rows(summary.looks)[7].substr(16, 12) == std::string(12, 'R');
      },
      std::chrono::seconds(10)))
      << summary.looks;

  ASSERT_TRUE(tmux.send_keys({"Enter"}));
  ASSERT_TRUE(tmux.wait_for_text("復帰_<cr>:")) << tmux.last_screen().text;
  std::vector<std::string> rows = screen_rows(tmux.screen());
  char month_row[64];
  std::snprintf(month_row, sizeof month_row, "   %4d年 %2d月度", 1900 + year_, month_);
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/", year_ % 100, month_);
  EXPECT_EQ(rows[0], "                       こもれびやの家計簿 ビュワー    by kumo.");
  EXPECT_EQ(rows[1], month_row);
  EXPECT_EQ(rows[2], std::string(44, ' ') + "合計:     412,000 :(  2 data(s).)");
  EXPECT_EQ(rows[3], "No. 年/月/日  費  目    摘  要       備          考       金   額     累   計");
  EXPECT_EQ(rows[5], "  1 " + std::string(date) + "25 " + padded("収入", 9) + padded("給与", 11) +
                         padded("給与振込", 22) + "     312,000     312,000");
  EXPECT_EQ(rows[6], "  2 " + std::string(date) + "10 " + padded("収入", 9) + padded("賞与", 11) + padded("賞与", 22) +
                         "     100,000     412,000");
  EXPECT_EQ(rows[7], "");
  EXPECT_EQ(rows[24], "復帰_<cr>:");

  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;

  // DEL: the categories over the summary, its title row gone.
  ASSERT_TRUE(tmux.send_keys({"DC"}));
  ASSERT_TRUE(tmux.wait_for_text("復帰_<del>:")) << tmux.last_screen().text;
  rows = screen_rows(tmux.screen());
  EXPECT_EQ(rows[0].rfind("code   項  目", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("**** [選択収支]", 0), 0u) << rows[1];
  // This month is the first of the four; the last column is the year total.
  EXPECT_EQ(rows[4], "0100 " + padded("収入", 11) + "    412,000           0           0           0     412,000");
  EXPECT_EQ(rows[5], "0200 " + padded("食費", 11) + "      1,200           0           0           0       1,200");
  EXPECT_EQ(rows[6], "0300 " + padded("住居費", 11) + "          0           0           0           0           0");
  EXPECT_EQ(rows[7], "0400 " + padded("預金", 11) + "     30,000           0           0           0      30,000");
  EXPECT_EQ(rows[8], "");
  EXPECT_EQ(rows[9], "");
  EXPECT_EQ(rows[24], "復帰_<del>:");
  // Codes and names in the normal colour, month cells in cyan.
  const std::vector<std::string> looks = screen_rows(tmux.capture().looks);
  std::string zero_cells;
  for (int i = 0; i < 3; ++i) zero_cells += std::string(11, ' ') + "c";
  EXPECT_EQ(looks[4], "WWWW WWWW" + std::string(11, ' ') + "ccccccc" + zero_cells + std::string(5, ' ') + "WWWWWWW" +
                          std::string(5, ' '));

  ASSERT_TRUE(tmux.send_keys({"DC"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;

  // TAB: the savings list from this month back.
  ASSERT_TRUE(tmux.send_keys({"Tab"}));
  ASSERT_TRUE(tmux.wait_for_text("復帰_<tab>:")) << tmux.last_screen().text;
  rows = screen_rows(tmux.screen());
  EXPECT_EQ(rows[0], "        こもれびやのへそくり");
  EXPECT_EQ(rows[1], " No  1.[収  入]  4.[預  金]  残高:4.- 1.");
  EXPECT_EQ(rows[3], "  1  " + padded("給与", 12) + padded("定期預金", 12) + "   -282,000");
  EXPECT_EQ(rows[4], "  2  " + padded("賞与", 12) + padded("積立", 12) + "   -100,000");
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[24], "復帰_<tab>:");

  ASSERT_TRUE(tmux.send_keys({"Tab"}));
  EXPECT_TRUE(tmux.wait_for_screen(summary)) << tmux.last_screen().text;

  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

}  // namespace
