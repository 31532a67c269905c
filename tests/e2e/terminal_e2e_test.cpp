// The real program in a real terminal: ledgrix-summary runs in tmux (80 x 25,
// extended keys on) on the demo ledger, and what the terminal shows is
// compared with the screens the same program draws on the test host for the
// same keys. Every way out is checked to give the terminal back as it was
// found. Signals, stops and the terminal's loss in every view are the
// faults suite's; this one holds the keys in every form terminals send them,
// the small-window notice, and a terminal taken over while the program is
// stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"
#include "tty/window_notice.h"

namespace {

using namespace std::chrono_literals;

// Bytes written to the pane's terminal from outside, as another program
// sharing the terminal would write them.
void write_to_terminal(const std::string& tty, const std::string& bytes) {
  const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0) << tty;
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// An emergency exit leaves the last frame with rows 24 and 25 erased.
Screen without_key_help(const Screen& screen) {
  std::vector<std::string> text = screen_rows(screen.text);
  std::vector<std::string> looks = screen_rows(screen.looks);
  text[23].clear();
  text[24].clear();
  looks[23] = looks[24] = std::string(80, ' ');
  return Screen{joined_rows(text), joined_rows(looks)};
}

class TerminalE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    const std::string generate =
        shell_quoted(LEDGRIX_DEMO_GENERATOR) + " " + shell_quoted(data_.path()) + " > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
  }

  ViewerPaneOptions options() const {
    ViewerPaneOptions o;
    o.data_dir = data_.path();
    return o;
  }

  // The screens the same program shows on the test host: [0] the first,
  // [i] after host key i.
  OracleRun oracle(const std::vector<std::string>& host_keys) const {
    return run_oracle(data_.path(), {"4"}, host_keys);
  }

  static void expect_screen(ViewerPane& pane, const Screen& expected) {
    ASSERT_TRUE(pane.tmux().wait_for_screen(expected)) << "terminal shows:\n"
                                                       << describe(pane.tmux().last_screen()) << "\nexpected:\n"
                                                       << describe(expected);
  }

  TempDir data_;
};

TEST_F(TerminalE2E, ShowsTheSummaryAndGivesTheTerminalBackAfterEsc) {
  const OracleRun run = oracle({"ESC"});
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  expect_screen(pane, run.screens[0]);
  EXPECT_EQ(pane.tmux().query("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "0 0 0")
      << "full-screen mode: cursor hidden, auto-wrap off, no alternate screen";

  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
  // Rows 1..23 of the last frame stay, rows 24 and 25 are erased, and the
  // terminal's cursor stands at row 24, column 1, the first erased row, so
  // that the shell's prompt overwrites nothing.
  EXPECT_EQ(describe(pane.tmux().capture()), describe(run.screens.back()));
  EXPECT_EQ(pane.tmux().query("#{cursor_y} #{cursor_x}"), "23 0");
}

TEST_F(TerminalE2E, KeysThroughTheTerminalActLikeTheKeysOfTheOriginal) {
  // Each step changes the screen, so that the next key is only sent once
  // the program has acted on the one before (it drops keys typed ahead).
  const std::vector<KeyStep> steps = {
      {"Down", "DOWN"},    {"Down", "DOWN"},       {"C-Right", "C-RIGHT"}, {"S-Left", "S-LEFT"},
      {"Space", "SPACE"},  {"PageUp", "ROLLDOWN"}, {"PageDown", "ROLLUP"}, {"Enter", "RETURN"},
      {"Escape", "ESC"},   {"DC", "DEL"},          {"DC", "DEL"},          {"C-Enter", "C-RETURN"},
      {"Enter", "RETURN"}, {"Tab", "TAB"},         {"Tab", "TAB"},         {"C-Down", "C-DOWN"},
  };
  const OracleRun run = oracle(host_keys_of(steps));
  for (std::size_t i = 1; i < run.screens.size(); ++i) {
    ASSERT_FALSE(run.screens[i] == run.screens[i - 1]) << "step " << steps[i - 1].tmux << " changes nothing";
  }
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  expect_screen(pane, run.screens[0]);
  EXPECT_EQ(play_steps(pane, steps, run), "");
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(TerminalE2E, HomeEndAltAndMouseGiveTheScreensOfTheirChords) {
  // Each step is a tmux key name or raw bytes ("raw:"), and the test host's
  // key it stands for; raw bytes are forms tmux itself does not send. A
  // step without a host key must change nothing.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"End", "C-DOWN"},
      {"Home", "C-UP"},
      {"raw:\x1b[8~", "C-DOWN"},    // rxvt End
      {"raw:\x1b[1~", "C-UP"},      // Linux console Home
      {"raw:\x1b[1;5F", "C-DOWN"},  // xterm Ctrl+End
      {"raw:\x1bOH", "C-UP"},       // application cursor mode Home
      {"Down", "DOWN"},
      {"M-Enter", "S-RETURN"},
      {"Escape", "ESC"},
      {"raw:\x1b\r", "S-RETURN"},  // Alt+Enter as Escape and Enter
      {"Escape", "ESC"},
      {"C-Enter", "C-RETURN"},
      {"End", "C-DOWN"},
      {"Home", "C-UP"},
      {"raw:\x1b[F", "C-DOWN"},
      {"raw:\x1b[7~", "C-UP"},
      {"Escape", "ESC"},
      {"M-DC", "C-S-DEL"},
      {"DC", "DEL"},
      {"raw:\x1b\x1b[3~", "C-S-DEL"},  // Alt+Delete as Escape and Delete
      {"DC", "DEL"},
      // Mouse clicks (press and release) in every report form are no keys:
      // the key after them acts alone.
      {"raw:\x1b[M !!\x1b[M#!!", ""},
      {"Down", "DOWN"},
      {"raw:\x1b[M \xc3\x80!\x1b[M#\xc3\x80!", ""},
      {"Down", "DOWN"},
      {"raw:\x1b[<0;12;5M\x1b[<0;12;5m", ""},
      {"Down", "DOWN"},
      {"raw:\x1b[32;12;5M\x1b[35;12;5M", ""},
      {"Down", "DOWN"},
      // A kitty terminal's answer to the question on entry is no key.
      {"raw:\x1b[?1u", ""},
      {"Down", "DOWN"},
  };
  std::vector<std::string> host_keys;
  for (const auto& step : steps) {
    if (!step.second.empty()) host_keys.push_back(step.second);
  }
  const OracleRun run = oracle(host_keys);
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  expect_screen(pane, run.screens[0]);
  std::size_t shown = 0;
  for (const auto& [sent, host_key] : steps) {
    SCOPED_TRACE(sent);
    const long long read_calls = pane.read_calls();
    if (sent.rfind("raw:", 0) == 0) ASSERT_TRUE(pane.tmux().send_bytes(sent.substr(4))) << pane.tmux().error();
    else ASSERT_TRUE(pane.tmux().send_keys({sent})) << pane.tmux().error();
    // Handled before the next step is sent: a step that changes nothing
    // shows it by the screen after the next one.
    ASSERT_TRUE(pane.wait_keys_handled(read_calls));
    if (host_key.empty()) continue;
    ++shown;
    ASSERT_FALSE(run.screens[shown] == run.screens[shown - 1]) << "step " << sent << " changes nothing";
    expect_screen(pane, run.screens[shown]);
  }
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(TerminalE2E, CtrlCEndsWithStatus130AndLeavesTheLastFrame) {
  const OracleRun run = oracle({});
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  expect_screen(pane, run.screens[0]);
  pane.tmux().send_keys({"C-c"});
  EXPECT_EQ(pane.exit_status(), 130);
  EXPECT_EQ(terminal_given_back(pane), "");
  EXPECT_EQ(describe(pane.tmux().capture()), describe(without_key_help(run.screens[0])));
}

TEST_F(TerminalE2E, SmallWindowShowsTheWholeNoticeAndDropsKeysTypedUnderIt) {
  const OracleRun run = oracle({"DOWN"});
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  expect_screen(pane, run.screens[0]);

  // At any width from 20 columns the notice is read whole, wrapped at word
  // ends, no line reaching the last column, nothing else on the screen.
  for (int columns : {79, 50, 20}) {
    SCOPED_TRACE(columns);
    ASSERT_TRUE(tmux.resize(columns, 20)) << tmux.error();
    std::string words;
    ASSERT_TRUE(wait_until(
        [&] {
          words.clear();
          for (const std::string& line : screen_rows(tmux.screen())) {
            if (line.empty()) continue;
            if (line.size() >= static_cast<std::size_t>(columns)) return false;
            words += (words.empty() ? "" : " ") + line;
          }
          return words == WINDOW_NOTICE_TEXT;
        },
        10s))
        << tmux.screen();
  }

  // A key typed under the notice is dropped: the frame comes back as it was.
  const long long read_calls = pane.read_calls();
  tmux.send_keys({"Down"});
  ASSERT_TRUE(pane.wait_keys_handled(read_calls)) << "the key was not read while the window was small";
  ASSERT_TRUE(tmux.resize(80, 25)) << tmux.error();
  expect_screen(pane, run.screens[0]);
  tmux.send_keys({"Down"});
  expect_screen(pane, run.screens[1]);

  // Ctrl+C is no key to drop: under the notice it still ends the program.
  ASSERT_TRUE(tmux.resize(50, 20)) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_text("ledgrix-summary.")) << describe(tmux.last_screen());
  tmux.send_keys({"C-c"});
  EXPECT_EQ(pane.exit_status(), 130);
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(TerminalE2E, SuspendingStopsTheProgramAloneNotItsProcessGroup) {
  // A process that shares the program's process group (its "mate", started
  // by the same launcher) is not stopped with it: by Ctrl+Z or SIGTSTP from
  // outside the program stops itself alone, the terminal given back.
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "Ctrl+Z" : "SIGTSTP");
    TempDir state;
    ViewerPaneOptions o = options();
    o.job_control = true;
    o.launcher = {"sh", "-c", "sleep 30 & echo $! > \"$0\"; exec \"$@\"", state.file("mate")};
    const OracleRun run = oracle({"DOWN"});
    ViewerPane pane(o);
    ASSERT_TRUE(pane.ok()) << pane.error();
    expect_screen(pane, run.screens[0]);
    const pid_t pid = pane.program_pid();
    ASSERT_GT(pid, 0);
    const auto mate = static_cast<pid_t>(std::atoi(read_text_file(state.file("mate")).c_str()));
    ASSERT_GT(mate, 0);

    if (by_key) pane.tmux().send_keys({"C-z"});
    else ASSERT_EQ(kill(pid, SIGTSTP), 0);
    EXPECT_EQ(pane.wait_suspended(), pane.stty_before()) << "the terminal is given back while the program is stopped";
    EXPECT_TRUE(process_alive(mate));
    EXPECT_NE(process_state(mate), 'T') << "the mate was stopped too";
    pane.resume();
    // Continued by the shell: the whole frame is drawn again over whatever
    // the shell printed, and keys work as before.
    expect_screen(pane, run.screens[0]);
    pane.tmux().send_keys({"Down"});
    expect_screen(pane, run.screens[1]);
    pane.tmux().send_keys({"Escape"});
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(terminal_given_back(pane), "");
    kill(mate, SIGKILL);
  }
}

TEST_F(TerminalE2E, StoppedAndContinuedFromOutsideTakesTheTerminalBack) {
  const OracleRun run = oracle({"DOWN"});
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  expect_screen(pane, run.screens[0]);
  const pid_t pid = pane.program_pid();
  ASSERT_GT(pid, 0);
  const std::string raw = pane.stty_now();
  ASSERT_FALSE(raw.empty());

  // While it is stopped, something else takes the terminal: the line
  // discipline made sane, the cursor shown, auto-wrap on, the screen written.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(wait_until([&] { return process_state(pid) == 'T'; }, scaled_limit(5s)));
  ASSERT_EQ(std::system(("stty sane < " + shell_quoted(pane.tty())).c_str()), 0);
  write_to_terminal(pane.tty(), "\x1b[?25h\x1b[?7h\x1b[H\x1b[2Jsomething else");
  ASSERT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "1 1"; }, scaled_limit(5s)));
  EXPECT_NE(pane.stty_now(), raw);

  ASSERT_EQ(kill(pid, SIGCONT), 0);
  expect_screen(pane, run.screens[0]);
  EXPECT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "0 0"; }, scaled_limit(5s)));
  EXPECT_EQ(pane.stty_now(), raw);
  // Raw again: a cursor key acts without an Enter after it.
  tmux.send_keys({"Down"});
  expect_screen(pane, run.screens[1]);
  tmux.send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(TerminalE2E, ModesThatCannotBeSetAreReportedAndTheTerminalIsLeftAlone) {
  // Started in the background of a process group whose shell has gone (an
  // orphaned group), the program may read the terminal's modes but not set
  // them. The launcher waits for the orphan's status, so the pane sees the
  // program's.
  TempDir state;
  ViewerPaneOptions o = options();
  o.launcher = {"sh", "-c",
                "sh -c 'set -m; (\"$@\"; echo $? > \"$0\") &' \"$0\" \"$@\"; "
                "while [ ! -s \"$0\" ]; do sleep 0.05; done; exit \"$(cat \"$0\")\"",
                state.file("status")};
  ViewerPane pane(o);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_EQ(pane.exit_status(), 1);
  EXPECT_EQ(pane.standard_error(), "ledgrix-summary: cannot set the terminal's modes\n");
  EXPECT_EQ(terminal_given_back(pane), "");
  // The start-up lines stand as printed: the screen was never cleared.
  EXPECT_NE(pane.tmux().screen().find("DATA DIR : "), std::string::npos) << pane.tmux().screen();
}

}  // namespace
