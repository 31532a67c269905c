// The real program under the terminals its terminfo entry may describe:
// with and without back-colour erase, without line insertion and deletion,
// without an entry at all, without cursor addressing, and inside GNU screen
// (whose windows erase in their own background, "defbce off"). Through
// every view, after every key, every cell of the frame must be black where
// the terminal would otherwise show its own (on a light theme, white)
// background; and on leaving, rows 24 and 25 take the terminal's own
// colours while the rows above keep the last frame's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/browse_ledger.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

const std::string ALL_BLACK_ROW(80, 'k');

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string directories = path;
  for (std::size_t from = 0; from <= directories.size();) {
    std::size_t end = directories.find(':', from);
    if (end == std::string::npos) end = directories.size();
    const std::string candidate = directories.substr(from, end - from) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    from = end + 1;
  }
  return false;
}

// "" when every cell of the rows `first`..`last` (1-based) has a black
// background, else the rows that do not.
std::string rows_not_black(const std::string& backgrounds, int first, int last) {
  const std::vector<std::string> rows = screen_rows(backgrounds);
  std::string faults;
  for (int r = first; r <= last; ++r) {
    if (rows[static_cast<std::size_t>(r - 1)] != ALL_BLACK_ROW) {
      faults += "row " + std::to_string(r) + ": \"" + rows[static_cast<std::size_t>(r - 1)] + "\"\n";
    }
  }
  return faults;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class TerminalKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    ledger_ = browse_ledger();
    write_browse_ledger(data_, ledger_);
  }

  ViewerPaneOptions options(const std::string& term) const {
    ViewerPaneOptions o;
    o.data_dir = data_.path();
    o.arguments = {ledger_.start_month};
    o.term = term;
    return o;
  }

  // Plays the steps one by one, each checked against the oracle's screen,
  // and after each the backgrounds of the whole frame. "" when all is well.
  static std::string play_all_black(ViewerPane& pane, const std::vector<KeyStep>& steps, const OracleRun& run) {
    if (!pane.tmux().wait_for_screen(run.screens[0], 30s))
      return "first screen:\n" + describe(pane.tmux().last_screen());
    std::string backgrounds;
    const auto black = [&] {
      backgrounds = pane.tmux().capture_backgrounds();
      return rows_not_black(backgrounds, 1, 25).empty();
    };
    if (!wait_until(black, 10s)) return "first screen:\n" + rows_not_black(backgrounds, 1, 25);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::string played =
          play_steps(pane, std::vector<KeyStep>(steps.begin(), steps.begin() + static_cast<long>(i) + 1), run, i);
      if (!played.empty()) return played;
      // The screen is the oracle's: the frame is drawn whole.
      if (!black())
        return "after step " + std::to_string(i) + " (" + steps[i].tmux + "):\n" + rows_not_black(backgrounds, 1, 25);
    }
    return "";
  }

  TempDir data_;
  BrowseLedger ledger_;
};

// --- straight in tmux, under the TERM of one terminal or another ---------------

struct Kind {
  const char* term;
  bool back_colour_erase;  // the entry says so: erased cells may be trusted
  bool block_moves;        // scroll regions and line insertion and deletion
  const char* message;     // the line on standard error, "" for none
};

std::ostream& operator<<(std::ostream& out, const Kind& kind) { return out << kind.term; }

class EveryView : public TerminalKinds, public ::testing::WithParamInterface<Kind> {};

// tmux erases in the current colours whatever TERM says, so every screen is
// the oracle's under each; what differs is what the program sends. Without
// back-colour erase it writes every black cell, so tmux holds each cell of
// each frame with a black background (with it, erased cells leave tmux's
// capture and cannot be checked). Without line insertion and deletion no
// block of rows is moved.
TEST_P(EveryView, ShowsEveryScreenWithWhatTheEntrySays) {
  const Kind kind = GetParam();
  const std::vector<KeyStep> steps = every_view_steps();
  const OracleRun run = run_oracle(data_.path(), {ledger_.start_month}, host_keys_of(steps));
  ViewerPane pane(options(kind.term));
  ASSERT_TRUE(pane.ok()) << pane.error();
  if (kind.back_colour_erase) {
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
    EXPECT_EQ(play_steps(pane, steps, run), "");
  } else {
    EXPECT_EQ(play_all_black(pane, steps, run), "");
  }
  ASSERT_TRUE(pane.tmux().send_keys({"Escape"}));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
  EXPECT_EQ(pane.standard_error(), kind.message);
  const std::string output = pane.terminal_output();
  if (kind.block_moves) {
    EXPECT_GT(count_of(output, "\x1b[r"), 0u) << "the steps moved no block of rows";
  } else {
    EXPECT_EQ(count_of(output, "\x1b[r") + count_of(output, "\x1b[L") + count_of(output, "\x1b[M"), 0u);
  }
  // Rows are erased to their end only where that leaves them black.
  if (kind.back_colour_erase) {
    EXPECT_GT(count_of(output, "\x1b[K"), 0u);
  } else {
    EXPECT_EQ(count_of(output, "\x1b[K"), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminfo, EveryView,
    ::testing::Values(
        Kind{"xterm-256color", true, true, ""}, Kind{TMUX_TERM, false, true, ""}, Kind{"vt100", false, false, ""},
        Kind{"ledgrix-no-such-terminal", false, true,
             "ledgrix-summary: no terminfo entry for TERM=ledgrix-no-such-terminal; using xterm's sequences\n"}),
    [](const ::testing::TestParamInfo<Kind>& param) {
      std::string name;
      for (const char* p = param.param.term; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// A terminal that cannot place the cursor cannot show the grid: the program
// says so in one line before full-screen mode and ends with status 1,
// having sent the terminal nothing but its start-up text.
TEST_F(TerminalKinds, TerminalWithoutCursorAddressingIsRefused) {
  ViewerPane pane(options("dumb"));
  ASSERT_TRUE(pane.ok()) << pane.error();
  EXPECT_EQ(pane.exit_status(), 1);
  EXPECT_EQ(pane.standard_error(),
            "ledgrix-summary: TERM=dumb cannot place the cursor; the viewer needs a terminal that can\n");
  EXPECT_EQ(pane.terminal_output().find('\x1b'), std::string::npos) << pane.terminal_output();
  EXPECT_EQ(terminal_given_back(pane), "");
}

// Leaving, by ESC or by Ctrl+C: the colours are reset before rows 24 and 25
// are erased, so they take the terminal's own colours (the shell's prompt
// comes there) while rows 1..23 keep the last frame's black; modifyOtherKeys
// goes back to the terminal's own setting ("CSI > 4 m"), not to 0.
TEST_F(TerminalKinds, LeavingGivesRows24And25TheTerminalsOwnColours) {
  const std::string leave = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[<u\x1b[>4m";
  const struct {
    const char* key;
    int status;
    std::string tail;  // the last bytes the program sends
  } ways[] = {
      {"Escape", 0, "\x1b[0m\x1b[24;1H\x1b[0J\x1b[24;1H" + leave},
      {"C-c", 130, "\x1b[?2026l\x1b[0m\x1b[24;1H\x1b[0J" + leave},
  };
  const OracleRun run = run_oracle(data_.path(), {ledger_.start_month}, {});
  for (const auto& way : ways) {
    SCOPED_TRACE(way.key);
    ViewerPane pane(options(TMUX_TERM));
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().send_keys({way.key}));
    EXPECT_EQ(pane.exit_status(), way.status);
    EXPECT_EQ(terminal_given_back(pane), "");
    const std::string output = pane.terminal_output();
    ASSERT_GE(output.size(), way.tail.size());
    EXPECT_EQ(::testing::PrintToString(output.substr(output.size() - way.tail.size())),
              ::testing::PrintToString(way.tail));
    const std::string backgrounds = pane.tmux().capture_backgrounds();
    EXPECT_EQ(rows_not_black(backgrounds, 1, 23), "");
    const std::vector<std::string> rows = screen_rows(backgrounds);
    EXPECT_EQ(rows[23], std::string(80, ' '));
    EXPECT_EQ(rows[24], std::string(80, ' '));
  }
}

// --- inside GNU screen -----------------------------------------------------------

// GNU screen in the tmux pane, with its default "defbce off": its windows
// fill erased and inserted cells with their own background and say so
// (TERM=screen has no "bce"). The outer TERM lacks back-colour erase too,
// so screen writes every black cell out to tmux, and tmux's capture shows
// screen's window as it is. screen does not pass the keyboard protocol
// requests on, so Enter comes plain with Shift or Ctrl: Ctrl+J and
// Alt+Enter stand in, as the README says for such terminals.
TEST_F(TerminalKinds, UnderGnuScreenEveryCellOfEveryViewIsBlack) {
  if (!on_path("screen")) SKIP_FOR_MISSING_TOOL("screen", "needs GNU screen (tools/install-deps installs it)");
  std::vector<KeyStep> steps = every_view_steps();
  for (KeyStep& step : steps) {
    if (step.tmux == "C-Enter") step.tmux = "C-j";
    else if (step.tmux == "S-Enter") step.tmux = "M-Enter";
  }
  const OracleRun run = run_oracle(data_.path(), {ledger_.start_month}, host_keys_of(steps));
  TempDir screen_dir;
  // Only this file's settings: no user's or system's screenrc.
  screen_dir.write("screenrc", "startup_message off\ndefbce off\nterm screen\nhardstatus off\nvbell off\n");
  ViewerPaneOptions o = options(TMUX_TERM);
  // screen's socket must fit a socket address (about 100 bytes), whatever
  // the length of the checkout's path: a directory of its own under /tmp.
  char sockets[] = "/tmp/ledgrix-screen-XXXXXX";
  ASSERT_NE(mkdtemp(sockets), nullptr);
  const std::unique_ptr<char, void (*)(char*)> remove_sockets(
      sockets, [](char* directory) { std::filesystem::remove_all(directory); });
  o.prelude = "SCREENDIR=" + shell_quoted(sockets) + "; export SCREENDIR\nSYSSCREENRC=/dev/null; export SYSSCREENRC";
  o.launcher = {"screen", "-U", "-c", screen_dir.file("screenrc")};
  ViewerPane pane(o);
  ASSERT_TRUE(pane.ok()) << pane.error();
  EXPECT_EQ(play_all_black(pane, steps, run), "");
  ASSERT_TRUE(pane.tmux().send_keys({"Escape"}));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(pane.standard_error(), "");
}

}  // namespace
