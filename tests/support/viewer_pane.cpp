// The wrapper waits for a gate file, so that the capture is attached before
// the program writes its first byte, and prints a private mode request
// that tmux ignores ("CSI ? 7777 h") after the run, to mark where the
// program's output ends in the capture.
#include "tests/support/viewer_pane.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/build_kind.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* END_MARKER = "\x1b[?7777h";

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string trimmed_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The fields of /proc/<pid>/stat after the command name.
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

bool process_alive(pid_t pid) {
  const char state = process_state(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

char process_state(pid_t pid) {
  const std::vector<std::string> fields = stat_fields(pid);
  return fields.empty() ? 0 : fields[0][0];
}

long process_cpu_ticks(pid_t pid) {
  const std::vector<std::string> fields = stat_fields(pid);
  // utime and stime are fields 14 and 15 of the file, 12 and 13 after the name.
  if (fields.size() < 13) return -1;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

long process_user(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Uid:", 0) == 0) return std::atol(line.c_str() + 4);
  }
  return -1;
}

namespace {

constexpr const char* VIEWER_COMMAND_NAME = "ledgrix-summary";

std::string first_line_of(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The viewer's process: `pid` itself or a descendant (a launcher such as
// strace runs it as a child); 0 when none is found.
pid_t find_viewer(pid_t pid, int depth = 0) {
  const std::string base = "/proc/" + std::to_string(pid);
  if (first_line_of(base + "/comm") == VIEWER_COMMAND_NAME) return pid;
  if (depth > 4) return 0;
  std::istringstream children(first_line_of(base + "/task/" + std::to_string(pid) + "/children"));
  for (long child; children >> child;) {
    if (const pid_t found = find_viewer(static_cast<pid_t>(child), depth + 1)) return found;
  }
  return 0;
}

}  // namespace

KeyWait viewer_key_wait(pid_t pid) {
  const pid_t viewer = pid > 0 ? find_viewer(pid) : 0;
  if (viewer == 0) return KeyWait::UNKNOWN;
  // "number arguments... stack pc" while blocked in a system call,
  // "running" or "-1 ..." otherwise.
  std::istringstream call(first_line_of("/proc/" + std::to_string(viewer) + "/syscall"));
  std::string number;
  std::string descriptors;
  std::string count;
  std::string timeout;
  if (!(call >> number)) return KeyWait::UNKNOWN;
  if (!(call >> descriptors >> count >> timeout)) return KeyWait::BUSY;
  const long call_number = std::strtol(number.c_str(), nullptr, 10);
  const unsigned long long timeout_value = std::strtoull(timeout.c_str(), nullptr, 16);
#if defined(SYS_poll)
  // poll's third argument is the timeout in milliseconds, -1 for none.
  if (call_number == SYS_poll) return static_cast<int>(timeout_value) == -1 ? KeyWait::WAITING : KeyWait::BUSY;
#endif
#if defined(SYS_ppoll)
  // ppoll's third is a pointer to the timeout, null for none.
  if (call_number == SYS_ppoll) return timeout_value == 0 ? KeyWait::WAITING : KeyWait::BUSY;
#endif
  return KeyWait::BUSY;
}

std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit) { return SANITIZER_BUILD ? limit * 5 : limit; }

namespace {

// One counter of /proc/PID/io ("rchar", "syscr") for the viewer started by
// `pid`; -1 where it cannot be had.
long long viewer_io_counter(pid_t pid, const std::string& name) {
  const pid_t viewer = pid > 0 ? find_viewer(pid) : 0;
  if (viewer == 0) return -1;
  std::ifstream in("/proc/" + std::to_string(viewer) + "/io");
  const std::string key = name + ":";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
  }
  return -1;
}

}  // namespace

long long viewer_read_calls(pid_t pid) { return viewer_io_counter(pid, "syscr"); }

bool wait_for_key_wait(pid_t pid, long long read_calls_before, std::chrono::milliseconds timeout) {
  // The terminal hands the bytes on to the program's side a moment after
  // they were sent, so only a read since then shows that they arrived.
  if (read_calls_before < 0 || viewer_key_wait(pid) == KeyWait::UNKNOWN) {
    std::this_thread::sleep_for(scaled_limit(std::chrono::milliseconds(100)));
    return true;
  }
  return wait_until(
      [&] { return viewer_read_calls(pid) > read_calls_before && viewer_key_wait(pid) == KeyWait::WAITING; }, timeout);
}

long long ViewerPane::read_calls() { return viewer_read_calls(program_pid()); }

bool ViewerPane::wait_keys_handled(long long read_calls_before, std::chrono::milliseconds timeout) {
  return wait_input_read(timeout) && wait_for_key_wait(program_pid(), read_calls_before, timeout);
}

bool wait_for_keys_handled(TmuxSession& tmux, pid_t pid, long long read_calls_before,
                           std::chrono::milliseconds timeout) {
  tmux.query("#{pane_pid}");
  return wait_for_key_wait(pid, read_calls_before, timeout);
}

long long viewer_bytes_read(pid_t pid) { return viewer_io_counter(pid, "rchar"); }

bool wait_for_reading(pid_t pid, long long bytes, std::chrono::milliseconds timeout) {
  if (viewer_bytes_read(pid) < 0) {
    std::this_thread::sleep_for(scaled_limit(std::chrono::milliseconds(100)));
    return true;
  }
  return wait_until([&] { return viewer_bytes_read(pid) > bytes; }, timeout);
}

ViewerPane::ViewerPane(ViewerPaneOptions options) : options_(std::move(options)) {
  state_.write("run.sh", script());
  const std::string shell = options_.job_control ? "bash" : "sh";
  tmux_ = std::make_unique<TmuxSession>(shell + " " + shell_quoted(state_.file("run.sh")), options_.data_dir,
                                        options_.columns, options_.rows, options_.term);
  if (!tmux_->ok()) return;
  tty_ = tmux_->query("#{pane_tty}");
  title_at_start_ = tmux_->query("#{pane_title}");
  if (!tmux_->pipe_output("cat >> " + shell_quoted(state_.file("output")))) {
    error_ = "cannot capture the pane's output: " + tmux_->error();
    return;
  }
  state_.write("go", "");
}

ViewerPane::~ViewerPane() = default;

std::string ViewerPane::error() const {
  if (!tmux_) return "no tmux session";
  if (!tmux_->ok()) return tmux_->error();
  return error_;
}

std::string ViewerPane::script() const {
  const std::string s = state_.path() + "/";
  const std::string locale = utf8_locale_name();
  std::string run;
  for (const std::string& word : options_.launcher) run += shell_quoted(word) + " ";
  run += shell_quoted(options_.executable);
  for (const std::string& argument : options_.arguments) run += " " + shell_quoted(argument);
  std::string text = std::string(options_.job_control ? "set -m\n" : "") + "while [ ! -e " + shell_quoted(s + "go") +
                     " ]; do sleep 0.01; done\n" + "stty -g > " + shell_quoted(s + "before") + "\n" +
                     "LC_ALL=" + locale + "; export LC_ALL; unset LEDGRIX\n" + options_.prelude + "\n" +
                     // The process id from the process itself, before it
                     // becomes the program; only the program's standard
                     // error goes to the file (bash's job control needs its
                     // own on the terminal).
                     "sh -c 'echo $$ > \"$1\"; shift; exec \"$@\"' sh " + shell_quoted(s + "pid") + " " + run +
                     (options_.stderr_to_terminal ? "" : " 2>> " + shell_quoted(s + "stderr")) + "\n" + "status=$?\n";
  if (options_.job_control) {
    // Stopped (128 + SIGTSTP): note the terminal's settings, wait for the
    // test, continue the job in the foreground.
    text +=
        "while [ $status -eq 148 ]; do\n"
        "  stty -g > " +
        shell_quoted(s + "suspended.tmp") + " && mv " + shell_quoted(s + "suspended.tmp") + " " +
        shell_quoted(s + "suspended") + "\n" + "  while [ ! -e " + shell_quoted(s + "resume") +
        " ]; do sleep 0.01; done\n" + "  rm -f " + shell_quoted(s + "resume") + "\n" +
        "  fg > /dev/null\n"
        "  status=$?\n"
        "done\n";
  }
  text += "stty -g > " + shell_quoted(s + "after") + "\n" + "printf '\\033[?7777h'\n" + "echo $status > " +
          shell_quoted(s + "status.tmp") + " && mv " + shell_quoted(s + "status.tmp") + " " +
          shell_quoted(s + "status") + "\n" + "exec sleep 600\n";
  return text;
}

pid_t ViewerPane::program_pid() {
  if (pid_ == 0 && wait_until([&] { return !read_text_file(state_.file("pid")).empty(); }, 10s)) {
    pid_ = static_cast<pid_t>(std::atoi(read_text_file(state_.file("pid")).c_str()));
  }
  return pid_;
}

int ViewerPane::exit_status(std::chrono::milliseconds timeout) {
  if (!wait_until([&] { return ended(); }, timeout)) return -1;
  return std::atoi(read_text_file(state_.file("status")).c_str());
}

bool ViewerPane::ended() const { return exists(state_.file("status")); }

std::string ViewerPane::stty_before() const { return trimmed_line(read_text_file(state_.file("before"))); }

std::string ViewerPane::stty_after() const { return trimmed_line(read_text_file(state_.file("after"))); }

std::string ViewerPane::stty_now() {
  std::string command = "stty -g < " + shell_quoted(tty_) + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return trimmed_line(text);
}

std::string ViewerPane::wait_suspended(std::chrono::milliseconds timeout) {
  const std::string file = state_.file("suspended");
  if (!wait_until([&] { return exists(file); }, timeout)) return "";
  std::string settings = trimmed_line(read_text_file(file));
  state_.remove("suspended");
  return settings;
}

void ViewerPane::resume() { state_.write("resume", ""); }

std::string ViewerPane::terminal_output() {
  const bool finished = ended();
  if (finished) {
    // tmux hands the bytes on to the capture a moment later.
    wait_until([&] { return read_text_file(state_.file("output")).find(END_MARKER) != std::string::npos; }, 5s);
  }
  std::string output = read_text_file(state_.file("output"));
  const std::size_t end = output.find(END_MARKER);
  if (end != std::string::npos) output.resize(end);
  return output;
}

std::string ViewerPane::standard_error() const { return read_text_file(state_.file("stderr")); }

int ViewerPane::unread_input() {
  if (tty_.empty()) return -1;
  // Not the controlling terminal of this process, and never blocking.
  const int fd = open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int waiting = 0;
  const int result = ioctl(fd, FIONREAD, &waiting);
  close(fd);
  return result == 0 ? waiting : -1;
}

bool ViewerPane::wait_input_read(std::chrono::milliseconds timeout) {
  // A round trip to the server first: the keys sent so far have then been
  // written to the terminal.
  tmux_->query("#{pane_pid}");
  return wait_until([&] { return unread_input() == 0; }, timeout);
}

std::string terminal_given_back(ViewerPane& pane) {
  std::string faults;
  const std::string before = pane.stty_before();
  const std::string after = pane.stty_after();
  if (before.empty()) faults += "no terminal settings from before the run; ";
  if (after != before) faults += "stty -g after the run \"" + after + "\" is not \"" + before + "\"; ";
  const std::string flags = pane.tmux().query("#{cursor_flag} #{wrap_flag} #{alternate_on}");
  if (flags != "1 1 0") faults += "cursor, auto-wrap, alternate screen: \"" + flags + "\" (expected \"1 1 0\"); ";
  return faults;
}
