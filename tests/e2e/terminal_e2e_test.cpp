// The real program in a real terminal: ledgrix-summary runs in tmux (80 x 25,
// extended keys on) on a demo ledger, and what the terminal shows is
// compared with the grid the same program draws on the test host for the
// same keys. Around each run a shell wrapper in the pane saves "stty -g"
// before and after, so every way out is checked to give the terminal back
// as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/test_host.h"
#include "host/window_notice.h"
#include "screen/text_screen.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;
using Screen = TmuxSession::Screen;

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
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

// True while the process runs (a zombie has ended).
bool process_running(pid_t pid) {
  const std::string stat = read_text_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return kill(pid, 0) == 0;
  const std::size_t state = stat.rfind(')');
  return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] != 'Z' && stat[state + 2] != 'X';
}

// Bytes written to the pane's terminal from outside, as another program
// sharing the terminal would write them.
void write_to_terminal(const std::string& tty, const std::string& bytes) {
  const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0) << tty;
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// "stty -g" of the pane's terminal, read from outside.
std::string stty_of(const std::string& tty) {
  std::string out;
  FILE* pipe = popen(("stty -g < " + shell_quoted(tty)).c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// A month file of `size` bytes that are all zero and take no disk: false
// when the file system has no sparse files (the test then cannot afford it).
bool write_sparse_month(const TempDir& dir, const std::string& name, off_t size) {
  dir.write(name, "");
  const std::string path = dir.file(name);
  struct stat info {};
  return truncate(path.c_str(), size) == 0 && stat(path.c_str(), &info) == 0 && info.st_blocks < 2048;
}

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
  // `program_prelude` is shell code run just before the program, in its
  // own process only ("trap '' HUP": started under nohup).
  std::string wrapper(const std::string& prelude = "", const std::string& program_prelude = "") const {
    const std::string s = state_.path() + "/";
    return prelude + "stty -g > " + shell_quoted(s + "before") + "\n" +
           "LC_ALL=" + locale_ + "; export LC_ALL; unset LEDGRIX\n" +
           "sh -c '" + program_prelude + " echo $$ > \"$1\"; shift; exec \"$@\"' sh " + shell_quoted(s + "pid") + " " +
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
  // Rows 1..23 of the last frame stay, rows 24 and 25 are erased, and the
  // terminal's cursor stands at row 24, column 1, the first erased row, so
  // that the shell's prompt overwrites nothing.
  EXPECT_EQ(describe(tmux.capture()), describe(expected_screen("ESC")));
  EXPECT_EQ(tmux.query("#{cursor_y} #{cursor_x}"), "23 0");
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

TEST_F(TerminalE2E, HomeEndAltAndMouseGiveTheScreensOfTheirChords) {
  // Each step is a tmux key name or raw bytes ("raw:"), and the test host's
  // key it stands for; raw bytes are forms tmux itself does not send.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"End", "C-DOWN"},
      {"Home", "C-UP"},
      {"raw:\x1b[8~", "C-DOWN"},        // rxvt End
      {"raw:\x1b[1~", "C-UP"},          // Linux console Home
      {"raw:\x1b[1;5F", "C-DOWN"},      // xterm Ctrl+End
      {"raw:\x1bOH", "C-UP"},           // application cursor mode Home
      {"Down", "DOWN"},
      {"M-Enter", "S-RETURN"},
      {"Escape", "ESC"},
      {"raw:\x1b\r", "S-RETURN"},        // Alt+Enter as Escape and Enter
      {"Escape", "ESC"},
      {"C-Enter", "C-RETURN"},
      {"End", "C-DOWN"},
      {"Home", "C-UP"},
      {"raw:\x1b[F", "C-DOWN"},
      {"raw:\x1b[7~", "C-UP"},
      {"Escape", "ESC"},
      {"M-DC", "C-S-DEL"},
      {"DC", "DEL"},
      {"raw:\x1b\x1b[3~", "C-S-DEL"},   // Alt+Delete as Escape and Delete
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
      // A kitty terminal's answer to the question on entry is no key; from
      // then on a lone Escape byte is ESC at once (the exit below).
      {"raw:\x1b[?1u", ""},
      {"Down", "DOWN"},
  };
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  std::string script;
  Screen previous = expected_screen(script);
  ASSERT_TRUE(tmux.wait_for_screen(previous)) << describe(tmux.last_screen());
  for (const auto& [sent, host_key] : steps) {
    SCOPED_TRACE(sent);
    const long long read_calls = viewer_read_calls(program_pid());
    if (sent.rfind("raw:", 0) == 0) {
      ASSERT_TRUE(tmux.send_bytes(sent.substr(4))) << tmux.error();
    } else {
      ASSERT_TRUE(tmux.send_keys({sent})) << tmux.error();
    }
    if (host_key.empty()) {
      // A step that should change nothing; the next one shows whether it
      // did, once the program has handled this one.
      ASSERT_TRUE(wait_for_keys_handled(tmux, program_pid(), read_calls));
      continue;
    }
    script += (script.empty() ? "" : " ") + host_key;
    const Screen expected = expected_screen(script);
    ASSERT_FALSE(expected == previous) << "step " << sent << " changes nothing; the test cannot tell it arrived";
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
      {SIGHUP, 128 + SIGHUP},       {SIGINT, 128 + SIGINT},       {SIGQUIT, 128 + SIGQUIT},
      {SIGABRT, 128 + SIGABRT},     {SIGSEGV, 0},                 {SIGTERM, 128 + SIGTERM},
      {SIGUSR1, 128 + SIGUSR1},     {SIGUSR2, 128 + SIGUSR2},     {SIGALRM, 128 + SIGALRM},
      {SIGPIPE, 128 + SIGPIPE},     {SIGXCPU, 128 + SIGXCPU},     {SIGXFSZ, 128 + SIGXFSZ},
      {SIGVTALRM, 128 + SIGVTALRM}, {SIGPROF, 128 + SIGPROF},
#ifdef SIGRTMIN
      {SIGRTMIN, 0},  // the shell's number for it varies
#endif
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

TEST_F(TerminalE2E, SmallWindowShowsTheWholeNoticeAndDropsKeysTypedUnderIt) {
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen(""))) << describe(tmux.last_screen());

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
  const long long read_calls = viewer_read_calls(program_pid());
  tmux.send_keys({"Down"});
  ASSERT_TRUE(wait_for_keys_handled(tmux, program_pid(), read_calls));  // read while the window is still small
  ASSERT_TRUE(tmux.resize(80, 25)) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen(""))) << describe(tmux.last_screen());
  tmux.send_keys({"Down"});
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen("DOWN"))) << describe(tmux.last_screen());

  // Ctrl+C is no key to drop: under the notice it still ends the program.
  ASSERT_TRUE(tmux.resize(50, 20)) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_text("ledgrix-summary.")) << describe(tmux.last_screen());
  tmux.send_keys({"C-c"});
  EXPECT_EQ(exit_status(), 130);
  expect_terminal_restored(tmux);
}

TEST_F(TerminalE2E, CtrlZSuspendsWithTheTerminalGivenBackAndResumesTheFrame) {
  if (!exists("/bin/bash")) SKIP_FOR_MISSING_TOOL("bash", "needs bash for job control in a script");
  // A shell with job control, as a user's interactive shell has: Ctrl+Z (or
  // SIGTSTP from outside) stops the program, the shell notes the terminal's
  // settings while it is stopped, then continues it in the foreground. A
  // process that shares the program's process group (its "mate") is not
  // stopped with it: the program stops itself alone.
  for (const bool by_key : {true, false}) {
    SCOPED_TRACE(by_key ? "Ctrl+Z" : "SIGTSTP");
    for (const char* name : {"before", "suspended", "go", "after", "status", "pid", "mate"}) state_.remove(name);
    const std::string s = state_.path() + "/";
    const std::string script =
        "set -m\n"
        "stty -g > " + shell_quoted(s + "before") + "\n" +
        "LC_ALL=" + locale_ + "; export LC_ALL; unset LEDGRIX\n" +
        "sh -c 'sleep 30 & echo $! > \"$1\"; echo $$ > \"$2\"; shift 2; exec \"$@\"' sh " +
        shell_quoted(s + "mate") + " " + shell_quoted(s + "pid") + " " + shell_quoted(LEDGRIX_EXECUTABLE) + " 4\n" +
        "stty -g > " + shell_quoted(s + "suspended") + "\n" +
        "while [ ! -f " + shell_quoted(s + "go") + " ]; do sleep 0.02; done\n" +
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
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    const auto mate = static_cast<pid_t>(std::atoi(read_text_file(state_.file("mate")).c_str()));
    ASSERT_GT(mate, 0);

    if (by_key) tmux.send_keys({"C-z"});
    else ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(wait_until([&] { return !read_text_file(state_.file("suspended")).empty(); }, 10s));
    EXPECT_EQ(read_text_file(state_.file("suspended")), read_text_file(state_.file("before")))
        << "the terminal is given back while the program is stopped";
    const std::string mate_stat = read_text_file("/proc/" + std::to_string(mate) + "/stat");
    if (!mate_stat.empty()) {
      EXPECT_NE(mate_stat[mate_stat.rfind(')') + 2], 'T') << "the mate was stopped too";
    }
    state_.write("go", "");
    // Continued by the shell: the whole frame is drawn again over whatever
    // the shell printed, and keys work as before.
    ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
    tmux.send_keys({"Down"});
    ASSERT_TRUE(tmux.wait_for_screen(expected_screen("DOWN"))) << describe(tmux.last_screen());
    tmux.send_keys({"Escape"});
    EXPECT_EQ(exit_status(), 0);
    expect_terminal_restored(tmux);
    kill(mate, SIGKILL);
  }
}

// --- faults: signals, the terminal lost or reset, long reads ----------------

TEST_F(TerminalE2E, StoppedAndContinuedFromOutsideTakesTheTerminalBack) {
  const Screen summary = expected_screen("");
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  const pid_t pid = program_pid();
  ASSERT_GT(pid, 0);
  const std::string tty = tmux.query("#{pane_tty}");
  const std::string raw = stty_of(tty);
  ASSERT_FALSE(raw.empty());

  // While it is stopped, something else takes the terminal: the line
  // discipline made sane, the cursor shown, auto-wrap on, the screen written.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_EQ(std::system(("stty sane < " + shell_quoted(tty)).c_str()), 0);
  write_to_terminal(tty, "\x1b[?25h\x1b[?7h\x1b[H\x1b[2Jsomething else");
  ASSERT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "1 1"; }, 5s));
  EXPECT_NE(stty_of(tty), raw);

  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  EXPECT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "0 0"; }, 5s));
  EXPECT_EQ(stty_of(tty), raw);
  // Raw again: a cursor key acts without an Enter after it.
  tmux.send_keys({"Down"});
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen("DOWN"))) << describe(tmux.last_screen());
  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
}

TEST_F(TerminalE2E, ModesAreSentAgainOnEveryFullRepaint) {
  // A terminal reset (kitty does one on its own Ctrl+Shift+Delete) loses the
  // hidden cursor, auto-wrap off and the keyboard protocols; the frame drawn
  // after the notice, a resize or a resume brings them back.
  const Screen summary = expected_screen("");
  TmuxSession tmux(pane_command(wrapper()), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  const std::string tty = tmux.query("#{pane_tty}");

  const struct {
    const char* repaint;
    int columns;
    int rows;
  } repaints[] = {{"the small-window notice", 70, 20}, {"a resize", 90, 30}};
  for (const auto& r : repaints) {
    SCOPED_TRACE(r.repaint);
    write_to_terminal(tty, "\x1b" "c");  // RIS: the terminal's full reset
    ASSERT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "1 1"; }, 5s));
    ASSERT_TRUE(tmux.resize(r.columns, r.rows)) << tmux.error();
    EXPECT_TRUE(wait_until([&] { return tmux.query("#{cursor_flag} #{wrap_flag}") == "0 0"; }, 5s))
        << "modes after the repaint: " << tmux.query("#{cursor_flag} #{wrap_flag}");
    ASSERT_TRUE(tmux.resize(80, 25)) << tmux.error();
    ASSERT_TRUE(tmux.wait_for_screen(summary)) << describe(tmux.last_screen());
  }
  // The keyboard protocol request came again too: Ctrl+Enter is told from Enter.
  tmux.send_keys({"C-Enter"});
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen("C-RETURN"))) << describe(tmux.last_screen());
  tmux.send_keys({"Escape"});
  ASSERT_TRUE(tmux.wait_for_screen(expected_screen("C-RETURN ESC"))) << describe(tmux.last_screen());
  tmux.send_keys({"Escape"});
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_restored(tmux);
}

TEST_F(TerminalE2E, ModesThatCannotBeSetAreReportedAndTheTerminalIsLeftAlone) {
  // Started in the background of a process group whose shell has gone (an
  // orphaned group), the program may read the terminal's modes but not set
  // them.
  const std::string s = state_.path() + "/";
  state_.write("job.sh", "\"$1\" 4 2> \"$2\"\necho $? > \"$3.tmp\" && mv \"$3.tmp\" \"$3\"\n");
  const std::string script = "stty -g > " + shell_quoted(s + "before") + "\n" +
                             "LC_ALL=" + locale_ + "; export LC_ALL; unset LEDGRIX\n" +
                             "sh -c 'set -m; sh \"$@\" &' sh " + shell_quoted(s + "job.sh") + " " +
                             shell_quoted(LEDGRIX_EXECUTABLE) + " " + shell_quoted(s + "err") + " " +
                             shell_quoted(s + "status") + "\n" +
                             "while [ ! -f " + shell_quoted(s + "status") + " ]; do sleep 0.05; done\n" +
                             "stty -g > " + shell_quoted(s + "after") + "\n" + "exec sleep 60\n";
  TmuxSession tmux(pane_command(script), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_EQ(exit_status(), 1);
  EXPECT_EQ(read_text_file(s + "err"), "ledgrix-summary: cannot set the terminal's modes\n");
  EXPECT_TRUE(wait_until([&] { return !read_text_file(s + "after").empty(); }, 5s));
  expect_terminal_restored(tmux);
  // The start-up lines stand as printed: the screen was never cleared.
  EXPECT_NE(tmux.screen().find("DATA DIR : "), std::string::npos) << tmux.screen();
}

TEST_F(TerminalE2E, LosingTheTerminalEndsTheProgram) {
  // The pane closed under the viewer: SIGHUP, or with SIGHUP ignored (nohup)
  // a terminal that reads as gone. The program ends instead of spinning.
  for (const char* program_prelude : {"", "trap \"\" HUP;"}) {
    SCOPED_TRACE(program_prelude);
    for (const char* name : {"before", "after", "status", "pid"}) state_.remove(name);
    TmuxSession tmux(pane_command(wrapper("", program_prelude)), data_.path());
    ASSERT_TRUE(tmux.ok()) << tmux.error();
    ASSERT_TRUE(tmux.wait_for_screen(expected_screen(""))) << describe(tmux.last_screen());
    const pid_t pid = program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(tmux.kill_pane()) << tmux.error();
    EXPECT_TRUE(wait_until([&] { return !process_running(pid); }, 3s)) << "still running after the pane closed";
    if (process_running(pid)) kill(pid, SIGKILL);
  }
}

// Huge month files (20 GB each, sparse) where a read starts: Ctrl+C typed
// during the read ends the program within a fraction of a second, the
// terminal given back, status 130. So does the loss of the terminal.
class LongReadE2E : public TerminalE2E {
 protected:
  static constexpr const char* SUMMARY_HEADING = "-年間合計-";  // the summary's last column
  struct Month {
    int year_since_1900;
    int month;
  };
  static Month plus(Month m, int months) {
    const int serial = m.year_since_1900 * 12 + (m.month - 1) + months;
    return Month{serial / 12, serial % 12 + 1};
  }
  // The first month of the accounting year shown first (start month 4).
  static Month year_start() {
    const LocalMonth now = local_month_now();
    return Month{now.month >= 4 ? now.year_since_1900 : now.year_since_1900 - 1, 4};
  }
  static int months_from_start_to_today() {
    const LocalMonth now = local_month_now();
    const Month start = year_start();
    return (now.year_since_1900 - start.year_since_1900) * 12 + now.month - start.month + 1;
  }
  // `count` huge files from `first` on; false when the file system cannot
  // hold them without writing them.
  bool make_huge(Month first, int count) {
    for (int i = 0; i < count; ++i) {
      const Month m = plus(first, i);
      if (!write_sparse_month(data_, month_file_name(m.year_since_1900, m.month), off_t{20} << 30)) return false;
    }
    return true;
  }

  // Starts the viewer, sends `keys` once the summary shows (none: at once,
  // during the first read), then Ctrl+C while the read runs. Nothing is
  // drawn during a read, so an unchanged screen shows that it still runs.
  // A read that can end within the pause before Ctrl+C (`may_end_first`)
  // is skipped when it did: there was nothing left to interrupt.
  void expect_ctrl_c_ends_the_read(const std::vector<std::string>& keys, bool may_end_first = false) {
    TmuxSession tmux(pane_command(wrapper()), data_.path());
    ASSERT_TRUE(tmux.ok()) << tmux.error();
    Screen before;
    if (!keys.empty()) {
      ASSERT_TRUE(wait_until([&] { return tmux.screen().find(SUMMARY_HEADING) != std::string::npos; }, 20s))
          << tmux.screen();
      before = tmux.capture();
      tmux.send_keys(keys);
    } else {
      ASSERT_GT(program_pid(), 0);
    }
    // Into the read: tens of megabytes of the files of 20 GB.
    ASSERT_TRUE(wait_for_reading(program_pid(), 16ll << 20)) << "the read did not begin";
    const Screen during = tmux.capture();
    if (keys.empty()) ASSERT_EQ(during.text.find(SUMMARY_HEADING), std::string::npos) << "the first read has ended";
    else if (may_end_first && describe(during) != describe(before)) GTEST_SKIP() << "the read ended before Ctrl+C could be sent";
    else ASSERT_EQ(describe(during), describe(before)) << "the read has ended: the test would show nothing";
    const auto sent = std::chrono::steady_clock::now();
    tmux.send_keys({"C-c"});
    EXPECT_TRUE(wait_until([&] { return exists(state_.file("status")); }, 1s)) << "Ctrl+C waited for the read";
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(exit_status(), 130);
    expect_terminal_restored(tmux);
    std::printf("Ctrl+C to exit: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
};

TEST_F(LongReadE2E, CtrlCDuringTheFirstYearRead) {
  if (!make_huge(year_start(), months_from_start_to_today())) GTEST_SKIP() << "no sparse files here";
  expect_ctrl_c_ends_the_read({});
}

TEST_F(LongReadE2E, CtrlCDuringAYearStep) {
  if (!make_huge(plus(year_start(), -12), 12)) GTEST_SKIP() << "no sparse files here";
  expect_ctrl_c_ends_the_read({"PageUp"});
}

TEST_F(LongReadE2E, CtrlCDuringTheSavingsScan) {
  if (!make_huge(plus(year_start(), -12), 12)) GTEST_SKIP() << "no sparse files here";
  expect_ctrl_c_ends_the_read({"Tab"});
}

// The detail viewer reads one month, at most 5,000,000 entries, which a
// fast machine does in less than the pause (the read is also interrupted
// in tests/app/interrupted_reads_test.cpp, at a point the test chooses).
TEST_F(LongReadE2E, CtrlCDuringTheDetailViewerRead) {
  if (!make_huge(year_start(), 1)) GTEST_SKIP() << "no sparse files here";
  expect_ctrl_c_ends_the_read({"C-Enter"}, true);
}

TEST_F(LongReadE2E, LosingTheTerminalDuringARead) {
  if (!make_huge(plus(year_start(), -12), 12)) GTEST_SKIP() << "no sparse files here";
  TmuxSession tmux(pane_command(wrapper("", "trap \"\" HUP;")), data_.path());
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(wait_until([&] { return tmux.screen().find(SUMMARY_HEADING) != std::string::npos; }, 20s))
      << tmux.screen();
  const pid_t pid = program_pid();
  ASSERT_GT(pid, 0);
  tmux.send_keys({"Tab"});
  ASSERT_TRUE(wait_for_reading(pid, 16ll << 20)) << "the scan did not begin";
  ASSERT_TRUE(tmux.kill_pane()) << tmux.error();
  EXPECT_TRUE(wait_until([&] { return !process_running(pid); }, 3s)) << "still reading after the pane closed";
  if (process_running(pid)) kill(pid, SIGKILL);
}

}  // namespace
