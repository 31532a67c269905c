// The real program in a real terminal: ledgrix-summary runs in tmux (80 x 25,
// extended keys on) on a demo ledger, and what the terminal shows is
// compared with the grid the same program draws on the test host for the
// same keys. Around each run a shell wrapper in the pane saves "stty -g"
// before and after, so every way out is checked to give the terminal back
// as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using Screen = TmuxSession::Screen;

const char* const NOTICE = "Please make the window at least 80 x 25";

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The first `rows` rows of a screen.
Screen top_rows(const Screen& screen, int rows) {
  std::vector<std::string> text = screen_rows(screen.text);
  std::vector<std::string> looks = screen_rows(screen.looks);
  text.resize(static_cast<std::size_t>(rows));
  looks.resize(static_cast<std::size_t>(rows));
  return Screen{joined_rows(text), joined_rows(looks)};
}

// The test host's grid as the same Screen: a cell that shows a space
// without reverse is a blank, whatever its attribute.
Screen grid_screen() {
  std::string looks;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    CellGlyph cells[SCREEN_COLUMNS];
    view_screen_row(text_screen(), row, cells);
    std::string letters = test_screen_attrs(row);
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      char& letter = letters[static_cast<std::size_t>(c)];
      const bool space = cells[c].kind == GLYPH_BLANK || (cells[c].kind == GLYPH_SINGLE && cells[c].bytes[0] == ' ');
      if (space && letter != 'C' && letter != 'R') letter = ' ';
    }
    looks += (row > 1 ? "\n" : "") + letters;
  }
  return Screen{test_screen_text(), looks};
}

std::string describe(const Screen& screen) { return screen.text + "\n" + screen.looks; }

class TerminalE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_UTF8_LOCALE(locale_);
    const std::string generate = shell_quoted(LEDGRIX_DEMO_GENERATOR) + " " + shell_quoted(data_.path()) + " > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
    ASSERT_TRUE(exists(data_.file("LEDGRIX.DAT"))) << "the demo generator wrote no ledger";
  }

  // The pane's script: the terminal's settings before and after one run of
  // the program (its process id written down for the test), its exit status
  // last, then a quiet wait so the screen stays as the program left it.
  std::string wrapper(const std::string& prelude = "") const {
    const std::string s = state_.path() + "/";
    return prelude + "stty -g > " + shell_quoted(s + "before") + "\n" +
           "LC_ALL=" + locale_ + "; export LC_ALL; unset LEDGRIX\n" +
           "sh -c 'echo $$ > \"$1\"; shift; exec \"$@\"' sh " + shell_quoted(s + "pid") + " " +
           shell_quoted(LEDGRIX_EXECUTABLE) + " 4\n" +
           "status=$?\n" +
           "stty -g > " + shell_quoted(s + "after") + "\n" +
           "echo $status > " + shell_quoted(s + "status.tmp") + " && mv " + shell_quoted(s + "status.tmp") + " " +
           shell_quoted(s + "status") + "\n" +
           "exec sleep 60\n";
  }

  std::string pane_command(const std::string& script) const {
    state_.write("run.sh", script);
    return "sh " + shell_quoted(state_.file("run.sh"));
  }

  // The screen the same program shows on the test host after `keys` (test
  // host names), in the same data directory on the same day.
  Screen expected_screen(const std::string& keys) const {
    test_host_reset();
    const LocalMonth now = local_month_now();
    test_set_today(now.year_since_1900, now.month);
    ScopedVariable no_ledgrix("LEDGRIX", nullptr);
    ScopedCurrentDirectory in_data(data_.path());
    if (!keys.empty()) test_push_keys(keys.c_str());
    try {
      run_viewer({"ledgrix-summary", "4"});
    } catch (const KeyScriptExhausted&) {
      // waiting for the next key: the screen as it stands
    }
    return grid_screen();
  }

  // Waits for the wrapper to record the exit status.
  int exit_status() const {
    if (!wait_until([&] { return exists(state_.file("status")); }, 10s)) return -1;
    return std::atoi(read_text_file(state_.file("status")).c_str());
  }

  void expect_terminal_restored(TmuxSession& tmux) const {
    const std::string before = read_text_file(state_.file("before"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(read_text_file(state_.file("after")), before) << "stty settings differ after the program";
    EXPECT_EQ(tmux.query("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0")
        << "cursor shown, auto-wrap on, never the alternate screen";
  }

  pid_t program_pid() const {
    if (!wait_until([&] { return !read_text_file(state_.file("pid")).empty(); }, 5s)) return 0;
    return static_cast<pid_t>(std::atoi(read_text_file(state_.file("pid")).c_str()));
  }

  // An emergency exit leaves the last frame with rows 24 and 25 erased.
  static Screen without_key_help(const Screen& screen) {
    std::vector<std::string> text = screen_rows(screen.text);
    std::vector<std::string> looks = screen_rows(screen.looks);
    text[23].clear();
    text[24].clear();
    looks[23] = looks[24] = std::string(SCREEN_COLUMNS, ' ');
    return Screen{joined_rows(text), joined_rows(looks)};
  }

  std::string locale_;
  TempDir data_;
  TempDir state_;
};

TEST_F(TerminalE2E, ShowsTheSummaryAndGivesTheTerminalBackAfterEsc) {
  const Screen summary = expected_screen("");
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << "terminal shows:\n"
                                              << describe(tmux.last_screen()) << "\nexpected:\n" << describe(summary);
  EXPECT_EQ(tmux.query("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "0 0 0")
      << "full-screen mode: cursor hidden, auto-wrap off, no alternate screen";

  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
  // Rows 1..23 of the last frame stay, rows 24 and 25 are erased, the
  // cursor stands at row 23, column 1.
  EXPECT_EQ(describe(tmux.capture()), describe(expected_screen("ESC")));
  EXPECT_EQ(tmux.query("#{cursor_y} #{cursor_x}"), "22 0");
}

TEST_F(TerminalE2E, KeysThroughTheTerminalActLikeTheKeysOfTheOriginal) {
  // tmux key name and the test host's name for the same key. Each step
  // changes the screen, so that the next key is only sent once the program
  // has acted on the one before (it drops keys typed ahead).
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"Down", "DOWN"},     {"Down", "DOWN"},         {"C-Right", "C-RIGHT"}, {"S-Left", "S-LEFT"},
      {"Space", "SPACE"},   {"PageUp", "ROLLDOWN"},   {"PageDown", "ROLLUP"}, {"Enter", "RETURN"},
      {"Escape", "ESC"},    {"DC", "DEL"},            {"DC", "DEL"},          {"C-Enter", "C-RETURN"},
      {"Enter", "RETURN"},  {"Tab", "TAB"},           {"Tab", "TAB"},         {"C-Down", "C-DOWN"},
  };
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  std::string script;
  Screen previous = expected_screen(script);
  ASSERT_TRUE(tmux.wait_for_screen(previous)) << describe(tmux.last_screen());
  for (const auto& [tmux_key, host_key] : steps) {
    script += (script.empty() ? "" : " ") + host_key;
    const Screen expected = expected_screen(script);
    ASSERT_FALSE(expected == previous) << "step " << tmux_key << " changes nothing; the test cannot tell it arrived";
    tmux.send_keys({tmux_key});
    ASSERT_TRUE(tmux.wait_for_screen(expected)) << "after " << script << ", terminal shows:\n"
                                                << describe(tmux.last_screen()) << "\nexpected:\n"
                                                << describe(expected);
    previous = expected;
  }
  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
}

TEST_F(TerminalE2E, CtrlCEndsWithStatus130AndGivesTheTerminalBack) {
  const Screen summary = expected_screen("");
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  tmux.send_keys({"C-c"});
  EXPECT_EQ(exit_status(), 130);
  expect_terminal_restored(tmux);
  EXPECT_EQ(describe(tmux.capture()), describe(without_key_help(summary)));
}

TEST_F(TerminalE2E, SigtermEndsTheProgramAndGivesTheTerminalBack) {
  const Screen summary = expected_screen("");
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  const pid_t pid = program_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(exit_status(), 128 + SIGTERM);
  expect_terminal_restored(tmux);
  // Row 24 holds what the shell says about the signal.
  EXPECT_EQ(describe(top_rows(tmux.capture(), 23)), describe(top_rows(summary, 23)));
}

TEST_F(TerminalE2E, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  const struct {
    int signal_number;
    int status;  // what the shell reports; 0: any failure (a sanitizer may report a fault its own way)
  } cases[] = {
      {SIGHUP, 128 + SIGHUP}, {SIGINT, 128 + SIGINT}, {SIGQUIT, 128 + SIGQUIT}, {SIGABRT, 128 + SIGABRT},
      {SIGSEGV, 0},
  };
  const Screen summary = expected_screen("");
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_number));
    for (const char* name : {"before", "after", "status", "pid"}) state_.remove(name);
    TmuxSession tmux(pane_command(wrapper("ulimit -c 0\n")), data_.path());
    ASSERT_TRUE(tmux.ok()) << tmux.error();
    ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.signal_number), 0);
    const int status = exit_status();
    if (c.status != 0) EXPECT_EQ(status, c.status);
    else EXPECT_GT(status, 0);
    expect_terminal_restored(tmux);
  }
}

TEST_F(TerminalE2E, SmallWindowShowsANoticeAndKeepsKeysAndTheView) {
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen(""))) << describe(tmux.last_screen());

  ASSERT_TRUE(tmux.resize(70, 20)) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_text(NOTICE)) << describe(tmux.last_screen());
  std::vector<std::string> lines = screen_rows(tmux.last_screen().text);
  EXPECT_EQ(joined_rows(std::vector<std::string>(lines.begin() + 1, lines.begin() + 20)), std::string(18, '\n'))
      << "nothing but the notice";

  // A key typed into the small window still acts; the frame comes back
  // whole. (One key: the program drops keys typed ahead of its redraw.)
  tmux.send_keys({"Down"});
  ASSERT_TRUE(tmux.resize(80, 25)) << tmux.error();
  const Screen expected = expected_screen("DOWN");
  ASSERT_TRUE(tmux.wait_for_screen(expected)) << describe(tmux.last_screen()) << "\nexpected:\n" << describe(expected);

  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
}

TEST_F(TerminalE2E, CtrlZSuspendsWithTheTerminalGivenBackAndResumesTheFrame) {
  if (!exists("/bin/bash")) GTEST_SKIP() << "needs bash for job control in a script";
  // A shell with job control, as a user's interactive shell has: Ctrl+Z
  // stops the program, the shell notes the terminal's settings while it
  // is stopped, then continues it in the foreground.
  const std::string s = state_.path() + "/";
  const std::string script =
      "set -m\n"
      "stty -g > " + shell_quoted(s + "before") + "\n" +
      "LC_ALL=" + locale_ + "; export LC_ALL; unset LEDGRIX\n" +
      shell_quoted(LEDGRIX_EXECUTABLE) + " 4\n" +
      "stty -g > " + shell_quoted(s + "suspended") + "\n" +
      "fg > /dev/null\n" +
      "status=$?\n" +
      "stty -g > " + shell_quoted(s + "after") + "\n" +
      "echo $status > " + shell_quoted(s + "status.tmp") + " && mv " + shell_quoted(s + "status.tmp") + " " +
      shell_quoted(s + "status") + "\n" +
      "exec sleep 60\n";
  state_.write("run.sh", script);
  TmuxSession tmux("bash " + shell_quoted(state_.file("run.sh")), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  const Screen summary = expected_screen("");
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());

  tmux.send_keys({"C-z"});
  ASSERT_TRUE(wait_until([&] { return !read_text_file(state_.file("suspended")).empty(); }, 10s));
  EXPECT_EQ(read_text_file(state_.file("suspended")), read_text_file(state_.file("before")))
      << "the terminal is given back while the program is stopped";
  // Continued by the shell: the whole frame is drawn again over whatever
  // the shell printed, and keys work as before.
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  tmux.send_keys({"Down"});
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen("DOWN"))) << describe(tmux.last_screen());
  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
}

}  // namespace
