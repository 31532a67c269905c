// The viewer's promise to its data: it opens files for reading only and
// never creates, writes, renames, removes, truncates, locks or changes the
// permissions of anything. The real program runs under strace in a real
// terminal (tmux) through every view, and every way out; any system call
// that could change a file - made or only attempted, on any path - fails
// the test.
//
// Writing to the terminal is writing to a descriptor the program was given,
// which no open shows. Should the program ever open its terminal itself
// (/dev/tty or the pane's device), reading and writing it is allowed, but
// never creating, truncating or appending.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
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

// System calls that change a file or its entry whatever their arguments.
const char* const CHANGING_CALLS[] = {
    "creat",        "rename",    "renameat",        "renameat2",       "unlink",
    "unlinkat",     "rmdir",     "truncate",        "ftruncate",       "fallocate",
    "link",         "linkat",    "symlink",         "symlinkat",       "mkdir",
    "mkdirat",      "mknod",     "mknodat",         "chmod",           "fchmod",
    "fchmodat",     "fchmodat2", "chown",           "fchown",          "lchown",
    "fchownat",     "utime",     "utimes",          "utimensat",       "futimesat",
    "setxattr",     "lsetxattr", "fsetxattr",       "removexattr",     "lremovexattr",
    "fremovexattr", "flock",     "copy_file_range", "sync_file_range", "name_to_handle_at",
};

// The call's name in one line of strace's output ("1234 openat(...) = 3",
// "1234 <... openat resumed>...").
std::string call_name(const std::string& line) {
  std::size_t at = line.find_first_not_of("0123456789");
  if (at == std::string::npos || at == 0) return "";
  at = line.find_first_not_of(' ', at);
  if (at == std::string::npos) return "";
  const std::string resumed = "<... ";
  if (line.compare(at, resumed.size(), resumed) == 0) at += resumed.size();
  const std::size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", at);
  if (end == std::string::npos || end == at) return "";
  // "name(" for a call, "name resumed>" for the rest of one.
  if (line[end] != '(' && line.compare(end, 9, " resumed>") != 0) return "";
  return line.substr(at, end - at);
}

// "" when the line cannot change a file, else why it can.
std::string changing(const std::string& line, const std::string& terminal) {
  const std::string name = call_name(line);
  if (name.empty()) return "";
  for (const char* changing_call : CHANGING_CALLS) {
    if (name == changing_call) return name + " changes a file";
  }
  if (name == "open" || name == "openat" || name == "openat2" || name == "open_by_handle_at") {
    const bool creates = line.find("O_CREAT") != std::string::npos || line.find("O_TRUNC") != std::string::npos ||
                         line.find("O_APPEND") != std::string::npos || line.find("O_TMPFILE") != std::string::npos;
    const bool writes = line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos;
    const bool own_terminal = line.find("\"/dev/tty\"") != std::string::npos ||
                              (!terminal.empty() && line.find("\"" + terminal + "\"") != std::string::npos);
    if (creates) return "an open that creates, truncates or appends";
    if (writes && !own_terminal) return "an open for writing";
    return "";
  }
  if (name == "fcntl" || name == "fcntl64") {
    for (const char* lock : {"F_SETLK", "F_SETLKW", "F_OFD_SETLK", "F_OFD_SETLKW", "F_SETLEASE"}) {
      if (line.find(std::string(lock) + ",") != std::string::npos) return std::string("a lock (") + lock + ")";
    }
    return "";
  }
  if (name == "mmap" || name == "mmap2") {
    // A shared writable mapping of a file writes to it.
    if (line.find("PROT_WRITE") != std::string::npos && line.find("MAP_SHARED") != std::string::npos &&
        line.find("MAP_ANONYMOUS") == std::string::npos) {
      return "a shared writable mapping";
    }
  }
  return "";
}

// Every line of a trace that could change a file, with why.
std::string changes_in_trace(const std::string& path, const std::string& terminal) {
  std::ifstream in(path);
  std::string faults;
  for (std::string line; std::getline(in, line);) {
    const std::string why = changing(line, terminal);
    if (!why.empty()) faults += why + ": " + line + "\n";
  }
  return faults;
}

bool strace_works() { return std::system("strace -qq -o /dev/null -e trace=%file true > /dev/null 2>&1") == 0; }

class ReadOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    if (!strace_works())
      SKIP_FOR_MISSING_TOOL("strace", "strace is missing or cannot trace here (tools/install-deps installs it)");
    ledger_ = browse_ledger();
    write_browse_ledger(data_, ledger_);
  }

  // The program as a child of strace, everything that touches files or
  // descriptors written to the trace. The leak checker of a sanitizer build
  // cannot run under a tracer, so it is turned off.
  ViewerPaneOptions traced() const {
    ViewerPaneOptions options;
    options.data_dir = data_.path();
    options.arguments = {ledger_.start_month};
    options.launcher = {"strace", "-f",         "-qq", "-o", trace_.file("trace"), "-e", "trace=%file,%desc",
                        "-e",     "signal=none"};
    options.prelude = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0; export ASAN_OPTIONS";
    return options;
  }

  void expect_read_only(const std::string& terminal) const {
    const std::string trace = read_text_file(trace_.file("trace"));
    EXPECT_NE(trace.find("LEDGRIX.DAT\", O_RDONLY"), std::string::npos)
        << "the trace does not show the category file being read: it traced nothing useful";
    EXPECT_EQ(changes_in_trace(trace_.file("trace"), terminal), "");
  }

  // The program itself: strace's child.
  static pid_t traced_child(pid_t strace_pid) {
    pid_t child = 0;
    wait_until(
        [&] {
          std::ifstream in("/proc/" + std::to_string(strace_pid) + "/task/" + std::to_string(strace_pid) + "/children");
          in >> child;
          return child > 0;
        },
        5s);
    return child;
  }

  TempDir data_;
  TempDir trace_;
  BrowseLedger ledger_;
};

// The check itself, on a program that does change files: each kind of
// change shows in the trace and is caught.
TEST_F(ReadOnly, TheCheckSeesEveryKindOfChange) {
  const std::string command = "cd " + shell_quoted(trace_.path()) +
                              " && strace -f -qq -o trace -e trace=%file,%desc -e signal=none sh -c "
                              "': > f; mv f g; rm g; mkdir d; chmod 700 d; truncate -s 0 t; ln -s x y; "
                              "flock k true; touch -d 2020-01-01 t; rmdir d' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string faults = changes_in_trace(trace_.file("trace"), "");
  for (const char* kind :
       {"an open that creates", "renameat2 changes", "unlinkat changes", "mkdir changes", "fchmodat changes",
        "ftruncate changes", "symlinkat changes", "flock changes", "utimensat changes"}) {
    EXPECT_NE(faults.find(kind), std::string::npos) << kind << " not caught in:\n" << faults;
  }
}

TEST_F(ReadOnly, EveryViewReadsAndNothingElse) {
  const std::vector<KeyStep> steps = every_view_steps();
  std::vector<std::string> keys = host_keys_of(steps);
  keys.push_back("ESC");
  const OracleRun oracle = run_oracle(data_.path(), {ledger_.start_month}, keys);
  ASSERT_TRUE(oracle.ended);
  ViewerPane pane(traced());
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_screen(oracle.screens[0], 30s)) << describe(pane.tmux().last_screen());
  EXPECT_EQ(play_steps(pane, steps, oracle, 0, 30s), "");
  pane.tmux().send_keys({"Escape"});
  EXPECT_EQ(pane.exit_status(30s), 0) << pane.standard_error();
  expect_read_only(pane.tty());
}

TEST_F(ReadOnly, EveryWayOutReadsAndNothingElse) {
  // Ctrl+C from the detail viewer, SIGTERM in the pop-up, SIGHUP in the
  // savings list: the ways out that do not pass through the summary's ESC.
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int signal_number;  // 0: Ctrl+C
    int status;
  } endings[] = {
      {"Ctrl+C", {"C-Enter"}, 0, 130},
      {"SIGTERM", {"DC"}, SIGTERM, signal_status(SIGTERM)},
      {"SIGHUP", {"Tab"}, SIGHUP, signal_status(SIGHUP)},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    trace_.remove("trace");
    ViewerPane pane(traced());
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_text("こもれびやの家計簿.集計", 30s)) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys(ending.keys);
    ASSERT_TRUE(pane.tmux().wait_for_text("復帰_<", 30s)) << describe(pane.tmux().last_screen());
    if (ending.signal_number == 0) {
      pane.tmux().send_keys({"C-c"});
    } else {
      const pid_t program = traced_child(pane.program_pid());
      ASSERT_GT(program, 0);
      ASSERT_EQ(kill(program, ending.signal_number), 0);
    }
    EXPECT_EQ(pane.exit_status(30s), ending.status) << pane.standard_error();
    expect_read_only(pane.tty());
  }
}

}  // namespace
