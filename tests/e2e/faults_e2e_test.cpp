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
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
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
#include "tests/support/process.h"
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
    const unsigned value = given != nullptr && given[0] != '\0'
                               ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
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

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignals,
    ::testing::Values(EndingSignal{SIGTERM, "TERM"}, EndingSignal{SIGHUP, "HUP"}, EndingSignal{SIGINT, "INT"},
                      EndingSignal{SIGQUIT, "QUIT"}, EndingSignal{SIGUSR1, "USR1"}, EndingSignal{SIGUSR2, "USR2"},
                      EndingSignal{SIGALRM, "ALRM"}, EndingSignal{SIGPIPE, "PIPE"}, EndingSignal{SIGXCPU, "XCPU"},
                      EndingSignal{SIGXFSZ, "XFSZ"}, EndingSignal{SIGVTALRM, "VTALRM"}, EndingSignal{SIGPROF, "PROF"}),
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
      ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[before.size()])) << "after the resume the terminal shows\n"
                                                                           << describe(pane.tmux().last_screen());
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
    ASSERT_TRUE(pane.tmux().wait_for_screen(run.screens[before.size()])) << "after fg the terminal shows\n"
                                                                         << describe(pane.tmux().last_screen());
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
                          {80, 24}, {40, 10}, {20, 5},   {10, 3},   {80, 25},  {120, 25}};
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
// --- tight limits -------------------------------------------------------------------

// The smallest address space (in KiB) at which the program gets through its
// start-up chain without a terminal, found by halving; 0 when none up to
// 4 GiB does.
rlim_t smallest_address_space_kib(const std::string& data_dir, const std::string& start_month) {
  const auto starts = [&](rlim_t kib) {
    ProcessCall call;
    call.argv = {LEDGRIX_EXECUTABLE, start_month};
    call.environment = {{"LC_ALL", utf8_locale_name()}, {"LEDGRIX", std::nullopt}};
    call.directory = data_dir;
    call.limits = {{RLIMIT_AS, kib * 1024}, {RLIMIT_CORE, 0}};
    const ProcessResult result = run_process(call);
    return result.status == 1 && result.err == "ledgrix-summary: needs a terminal\n";
  };
  rlim_t low = 1024;              // never enough
  rlim_t high = 4 * 1024 * 1024;  // 4 GiB
  if (!starts(high)) return 0;
  while (high - low > 16) {
    const rlim_t middle = low + (high - low) / 2;
    if (starts(middle)) high = middle;
    else low = middle;
  }
  return high;
}

// A stack of 128 KiB, and address spaces just above the smallest in which
// the program starts: it either runs (the summary, then Escape ends it) or
// ends, by a fault or a failed allocation, with the terminal given back.
TEST_F(Faults, TightStackAndMemoryLimitsNeverLeaveTheTerminalRaw) {
  if (SANITIZER_BUILD) GTEST_SKIP() << "skipped under the sanitizers, which cannot run under such limits";
  const rlim_t smallest = smallest_address_space_kib(data_.path(), ledger_.start_month);
  ASSERT_GT(smallest, 0u) << "the program never got through its start-up";
  std::vector<std::string> limits = {"ulimit -s 128"};
  for (const rlim_t extra : {0u, 64u, 256u, 1024u, 4096u})
    limits.push_back("ulimit -v " + std::to_string(smallest + extra));
  const OracleRun run = oracle({});
  for (const std::string& limit : limits) {
    SCOPED_TRACE(limit + " (the smallest address space to start in: " + std::to_string(smallest) + " KiB)");
    ViewerPaneOptions o = options();
    o.launcher = {"/bin/sh", "-c", limit + " && exec \"$@\"", "sh"};
    ViewerPane pane(o);
    ASSERT_TRUE(pane.ok()) << pane.error();
    // Runs and shows the summary, or has ended.
    const bool shown = wait_until([&] { return pane.ended() || pane.tmux().screen() == run.screens[0].text; }, 30s);
    ASSERT_TRUE(shown) << describe(pane.tmux().last_screen());
    if (!pane.ended()) {
      pane.tmux().send_keys({"Escape"});
      EXPECT_NE(pane.exit_status(), -1);
    }
    EXPECT_EQ(terminal_given_back(pane), "") << "status " << pane.exit_status() << ": " << pane.standard_error();
    if (limit == limits[0]) {
      EXPECT_EQ(pane.exit_status(), 0) << "a stack of 128 KiB is enough: " << pane.standard_error();
    }
  }
}

// --- a terminal that reads nothing ----------------------------------------------------

// The program on a pseudo-terminal of the test's own, whose reader (the
// test) can stop reading, as a stalled link or a frozen window does.
// `typed_ahead` is typed on it before the program starts.
class StalledTerminal {
 public:
  explicit StalledTerminal(const std::string& data_dir, const std::string& start_month,
                           const std::string& typed_ahead = "") {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    const std::string slave_name = name;
    resize(80, 25);
    slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0 || tcgetattr(slave_, &before_) != 0) return;
    if (!typed_ahead.empty() && !send(typed_ahead)) return;
    const std::string locale = utf8_locale_name();
    pid_ = fork();
    if (pid_ == 0) {
      // A session of its own with the terminal as its controlling one, so
      // that a resize reaches it as SIGWINCH.
      setsid();
      const int tty = open(slave_name.c_str(), O_RDWR);
      const int null_fd = open("/dev/null", O_WRONLY);
      if (tty < 0 || null_fd < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
      dup2(tty, STDIN_FILENO);
      dup2(tty, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (chdir(data_dir.c_str()) != 0) _exit(126);
      setenv("LC_ALL", locale.c_str(), 1);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("LEDGRIX");
      execl(LEDGRIX_EXECUTABLE, LEDGRIX_EXECUTABLE, start_month.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~StalledTerminal() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  StalledTerminal(const StalledTerminal&) = delete;
  StalledTerminal& operator=(const StalledTerminal&) = delete;

  bool ok() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void resize(int columns, int rows) const {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Reads what the program wrote until `text` has come `times` times.
  bool read_until(const std::string& text, std::chrono::milliseconds timeout, int times = 1) {
    const auto seen = [&] {
      int count = 0;
      for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size())) {
        ++count;
      }
      return count >= times;
    };
    return wait_until(
        [&] {
          struct pollfd fd = {master_, POLLIN, 0};
          char buffer[4096];
          while (poll(&fd, 1, 10) > 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            output_.append(buffer, static_cast<std::size_t>(n));
          }
          return seen();
        },
        timeout);
  }

  // Types `keys` on the terminal.
  bool send(const std::string& keys) const {
    return write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  // The terminal's output queue is full: whoever writes to it now waits.
  bool full() const {
    struct pollfd fd = {slave_, POLLOUT, 0};
    return poll(&fd, 1, 0) == 0;
  }

  // The exit status (128 + signal) once the program ended within `timeout`,
  // else -1.
  int wait_exit(std::chrono::milliseconds timeout) {
    wait_until(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return true;
        },
        timeout);
    return status_;
  }

  // "" when the line discipline is as the program found it.
  std::string termios_given_back() const {
    struct termios now {};
    if (tcgetattr(slave_, &now) != 0) return "cannot read the terminal's settings";
    std::string faults;
    if (now.c_iflag != before_.c_iflag) faults += "c_iflag; ";
    if (now.c_oflag != before_.c_oflag) faults += "c_oflag; ";
    if (now.c_cflag != before_.c_cflag) faults += "c_cflag; ";
    if (now.c_lflag != before_.c_lflag) faults += "c_lflag; ";
    for (std::size_t i = 0; i < NCCS; ++i) {
      if (now.c_cc[i] != before_.c_cc[i]) faults += "c_cc[" + std::to_string(i) + "]; ";
    }
    return faults;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  struct termios before_ {};
  std::string output_;
};

// Resizes force full repaints while the terminal reads nothing, until its
// queue is full and the program's writes wait on it; then one SIGTERM ends
// the program by that signal, with the line discipline given back.
TEST_F(Faults, AnEndingSignalEndsTheProgramWhileTheTerminalReadsNothing) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGHUP");
    StalledTerminal terminal(data_.path(), ledger_.start_month);
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(terminal.read_until("\x1b[?u", 30s)) << "full-screen mode never began";
    bool wide = false;
    const bool stalled = wait_until(
        [&] {
          wide = !wide;
          terminal.resize(wide ? 81 : 80, 25);
          const struct timespec pace = {0, 1000000};  // a resize each millisecond: the program repaints for each
          nanosleep(&pace, nullptr);
          return terminal.full();
        },
        60s);
    ASSERT_TRUE(stalled) << "the program never filled the terminal's queue";
    for (int i = 0; i < 20; ++i) terminal.resize(i % 2 == 0 ? 80 : 81, 25);  // repaints still wanted
    ASSERT_EQ(kill(terminal.pid(), signal_number), 0);
    // The goal is well under a second; the deadline allows for a loaded machine.
    EXPECT_EQ(terminal.wait_exit(SANITIZER_BUILD ? 40s : 10s), signal_status(signal_number));
    EXPECT_EQ(terminal.termios_given_back(), "");
  }
}

// Keys typed at the shell before the program was ready (an Escape, say,
// that would end it) are dropped, not taken for the first screen's: a key
// typed once the first frame is there is the first the program sees.
TEST_F(Faults, KeysTypedBeforeTheStartDoNotActOnTheFirstScreen) {
  StalledTerminal terminal(data_.path(), ledger_.start_month, "\x1b[27u\x1b[27u");
  ASSERT_TRUE(terminal.ok());
  ASSERT_TRUE(terminal.read_until("\x1b[?2026l", 30s)) << "no first frame";
  ASSERT_TRUE(terminal.send("\t"));
  // The savings list's frame shows that Tab was the first key taken.
  EXPECT_TRUE(terminal.read_until("\x1b[?2026l", 30s, 2)) << "the program took a key typed before it was ready";
  EXPECT_EQ(terminal.wait_exit(0s), -1) << "the program ended";
}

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
