// The help window: its grid for every view's page (the title bar, one row
// per key, the stand-ins, the manual's row, the closing rule, all inside
// columns 3..78 and the 25 rows), and the view underneath given back cell
// for cell by any key, which does nothing else. In each view of the program
// on the test host, F1 and "?" open it and the closing key is consumed.
#include "views/help_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/browse_ledger.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"
#include "tests/support/viewer_oracle.h"
#include "views/help_pages.h"

namespace {

// A screen no window could be mistaken for: every row full of "#" (which no
// page holds) and its own letter, in its own colour, with double-byte characters standing across
// the window's left and right edges (columns 2..3 and 78..79).
void fill_screen() {
  const int attrs[] = {ATTR_WHITE, ATTR_YELLOW, ATTR_CYAN_REVERSE, ATTR_WHITE_REVERSE, ATTR_GREEN, ATTR_CYAN};
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string text = "x" + sjis("漢") + static_cast<char>('a' + row - 1) + std::string(73, '#') + sjis("字") + "y";
    put_text(row, 1, text.c_str(), attrs[row % 6]);
  }
}

bool same_grid(const TextScreen& a, const TextScreen& b) {
  return std::memcmp(a.code, b.code, sizeof a.code) == 0 && std::memcmp(a.attr, b.attr, sizeof a.attr) == 0;
}

// Columns first..last (from 1) of a row of test_screen_row, by cells.
std::string cells(const std::string& row_utf8, int first, int last) {
  const std::vector<std::string> all = screen_row_cells(row_utf8);
  std::string out;
  for (int c = first; c <= last; ++c) out += all[static_cast<std::size_t>(c - 1)];
  return out;
}

std::string padded_sjis_width(const std::string& utf8, int cells_wide) {
  const int used = static_cast<int>(sjis(utf8).size());
  return utf8 + std::string(static_cast<std::size_t>(cells_wide - used), ' ');
}

struct PageCase {
  const char* name;
  const HelpPage* page;
};

const PageCase PAGES[] = {
    {"summary", &SUMMARY_HELP},
    {"detail viewer", &DETAIL_VIEWER_HELP},
    {"category pop-up", &CATEGORY_POPUP_HELP},
    {"savings list", &SAVINGS_LIST_HELP},
};

class HelpWindowOverAView : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }
};

// The summary's window, row by row as the user reads it.
TEST_F(HelpWindowOverAView, SummaryPageShowsEveryKeyTheStandInsAndTheManual) {
  fill_screen();
  draw_help_window(SUMMARY_HELP);
  const int top = help_window_top(SUMMARY_HELP);
  const int rows = help_window_rows(SUMMARY_HELP);
  EXPECT_EQ(rows, 24);  // 16 keys, the heading and 4 stand-ins, the manual, bar and rule
  EXPECT_EQ(top, 1);
  auto line = [](const std::string& keys, const std::string& meaning) {
    return "| " + padded_sjis_width(keys, 19) + " " + padded_sjis_width(meaning, 52) + " |";
  };
  const std::vector<std::string> want = {
      padded_sjis_width(" ヘルプ: 集計", 76),
      line("カーソルキー", "ハイライトを動かす（窓の端では窓が動く）"),
      line("Shift+カーソルキー", "窓を1ページ動かす（17行、4か月）"),
      line("Ctrl+カーソルキー", "窓を最初か最後の行・月へ"),
      line("Space", "年間合計と月平均を切り替える"),
      line("PageDown / PageUp", "次の年度 / 前の年度"),
      line("Enter", "その行のその月の明細（ビュワー）"),
      line("Shift+Enter", "その費目全体のその月の明細"),
      line("Ctrl+Enter", "その月のすべての明細"),
      line("Delete", "全費目の月別表"),
      line("Shift+Ctrl+Delete", "全費目の月別表、支出の多かった月に印"),
      line("Tab", "預貯金の一覧"),
      line("F2", "前年度との比較"),
      line("/", "十年分の明細を検索"),
      line("F1, ?", "このヘルプ"),
      line("Esc", "終了"),
      line("Ctrl+C / Ctrl+Z", "終了 / 一時停止（どの画面でも）"),
      "| " + padded_sjis_width("端末が送れないキーの代わり:", 72) + " |",
      line("Home / End", "Ctrl+Up / Ctrl+Down の代わり"),
      line("Alt+Enter", "Shift+Enter の代わり（xterm では Shift+Enter を）"),
      line("Ctrl+J", "Ctrl+Enter の代わり"),
      line("Alt+Delete", "Shift+Ctrl+Delete の代わり"),
      "| " + padded_sjis_width("説明: man ledgrix-summary と README.md（ソースの最上位）", 72) + " |",
      "+" + std::string(24, '-') + " 何かキーを押すと戻ります " + std::string(24, '-') + "+",
  };
  ASSERT_EQ(static_cast<int>(want.size()), rows);
  for (int i = 0; i < rows; ++i) {
    const int row = top + i;
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(cells(test_screen_row(row), 3, 78), want[static_cast<std::size_t>(i)]);
    const std::string attrs = test_screen_attrs(row).substr(2, 76);
    if (i == 0) {
      EXPECT_EQ(attrs, std::string(76, 'C'));
    } else {
      EXPECT_EQ(attrs.find_first_not_of("W "), std::string::npos) << attrs;
    }
  }
}

// Every page: inside columns 3..78 and rows 1..25, every row of the window
// written whole, the rest of the screen untouched; then any key closes it
// and the grid is the one before, byte for byte, cut characters at the
// window's edges included.
TEST_F(HelpWindowOverAView, EveryPageFitsAndAnyKeyGivesTheScreenBack) {
  for (const PageCase& c : PAGES) {
    SCOPED_TRACE(c.name);
    test_host_reset();
    fill_screen();
    const TextScreen before = text_screen();
    const HelpPage& page = *c.page;
    const int top = help_window_top(page);
    const int bottom = top + help_window_rows(page) - 1;
    ASSERT_GE(top, 1);
    ASSERT_LE(bottom, SCREEN_ROWS);
    EXPECT_LE(top - 1 - (SCREEN_ROWS - bottom), 0) << "not centred";
    EXPECT_GE(top - 1 - (SCREEN_ROWS - bottom), -1) << "not centred";
    int waits = 0;
    test_on_key_wait([&] {
      ++waits;
      for (int row = 1; row <= SCREEN_ROWS; ++row) {
        const std::string text = test_screen_row(row);
        if (row < top || row > bottom) {
          for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            EXPECT_EQ(text_screen().code[row - 1][column - 1], before.code[row - 1][column - 1])
                << row << "," << column;
            EXPECT_EQ(text_screen().attr[row - 1][column - 1], before.attr[row - 1][column - 1])
                << row << "," << column;
          }
          continue;
        }
        // The window's own cells: nothing of the letters underneath, and
        // its frame in columns 3 and 78.
        const std::string inside = cells(text, 3, 78);
        EXPECT_EQ(inside.find('#'), std::string::npos) << inside;
        if (row > top) {
          EXPECT_TRUE((inside.front() == '|' && inside.back() == '|') ||
                      (inside.front() == '+' && inside.back() == '+'))
              << inside;
        }
        // Outside the window the row keeps its first and last column; the
        // characters cut by its edges show as blanks.
        EXPECT_EQ(cells(text, 1, 2), "x ");
        EXPECT_EQ(cells(text, 79, 80), " y");
      }
      // The page's lines, each at its columns.
      int row = top + 1;
      for (const HelpLine& line : page.keys) {
        const std::string text = cells(test_screen_row(row++), HELP_KEYS_COLUMN, 76);
        EXPECT_EQ(sjis(text.substr(0, text.find_last_not_of(' ') + 1)).find(line.meaning),
                  HELP_MEANING_COLUMN - HELP_KEYS_COLUMN)
            << text;
        EXPECT_EQ(sjis(text).rfind(line.keys, 0), 0u) << text;
      }
      EXPECT_NE(test_screen_text().find("man ledgrix-summary"), std::string::npos);
    });
    test_push_keys("DOWN");
    show_help_window(page);
    test_on_key_wait({});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(test_pending_keys(), 0u) << "the closing key was not taken";
    EXPECT_TRUE(same_grid(text_screen(), before)) << test_screen_text();
  }
}

// The program on the test host, in each view: F1 (or "?") shows the view's
// page over it, and a key that would act in the view closes the window and
// does nothing else: the screen is the one before the help key, and the
// next key acts as it would have.
TEST(HelpInEveryView, HelpKeyOpensTheWindowAndTheClosingKeyDoesNothingElse) {
  TempDir data;
  const BrowseLedger ledger = browse_ledger();
  write_browse_ledger(data, ledger);
  const struct {
    const char* name;
    std::vector<std::string> into;  // keys into the view
    const char* help_key;
    const char* closing;  // a key that acts in the view
    const char* title;    // the page's title bar
  } views[] = {
      {"summary", {"DOWN"}, "F1", "DOWN", " ヘルプ: 集計"},
      {"summary, ESC closes the window", {"DOWN"}, "?", "ESC", " ヘルプ: 集計"},
      {"detail viewer", {"DOWN", "RETURN"}, "F1", "DOWN", " ヘルプ: ビュワー"},
      {"detail viewer, RETURN closes the window", {"DOWN", "RETURN"}, "?", "RETURN", " ヘルプ: ビュワー"},
      {"category pop-up", {"C-S-DEL"}, "F1", "RIGHT", " ヘルプ: 全費目の月別表"},
      {"category pop-up, DEL closes the window", {"DEL"}, "?", "DEL", " ヘルプ: 全費目の月別表"},
      {"savings list", {"TAB"}, "F1", "TAB", " ヘルプ: 預貯金"},
      {"savings list by ?", {"TAB"}, "?", "SPACE", " ヘルプ: 預貯金"},
  };
  for (const auto& view : views) {
    SCOPED_TRACE(view.name);
    std::vector<std::string> keys = view.into;
    keys.push_back(view.help_key);
    keys.push_back(view.closing);
    // The same key again acts in the view, as it would have the first time.
    keys.push_back(view.closing);
    const std::vector<std::string> plain_keys = [&] {
      std::vector<std::string> k = view.into;
      k.push_back(view.closing);
      return k;
    }();
    const OracleRun with_help = run_oracle(data.path(), {ledger.start_month}, keys);
    const OracleRun without = run_oracle(data.path(), {ledger.start_month}, plain_keys);
    const std::size_t n = view.into.size();
    ASSERT_GE(with_help.screens.size(), n + 4) << "the program ended early";
    ASSERT_GE(without.screens.size(), n + 2);
    const Screen& in_view = with_help.screens[n];
    const Screen& help = with_help.screens[n + 1];
    EXPECT_NE(help.text.find(view.title), std::string::npos) << help.text;
    EXPECT_NE(help.text.find("man ledgrix-summary"), std::string::npos) << help.text;
    EXPECT_EQ(describe(with_help.screens[n + 2]), describe(in_view)) << "the closing key did more than close";
    EXPECT_EQ(describe(with_help.screens[n + 3]), describe(without.screens[n + 1]))
        << "the key after the window does not act as it would have";
  }
}

}  // namespace
