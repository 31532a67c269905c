// The help window in the real program on a real terminal (tmux): in every
// view F1 and "?" open it over the view, any key closes it and the view is
// back as it was, cell for cell, the closing key having done nothing else;
// opening and closing repaint only the window's cells. F1 in the other
// forms terminals send works too, and Ctrl+C and Ctrl+Z act while the
// window shows, as everywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/browse_ledger.h"
#include "tests/support/environment.h"
#include "tests/support/terminal_bytes.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

const char* const MANUAL = "man ledgrix-summary";

class HelpWindowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    ledger_ = browse_ledger();
    write_browse_ledger(data_, ledger_);
  }

  ViewerPaneOptions options() const {
    ViewerPaneOptions o;
    o.data_dir = data_.path();
    o.arguments = {ledger_.start_month};
    return o;
  }

  OracleRun oracle(const std::vector<KeyStep>& steps) const {
    return run_oracle(data_.path(), {ledger_.start_month}, host_keys_of(steps));
  }

  TempDir data_;
  BrowseLedger ledger_;
};

struct ViewCase {
  const char* name;
  std::vector<KeyStep> into;  // from the summary into the view
  KeyStep help;
  KeyStep closing;  // a key that acts in the view when no window shows
  const char* title;
};

std::vector<ViewCase> view_cases() {
  return {
      {"summary", {{"Down", "DOWN"}}, {"F1", "F1"}, {"Down", "DOWN"}, " ヘルプ: 集計"},
      {"summary, closed by Escape",
       {{"Down", "DOWN"}, {"Right", "RIGHT"}},
       {"?", "?"},
       {"Escape", "ESC"},
       " ヘルプ: 集計"},
      {"detail viewer", {{"Down", "DOWN"}, {"Enter", "RETURN"}}, {"F1", "F1"}, {"Down", "DOWN"}, " ヘルプ: ビュワー"},
      {"detail viewer, closed by Enter",
       {{"Down", "DOWN"}, {"Enter", "RETURN"}, {"Down", "DOWN"}},
       {"?", "?"},
       {"Enter", "RETURN"},
       " ヘルプ: ビュワー"},
      {"category pop-up with marks",
       {{"C-S-DC", "C-S-DEL"}},
       {"F1", "F1"},
       {"Right", "RIGHT"},
       " ヘルプ: 全費目の月別表"},
      {"category pop-up, closed by Delete", {{"DC", "DEL"}}, {"?", "?"}, {"DC", "DEL"}, " ヘルプ: 全費目の月別表"},
      {"savings list", {{"Tab", "TAB"}}, {"F1", "F1"}, {"Tab", "TAB"}, " ヘルプ: 預貯金"},
  };
}

TEST_F(HelpWindowEndToEnd, InEveryViewTheWindowOpensAndTheViewComesBackCellForCell) {
  for (const ViewCase& view : view_cases()) {
    SCOPED_TRACE(view.name);
    // Into the view, the window, the key that closes it, and the same key
    // once more, which then acts as it would have without the window.
    std::vector<KeyStep> steps = view.into;
    steps.push_back(view.help);
    steps.push_back(view.closing);
    steps.push_back(view.closing);
    const OracleRun run = oracle(steps);
    ViewerPane pane(options());
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
    const std::vector<KeyStep> into(steps.begin(), steps.begin() + static_cast<long>(view.into.size()));
    ASSERT_EQ(play_steps(pane, into, run), "");
    const Screen before = pane.tmux().capture();
    const std::size_t output_before = pane.terminal_output().size();

    // The window over the view: its title, the manual, the view's rows
    // around it, and the screen the in-process run shows.
    ASSERT_TRUE(pane.tmux().send_keys({view.help.tmux}));
    ASSERT_TRUE(pane.tmux().wait_for_text(view.title)) << describe(pane.tmux().last_screen());
    const Screen help = pane.tmux().capture();
    EXPECT_EQ(describe(help), describe(run.screens[into.size() + 1]));
    EXPECT_NE(help.text.find(MANUAL), std::string::npos) << help.text;
    EXPECT_NE(help.text.find("何かキーを押すと戻ります"), std::string::npos) << help.text;
    // Rows the window leaves alone stay; the window covers columns 3..78.
    const std::vector<std::string> before_looks = screen_rows(before.looks);
    const std::vector<std::string> help_looks = screen_rows(help.looks);
    int window_rows = 0;
    for (std::size_t r = 0; r < help_looks.size(); ++r) {
      if (help_looks[r] != before_looks[r]) {
        ++window_rows;
        EXPECT_EQ(help_looks[r].substr(78), before_looks[r].substr(78)) << "row " << r + 1;
      }
    }
    EXPECT_GE(window_rows, 6);

    // Any key closes it: the view as it was, cell for cell, that key having
    // done nothing else.
    ASSERT_TRUE(pane.tmux().send_keys({view.closing.tmux}));
    ASSERT_TRUE(pane.wait_input_read());
    ASSERT_TRUE(pane.tmux().wait_for_screen(before)) << "after closing the terminal shows\n"
                                                     << describe(pane.tmux().last_screen()) << "\nbefore\n"
                                                     << describe(before);
    // Opening and closing sent the window's cells, never a whole new frame.
    const std::string sent = pane.terminal_output().substr(output_before);
    EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos) << "a full repaint";
    EXPECT_EQ(terminal_bytes::first_foreign_byte(sent, terminal_bytes::LineControls::FORBIDDEN), "");

    // The same key again acts in the view (Escape in the summary quits).
    ASSERT_EQ(play_steps(pane, steps, run, steps.size() - 1), "");
    if (run.ended) {
      EXPECT_EQ(pane.exit_status(), run.exit_status);
    } else {
      pane.tmux().send_keys({"C-c"});
      EXPECT_EQ(pane.exit_status(), 130);
    }
    EXPECT_EQ(terminal_given_back(pane), "");
  }
}

// F1 as xterm sends it with a modifier, as VT220 and rxvt send it, as kitty
// sends it and as the Linux console sends it: each opens the window, and
// each closes it again as any key does.
TEST_F(HelpWindowEndToEnd, EveryFormOfF1OpensTheWindow) {
  const OracleRun run = oracle({});
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
  for (const char* f1 : {"\x1b[1;5P", "\x1b[11~", "\x1b[P", "\x1b[[A", "\x1bOP"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(f1)));
    ASSERT_TRUE(pane.tmux().send_bytes(f1));
    ASSERT_TRUE(pane.tmux().wait_for_text(MANUAL)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_bytes(f1));
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0])) << describe(pane.tmux().last_screen());
  }
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
}

// While the window shows, Ctrl+C ends the program and Ctrl+Z suspends it;
// resumed, the window is still there and a key gives the view back.
TEST_F(HelpWindowEndToEnd, CtrlCAndCtrlZActWhileTheWindowShows) {
  const std::vector<KeyStep> into = {{"Down", "DOWN"}, {"Enter", "RETURN"}};
  const OracleRun run = oracle(into);
  {
    ViewerPaneOptions o = options();
    o.job_control = true;
    ViewerPane pane(o);
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
    ASSERT_EQ(play_steps(pane, into, run), "");
    const Screen viewer = pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().send_keys({"F1"}));
    ASSERT_TRUE(pane.tmux().wait_for_text(MANUAL)) << describe(pane.tmux().last_screen());
    const Screen help = pane.tmux().capture();
    ASSERT_TRUE(pane.tmux().send_keys({"C-z"}));
    EXPECT_EQ(pane.wait_suspended(), pane.stty_before()) << "the terminal is not given back while suspended";
    pane.resume();
    ASSERT_TRUE(pane.tmux().wait_for_screen(help)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_keys({"Up"}));
    ASSERT_TRUE(pane.tmux().wait_for_screen(viewer)) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
  }
  {
    ViewerPane pane(options());
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_keys({"?"}));
    ASSERT_TRUE(pane.tmux().wait_for_text(MANUAL)) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
    EXPECT_EQ(terminal_given_back(pane), "");
  }
}

}  // namespace
