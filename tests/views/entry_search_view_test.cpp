// The search's prompt and results on the test host: the prompt holds at
// most 22 bytes, whole characters only, Backspace takes a whole character,
// a character Shift-JIS lacks is refused; the results list and their
// header as whole rows; Enter opens the detail viewer and gives the list
// back; no match leaves the rest of the screen alone; Ctrl+C stops the
// scan.
#include "views/entry_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/test/test_host.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "tests/support/fixtures.h"
#include "tests/support/screen_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

class EntrySearchView : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    info[0].count = 2;
    info[1].count = 1;
    info[2].count = 1;
    info[2].sign = 1;
    set_name(1, 0, "収入");
    set_name(1, 1, "給与");
    set_name(2, 0, "食費");
    set_name(2, 1, "外食");
    dir.write("LEDGRIX.058", ledger_record(5, 2, 2, 1, -1200, sjis("ランチ")) +
                                 ledger_record(5, 20, 2, 1, -800, sjis("ﾗﾝﾁ")) +
                                 ledger_record(5, 25, 1, 1, 300000, sjis("給与振込")));
    dir.write("LEDGRIX.068", ledger_record(6, 1, 2, 1, -950, sjis("ﾗﾝﾁ会")));
  }
  // A fresh screen and keyboard; today June 1998.
  static void reset() {
    test_host_reset();
    test_set_today(98, 6);
  }
  void set_name(int j, int s, const char* utf8) {
    const std::string cp932 = sjis(utf8);
    std::memcpy(names[j][s].data(), cp932.c_str(), cp932.size() + 1);
  }
  SearchOutcome search() { return run_entry_search(prefix.c_str(), info, names); }

  TempDir dir;
  std::string prefix = dir.path() + "/LEDGRIX.";
  CategoryInfo info{};
  CategoryNames names{};
};

TEST_F(EntrySearchView, ThePromptHoldsWholeCharactersUpToTwentyTwoBytes) {
  // Fifteen double-byte characters: eleven fit, and then not even a
  // one-byte one; Backspace takes one back, "ab" fills the 22 bytes again,
  // three Backspaces take b, a and こ.
  test_push_text(sjis("あいうえおかきくけこさしすせそ").c_str());
  test_push_text("z");
  test_push_keys("BS");
  test_push_text("ab");
  test_push_refused_character();
  test_push_keys("BS BS BS SPACE");
  test_push_text(sjis("ｱ").c_str());
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_EQ(trimmed(25), "検索: あいうえおかきくけ ｱ");
  // The place of the next character is a reversed cell after the text.
  const std::string looks = test_screen_attrs(25);
  EXPECT_EQ(looks.find('R'), 6u + 20u);
  EXPECT_EQ(looks.rfind('R'), 6u + 20u);
}

TEST_F(EntrySearchView, QuestionMarkIsACharacterAtThePromptAndF1TheHelp) {
  test_push_text("a");
  test_push_keys("? F1");
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_NE(test_screen_text().find("ヘルプ: 検索"), std::string::npos) << test_screen_text();
  reset();
  test_push_text("a");
  test_push_keys("? F1 DOWN");
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_EQ(trimmed(25), "検索: a?");
}

TEST_F(EntrySearchView, EscapeAtThePromptCancelsAndAnEmptyTextSearchesNothing) {
  test_push_text("abc");
  test_push_keys("ESC");
  EXPECT_EQ(search(), SearchOutcome::CANCELLED);
  test_push_keys("BS RETURN");
  EXPECT_EQ(search(), SearchOutcome::CANCELLED);
}

TEST_F(EntrySearchView, ResultsNewestFirstAndEnterOpensTheMonth) {
  put_text(1, 1, "summary", ATTR_WHITE);
  test_push_text(sjis("ﾗﾝﾁ").c_str());
  test_push_keys("RETURN");
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_EQ(screen_of({
                "                       こもれびやの家計簿 検索",
                "   検索: 「ﾗﾝﾁ」",
                "                                            合計:      -2,950 :(     3 data(s).)",
                "No. 年/月/日  費  目    摘  要       備          考       金   額",
                "--- -- -- -- -------- ---------- ---------------------- -----------",
                // The note in columns 34..55, the amount ending on column 67.
                "  1 98/06/01 食費     外食       ﾗﾝﾁ会                         -950",
                "  2 98/05/20 食費     外食       ﾗﾝﾁ                           -800",
                "  3 98/05/02 食費     外食       ランチ                      -1,200",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "復帰_<esc>: ﾋﾞｭﾜｰ_<cr>:",
            }),
            test_screen_text());
  EXPECT_EQ(test_screen_attrs(6).substr(0, 67), std::string(67, 'R'));
  // DOWN DOWN, Enter: May's 0201 in the detail viewer, its total as spending.
  reset();
  test_push_text(sjis("ﾗﾝﾁ").c_str());
  test_push_keys("RETURN DOWN DOWN DOWN RETURN");
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_NE(test_screen_text().find("1998年  5月度"), std::string::npos) << test_screen_text();
  EXPECT_NE(test_screen_text().find("合計:       2,000 :(  2 data(s).)"), std::string::npos) << test_screen_text();
  // Leaving it gives the results back, the highlight on the third.
  reset();
  test_push_text(sjis("ﾗﾝﾁ").c_str());
  test_push_keys("RETURN DOWN DOWN RETURN ESC");
  EXPECT_THROW(search(), KeyScriptExhausted);
  EXPECT_EQ(test_screen_attrs(8).substr(0, 67), std::string(67, 'R'));
  EXPECT_EQ(trimmed(3), "                                            合計:      -2,950 :(     3 data(s).)");
  test_push_keys("ESC");
}

TEST_F(EntrySearchView, NoMatchWritesRowTwentyFiveOnly) {
  put_text(1, 1, "summary", ATTR_WHITE);
  test_push_text("qq");
  test_push_keys("RETURN");
  EXPECT_EQ(search(), SearchOutcome::NO_MATCH);
  EXPECT_EQ(trimmed(1), "summary");
  EXPECT_EQ(trimmed(25), "「qq」に合う記入はありません");
}

TEST_F(EntrySearchView, CtrlCDuringTheScanEndsTheProgram) {
  console_printf("\x1b[>5h\x1b[>1h");  // full-screen mode, where every read looks at the keyboard
  ASSERT_TRUE(test_in_fullscreen());
  test_push_text("a");
  test_push_keys("RETURN");
  test_interrupt_read_after_keys(2);  // typed once Enter was taken
  const long polls = test_poll_count();
  try {
    search();
    FAIL() << "the scan was not stopped";
  } catch (const HostExit& exit) {
    EXPECT_EQ(exit.status, 130);
  }
  EXPECT_GT(test_poll_count(), polls);
}

}  // namespace
