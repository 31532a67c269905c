// Faults from outside, on the real program in a real terminal (tmux): every
// signal that ends a process, at random moments of a scripted session and
// while a month of millions of entries is read; stops and continues by
// signal and by Ctrl+Z in every view; a storm of resizes with keys mixed in
// and windows too small; a terminal reset; the terminal closed under the
// program in every view. After each: the program is gone or goes on as a
// fresh run in the same state would, the terminal has its settings back
// ("stty -g" as before, cursor shown, auto-wrap on), and nothing but the
// renderer's own sequences reached it.
//
// The moments are random: LEDGRIX_FAULT_SEED=n repeats a run whose seed the
// test printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/browse_ledger.h"
#include "tests/support/build_kind.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/terminal_bytes.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;
using terminal_bytes::first_foreign_byte;
using terminal_bytes::LineControls;

const char* const SUMMARY_TITLE = "こもれびやの家計簿.集計";
const char* const NOTICE = "Please make the window at least 80 x 25";
// Millions of entries (of zero bytes): a read that takes a while, every
// entry of which the detail viewer's count must include. The sanitizer
// build, several times slower, reads a quarter as many.
constexpr long long BIG_MONTH_ENTRIES = SANITIZER_BUILD ? 500'000 : 2'000'000;

unsigned fault_seed() {
  static const unsigned seed = [] {
    const char* given = std::getenv("LEDGRIX_FAULT_SEED");
    const unsigned value = given != nullptr && given[0] != '\0' ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                                                : std::random_device{}();
    std::cout << "fault seed " << value << " (LEDGRIX_FAULT_SEED=" << value << " repeats this run)" << std::endl;
    return value;
  }();
  return seed;
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    ledger_ = browse_ledger();
    write_browse_ledger(data_, ledger_);
    RecordProperty("fault_seed", static_cast<int>(fault_seed()));
    random_.seed(fault_seed() ^ static_cast<unsigned>(std::hash<std::string>{}(
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name())));
  }

  ViewerPaneOptions options(const std::string& prelude = "") const {
    ViewerPaneOptions o;
    o.data_dir = data_.path();
    o.arguments = {ledger_.start_month};
    o.prelude = "ulimit -c 0\n" + prelude;  // SIGQUIT, SIGXCPU and SIGXFSZ would dump core
    return o;
  }

  // The first month of the year on show becomes millions of entries long.
  void make_big_month() const {
    data_.write(ledger_.target.file, "");
    ASSERT_EQ(truncate(data_.file(ledger_.target.file).c_str(), static_cast<off_t>(BIG_MONTH_ENTRIES * 40)), 0);
  }

  OracleRun oracle(const std::vector<std::string>& keys) const {
    return run_oracle(data_.path(), {ledger_.start_month}, keys);
  }

  // The pane up with the summary of the browse ledger on it.
  static void expect_summary(ViewerPane& pane, const OracleRun& run) {
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[0], 30s)) << describe(pane.tmux().last_screen());
  }

  static void expect_clean_output(ViewerPane& pane) {
    EXPECT_EQ(first_foreign_byte(pane.terminal_output(), LineControls::ALLOWED), "");
  }

  int random_below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }

  TempDir data_;
  BrowseLedger ledger_;
  std::mt19937 random_;
};

// --- every signal that ends the process ---------------------------------------------

struct EndingSignal {
  int number;
  const char* name;
};

std::ostream& operator<<(std::ostream& out, const EndingSignal& s) { return out << s.name; }

class EndingSignals : public Faults, public ::testing::WithParamInterface<EndingSignal> {};

// At a random step of the session through every view, and at a random
// moment of the detail viewer's read of millions of entries: the program
// ends by the signal, with the terminal given back first.
TEST_P(EndingSignals, EndTheProgramWithTheTerminalGivenBack) {
  const EndingSignal signal = GetParam();
  const std::vector<KeyStep> steps = every_view_steps();
  const std::size_t moment = static_cast<std::size_t>(random_below(static_cast<int>(steps.size())));
  SCOPED_TRACE("signal after " + std::to_string(moment) + " steps");
  const OracleRun run = oracle(host_keys_of(steps));
  {
    ViewerPane pane(options());
    expect_summary(pane, run);
    ASSERT_EQ(play_steps(pane, std::vector<KeyStep>(steps.begin(), steps.begin() + static_cast<long>(moment)), run),
              "");
    ASSERT_EQ(kill(pane.program_pid(), signal.number), 0);
    EXPECT_EQ(pane.exit_status(), signal_status(signal.number)) << pane.standard_error();
    EXPECT_EQ(terminal_given_back(pane), "");
    // What the terminal showed stays; rows 24 and 25 are erased (the shell
    // may have written there since).
    EXPECT_EQ(describe(top_rows(pane.tmux().capture(), 23)), describe(top_rows(run.screens[moment], 23)));
    expect_clean_output(pane);
  }

  make_big_month();
  const int delay_ms = random_below(300);
  SCOPED_TRACE("signal " + std::to_string(delay_ms) + " ms into the read");
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
  pane.tmux().send_keys({"C-Enter"});
  ASSERT_TRUE(pane.wait_input_read());
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  ASSERT_EQ(kill(pane.program_pid(), signal.number), 0);
  EXPECT_EQ(pane.exit_status(30s), signal_status(signal.number)) << pane.standard_error();
  EXPECT_EQ(terminal_given_back(pane), "");
  expect_clean_output(pane);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         ::testing::Values(EndingSignal{SIGTERM, "TERM"}, EndingSignal{SIGHUP, "HUP"},
                                           EndingSignal{SIGINT, "INT"}, EndingSignal{SIGQUIT, "QUIT"},
                                           EndingSignal{SIGUSR1, "USR1"}, EndingSignal{SIGUSR2, "USR2"},
                                           EndingSignal{SIGALRM, "ALRM"}, EndingSignal{SIGPIPE, "PIPE"},
                                           EndingSignal{SIGXCPU, "XCPU"}, EndingSignal{SIGXFSZ, "XFSZ"},
                                           EndingSignal{SIGVTALRM, "VTALRM"}, EndingSignal{SIGPROF, "PROF"}),
                         [](const ::testing::TestParamInfo<EndingSignal>& test) { return std::string(test.param.name); });

// --- stopped and continued -----------------------------------------------------------

// Into each view, and into the read of millions of entries.
// The signals of a fault and the real-time ones, whose numbers and ways of
// ending the shell reports differently (a sanitizer reports a fault its own
// way): the program ends with the terminal given back first.
TEST_F(Faults, FaultAndRealTimeSignalsGiveTheTerminalBackFirst) {
  const OracleRun run = oracle({});
  std::vector<int> signals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#ifdef SIGRTMIN
  signals.push_back(SIGRTMIN);
#endif
  for (const int number : signals) {
    SCOPED_TRACE(strsignal(number));
    ViewerPane pane(options());
    expect_summary(pane, run);
    ASSERT_EQ(kill(pane.program_pid(), number), 0);
    EXPECT_GT(pane.exit_status(), 0) << pane.standard_error();
    EXPECT_EQ(terminal_given_back(pane), "");
  }
}

struct ViewKeys {
  const char* name;
  std::vector<KeyStep> steps;
};

std::vector<ViewKeys> views() {
  return {
      {"summary", {{"Down", "DOWN"}, {"Right", "RIGHT"}}},
      {"detail viewer", {{"Down", "DOWN"}, {"Enter", "RETURN"}, {"Down", "DOWN"}}},
      {"pop-up", {{"C-S-DC", "C-S-DEL"}, {"Right", "RIGHT"}}},
      {"savings list", {{"Tab", "TAB"}}},
  };
}

// Stopped from outside in every view - by SIGTSTP, under a shell with job
// control (a stop of a group without one is discarded by the kernel), which
// gives the terminal back while the program is stopped; or by SIGSTOP,
// which cannot be caught - and continued with keys typed meanwhile: the
// frame is drawn again as it was, the modes are on, and keys act.
TEST_F(Faults, StopAndContinueInEveryViewRepaintTheFrame) {
  for (const bool catchable : {true, false}) {
    for (const ViewKeys& view : views()) {
      SCOPED_TRACE(std::string(view.name) + (catchable ? ", SIGTSTP" : ", SIGSTOP"));
      std::vector<KeyStep> steps = view.steps;
      steps.push_back({"C-Up", "C-UP"});  // a key after the resume: acts, or changes nothing in any view
      const OracleRun run = oracle(host_keys_of(steps));
      ViewerPaneOptions o = options();
      o.job_control = catchable;
      ViewerPane pane(o);
      expect_summary(pane, run);
      const std::vector<KeyStep> before(steps.begin(), steps.end() - 1);
      ASSERT_EQ(play_steps(pane, before, run), "");
      const pid_t pid = pane.program_pid();
      ASSERT_EQ(kill(pid, catchable ? SIGTSTP : SIGSTOP), 0);
      if (catchable) {
        EXPECT_EQ(pane.wait_suspended(), pane.stty_before()) << "the terminal is not given back while stopped";
        EXPECT_EQ(pane.tmux().query("#{cursor_flag} #{wrap_flag}"), "1 1");
      } else {
        ASSERT_TRUE(wait_until([&] { return process_state(pid) == 'T'; }, scaled_limit(5s))) << "not stopped";
      }
      pane.tmux().send_keys({"C-l"});  // typed while stopped: no key of the program
      if (catchable) pane.resume();
      else ASSERT_EQ(kill(pid, SIGCONT), 0);
      ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[before.size()]))
          << "after the resume the terminal shows\n" << describe(pane.tmux().last_screen());
      EXPECT_EQ(pane.tmux().query("#{cursor_flag} #{wrap_flag}"), "0 0");
      EXPECT_EQ(play_steps(pane, steps, run, before.size()), "");
      pane.tmux().send_keys({"C-c"});
      EXPECT_EQ(pane.exit_status(), 130);
      EXPECT_EQ(terminal_given_back(pane), "");
      expect_clean_output(pane);
    }
  }
}

// Ctrl+Z under a shell with job control, in every view: the shell sees the
// terminal as it was; continued by "fg", the frame comes back and keys act.
TEST_F(Faults, CtrlZInEveryViewSuspendsAndResumes) {
  for (const ViewKeys& view : views()) {
    SCOPED_TRACE(view.name);
    std::vector<KeyStep> steps = view.steps;
    steps.push_back({"C-Up", "C-UP"});
    const OracleRun run = oracle(host_keys_of(steps));
    ViewerPaneOptions o = options();
    o.job_control = true;
    ViewerPane pane(o);
    expect_summary(pane, run);
    const std::vector<KeyStep> before(steps.begin(), steps.end() - 1);
    ASSERT_EQ(play_steps(pane, before, run), "");
    pane.tmux().send_keys({"C-z"});
    const std::string suspended = pane.wait_suspended();
    EXPECT_EQ(suspended, pane.stty_before()) << "the terminal is not given back while the program is suspended";
    pane.resume();
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[before.size()]))
        << "after fg the terminal shows\n" << describe(pane.tmux().last_screen());
    EXPECT_EQ(play_steps(pane, steps, run, before.size()), "");
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
    EXPECT_EQ(terminal_given_back(pane), "");
    expect_clean_output(pane);
  }
}

// While millions of entries are read: stopped by SIGTSTP or Ctrl+Z at a
// random moment, continued, the read ends and shows its count.
TEST_F(Faults, StopsDuringALongReadAreResumed) {
  make_big_month();
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "Ctrl+Z" : "SIGTSTP");
    const int delay_ms = random_below(300);
    SCOPED_TRACE("stopped " + std::to_string(delay_ms) + " ms into the read");
    ViewerPaneOptions o = options();
    o.job_control = true;
    ViewerPane pane(o);
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"C-Enter"});
    ASSERT_TRUE(pane.wait_input_read());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    if (by_key) pane.tmux().send_keys({"C-z"});
    else ASSERT_EQ(kill(pane.program_pid(), SIGTSTP), 0);
    EXPECT_EQ(pane.wait_suspended(60s), pane.stty_before()) << "not stopped, or the terminal not given back";
    const std::size_t output_before_resume = pane.terminal_output().size();
    pane.resume();
    const std::string count = ":(" + std::to_string(BIG_MONTH_ENTRIES) + " data(s).";
    EXPECT_TRUE(pane.tmux().wait_for_text(count, 60s)) << describe(pane.tmux().last_screen());
    // The read may have ended before the stop, the count already on the
    // screen: the full repaint after the resume shows that the program has
    // taken the terminal back, so that Escape is not typed before it (keys
    // typed while it is stopped are dropped).
    EXPECT_TRUE(wait_until(
        [&] { return pane.terminal_output().find("\x1b[2J", output_before_resume) != std::string::npos; }, 60s));
    pane.tmux().send_keys({"Escape"});
    EXPECT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"Escape"});
    EXPECT_EQ(pane.exit_status(30s), 0);
    EXPECT_EQ(terminal_given_back(pane), "");
    expect_clean_output(pane);
  }
}

// --- the window's size ---------------------------------------------------------------

// 200 resizes, small and large, with keys typed between them; then, at 80 x
// 25 again, the screen of a fresh run in the same state. The keys move the
// window to its far corner and may act in any number, any order.
TEST_F(Faults, AStormOfResizesEndsOnTheFrameOfAFreshRun) {
  const OracleRun run = oracle({"C-DOWN", "C-RIGHT"});
  ViewerPane pane(options());
  expect_summary(pane, run);
  const int sizes[][2] = {{80, 25}, {81, 26}, {100, 30}, {132, 43}, {200, 60}, {79, 25},
                          {80, 24}, {40, 10}, {20, 5},  {10, 3},   {80, 25}, {120, 25}};
  const char* const keys[] = {"C-Down", "C-Right"};
  for (int i = 0; i < 200; ++i) {
    const auto& size = sizes[random_below(static_cast<int>(std::size(sizes)))];
    ASSERT_TRUE(pane.tmux().resize(size[0], size[1])) << pane.tmux().error();
    if (random_below(3) == 0) pane.tmux().send_keys({keys[random_below(2)]});
  }
  ASSERT_TRUE(pane.tmux().resize(70, 20));
  EXPECT_TRUE(pane.tmux().wait_for_text(NOTICE)) << describe(pane.tmux().last_screen());
  ASSERT_TRUE(pane.tmux().resize(80, 25));
  // The two keys once more, so that each has surely acted; typed ahead of a
  // redraw one may be dropped, and sent again it does no harm.
  bool shown = false;
  for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
    for (const char* key : keys) {
      const long long read_calls = pane.read_calls();
      pane.tmux().send_keys({key});
      ASSERT_TRUE(pane.wait_keys_handled(read_calls));
    }
    shown = pane.tmux().wait_for_screen(run.screens[2], scaled_limit(3s));
  }
  EXPECT_TRUE(shown) << describe(pane.tmux().last_screen()) << "\nexpected\n" << describe(run.screens[2]);
  EXPECT_TRUE(process_alive(pane.program_pid()));
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
  expect_clean_output(pane);
}

// In each view: too small, then large enough again - the view comes back
// whole, as a fresh run shows it.
TEST_F(Faults, EveryViewComesBackWholeAfterTheWindowWasTooSmall) {
  for (const ViewKeys& view : views()) {
    SCOPED_TRACE(view.name);
    const OracleRun run = oracle(host_keys_of(view.steps));
    ViewerPane pane(options());
    expect_summary(pane, run);
    ASSERT_EQ(play_steps(pane, view.steps, run), "");
    ASSERT_TRUE(pane.tmux().resize(60, 20));
    ASSERT_TRUE(pane.tmux().wait_for_text(NOTICE)) << describe(pane.tmux().last_screen());
    ASSERT_TRUE(pane.tmux().resize(100, 30));
    ASSERT_TRUE(pane.tmux().resize(80, 25));
    EXPECT_TRUE(pane.tmux().wait_for_screen(run.screens.back())) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
    EXPECT_EQ(terminal_given_back(pane), "");
  }
}

// A terminal that resets itself (kitty does, on its own Ctrl+Shift+Delete)
// loses the program's modes; every full repaint sends them again: cursor
// hidden, auto-wrap off, the keyboard protocols that report SHIFT+RETURN.
TEST_F(Faults, ModesAreSentAgainWithEveryFullRepaint) {
  const OracleRun run = oracle({"DOWN", "DOWN", "S-RETURN"});
  const struct {
    const char* name;
    int repaint;  // 0 a resize, 1 the small-window notice and back, 2 a stop and continue
  } repaints[] = {{"resize", 0}, {"small window", 1}, {"resume", 2}};
  for (const auto& repaint : repaints) {
    SCOPED_TRACE(repaint.name);
    ViewerPaneOptions o = options();
    o.job_control = true;  // a stop needs a shell with job control to take effect
    ViewerPane pane(o);
    expect_summary(pane, run);
    ASSERT_EQ(play_steps(pane, {{"Down", "DOWN"}, {"Down", "DOWN"}}, run), "");
    ASSERT_TRUE(pane.tmux().reset_terminal());
    ASSERT_EQ(pane.tmux().query("#{cursor_flag} #{wrap_flag}"), "1 1") << "the reset did not reset the modes";
    if (repaint.repaint == 0) {
      ASSERT_TRUE(pane.tmux().resize(100, 30));
    } else if (repaint.repaint == 1) {
      ASSERT_TRUE(pane.tmux().resize(60, 20));
      ASSERT_TRUE(pane.tmux().wait_for_text(NOTICE));
    } else {
      ASSERT_EQ(kill(pane.program_pid(), SIGTSTP), 0);
      ASSERT_NE(pane.wait_suspended(), "");
      pane.resume();
    }
    ASSERT_TRUE(pane.tmux().resize(80, 25));
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[2])) << describe(pane.tmux().last_screen());
    EXPECT_EQ(pane.tmux().query("#{cursor_flag} #{wrap_flag}"), "0 0");
    pane.tmux().send_keys({"S-Enter"});
    EXPECT_TRUE(pane.tmux().wait_for_screen(run.screens[3])) << "SHIFT+RETURN is no longer told from RETURN:\n"
                                                             << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"C-c"});
    EXPECT_EQ(pane.exit_status(), 130);
    EXPECT_EQ(terminal_given_back(pane), "");
  }
}

// --- the terminal closed under the program ----------------------------------------

// In every view, during a long read, in the small-window notice; with the
// hangup signal as it comes and with it ignored (nohup): the program ends
// within a second or two and does not spin meanwhile.
TEST_F(Faults, ClosingTheTerminalEndsTheProgramInEveryView) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;  // tmux keys into the view
    bool small = false;
    bool read = false;
  };
  std::vector<Case> cases;
  for (const ViewKeys& view : views()) {
    Case c{view.name, {}};
    for (const KeyStep& step : view.steps) c.keys.push_back(step.tmux);
    cases.push_back(c);
  }
  cases.push_back({"small-window notice", {}, true, false});
  for (const bool hangup_ignored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (hangup_ignored ? ", SIGHUP ignored" : ""));
      ViewerPane pane(options(hangup_ignored ? "trap '' HUP" : ""));
      ASSERT_TRUE(pane.ok()) << pane.error();
      ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
      for (const std::string& key : c.keys) {
        const long long read_calls = pane.read_calls();
        pane.tmux().send_keys({key});
        ASSERT_TRUE(pane.wait_keys_handled(read_calls));
      }
      if (c.small) {
        ASSERT_TRUE(pane.tmux().resize(60, 20));
        ASSERT_TRUE(pane.tmux().wait_for_text(NOTICE));
      }
      const pid_t pid = pane.program_pid();
      ASSERT_TRUE(process_alive(pid));
      long ticks = process_cpu_ticks(pid);
      const long ticks_before = ticks;
      pane.tmux().kill_pane();
      const bool gone = wait_until(
          [&] {
            const long now = process_cpu_ticks(pid);
            if (now >= 0) ticks = now;
            return !process_alive(pid);
          },
          2s);
      EXPECT_TRUE(gone) << "still running 2 s after its terminal closed, state " << process_state(pid);
      EXPECT_LT(ticks - ticks_before, 30) << "it used " << (ticks - ticks_before) << " clock ticks of CPU meanwhile";
      if (!gone) kill(pid, SIGKILL);
    }
  }
  // During the read of millions of entries (SIGHUP as it comes).
  make_big_month();
  ViewerPane pane(options());
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_text(SUMMARY_TITLE, 30s)) << describe(pane.tmux().last_screen());
  pane.tmux().send_keys({"C-Enter"});
  ASSERT_TRUE(pane.wait_input_read());
  const pid_t pid = pane.program_pid();
  pane.tmux().kill_pane();
  EXPECT_TRUE(wait_until([&] { return !process_alive(pid); }, scaled_limit(2s)))
      << "still reading " << scaled_limit(2s).count() << " ms after its terminal closed";
  if (process_alive(pid)) kill(pid, SIGKILL);
}

}  // namespace
