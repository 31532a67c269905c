// The real viewer in a tmux pane with everything a robustness test watches
// around it: a shell wrapper notes the terminal's settings ("stty -g")
// before and after the run, the program's process id and its exit status;
// every byte the pane's programs write to the terminal is captured (tmux
// pipe-pane, attached before the program starts); the program's standard
// error goes to a file. The test can also ask whether the program has read
// the keys sent so far, and read the terminal's settings while it runs.
//
// Each pane has its own private tmux server, so tests run in parallel.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/tmux_session.h"

struct ViewerPaneOptions {
  std::string data_dir;                         // the current directory of the run
  std::vector<std::string> arguments = {"4"};   // after the program's name
  std::vector<std::string> launcher;            // words before the program (strace, setpriv ...)
  std::string executable = LEDGRIX_EXECUTABLE;  // the program itself
  std::string prelude;                          // shell lines before the run (traps, ulimit)
  bool job_control = false;         // bash with job control: Ctrl+Z stops the program and the shell waits for resume()
  bool stderr_to_terminal = false;  // the program's standard error on the terminal, not in standard_error()
  int columns = 80;
  int rows = 25;
  std::string term = TMUX_TERM;  // the pane's TERM (see tmux_session.h)
};

class ViewerPane {
 public:
  explicit ViewerPane(ViewerPaneOptions options);
  ~ViewerPane();
  ViewerPane(const ViewerPane&) = delete;
  ViewerPane& operator=(const ViewerPane&) = delete;

  bool ok() const { return tmux_ && tmux_->ok() && error_.empty(); }
  std::string error() const;
  TmuxSession& tmux() { return *tmux_; }

  // The process id of the program (of the launcher's first word when there
  // is a launcher); 0 when it did not start within a few seconds.
  pid_t program_pid();
  // The shell's exit status of the run (128 + n after signal n); -1 when it
  // has not ended within `timeout`.
  int exit_status(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool ended() const;

  // "stty -g" before the run and after it (after: "" until it ended).
  std::string stty_before() const;
  std::string stty_after() const;
  // "stty -g" of the pane's terminal now, read from outside.
  std::string stty_now();

  // With job_control: waits until the program has been stopped and the
  // shell noted the terminal's settings (returned), then lets the shell
  // continue it. "" when it was not stopped within the timeout.
  std::string wait_suspended(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void resume();

  // The pane's title when the run began (to see that no data changed it).
  const std::string& title_at_start() const { return title_at_start_; }

  // Every byte written to the terminal so far; once the run ended, up to
  // its end exactly (the wrapper's own marker removed).
  std::string terminal_output();
  // What the program wrote to standard error.
  std::string standard_error() const;

  // Bytes sent to the pane that the program has not read yet; -1 when the
  // terminal cannot be asked.
  int unread_input();
  // Waits until the program has read every byte sent so far.
  bool wait_input_read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The viewer's read calls so far, taken before keys that change nothing
  // are sent; then waits until it has read and handled them and waits for
  // the next key (see wait_for_key_wait).
  long long read_calls();
  bool wait_keys_handled(long long read_calls_before, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  const std::string& tty() const { return tty_; }
  std::string state_file(const std::string& name) const { return state_.file(name); }

 private:
  std::string script() const;

  ViewerPaneOptions options_;
  TempDir state_;
  std::unique_ptr<TmuxSession> tmux_;
  std::string error_;
  std::string tty_;
  std::string title_at_start_;
  pid_t pid_ = 0;
};

// "" when the terminal is as the program found it: "stty -g" the same
// after the run as before it, the cursor shown, auto-wrap on, never the
// alternate screen; else what differs.
std::string terminal_given_back(ViewerPane& pane);

// Process facts from /proc (Linux): alive and not a zombie; its state letter
// ('R', 'S', 'T' stopped, 'Z' zombie, 0 when gone); user plus system CPU
// time in clock ticks (-1 when gone).
bool process_alive(pid_t pid);
char process_state(pid_t pid);
long process_cpu_ticks(pid_t pid);
// The real user id it runs as; -1 when gone.
long process_user(pid_t pid);

// Whether the viewer running as `pid` (or as a descendant of it, below a
// launcher) waits for a key: blocked in poll or ppoll without a timeout,
// having handled everything it read. UNKNOWN where /proc cannot tell (not
// Linux, or the process is gone).
enum class KeyWait { WAITING, BUSY, UNKNOWN };
KeyWait viewer_key_wait(pid_t pid);

// How many read calls the viewer running as `pid` (or below it) has made;
// -1 where /proc cannot tell.
long long viewer_read_calls(pid_t pid);

// For a test whose key changes nothing that could be seen, so that the next
// one is not typed ahead and dropped: waits until the viewer has read since
// it made `read_calls_before` read calls (taken before the key was sent)
// and waits for its next key again. Where /proc cannot tell, a pause of
// 100 ms, five times as long under the sanitizers. False when the deadline
// passed first.
bool wait_for_key_wait(pid_t pid, long long read_calls_before,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The same for a viewer run in a plain tmux session, after a round trip to
// its server (the keys sent so far are then written to the terminal).
bool wait_for_keys_handled(TmuxSession& tmux, pid_t pid, long long read_calls_before,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The bytes the viewer started by `pid` (itself or the shell before it) has
// read so far by read() and its kin, from /proc; -1 where that cannot be
// had (no /proc, no viewer yet).
long long viewer_bytes_read(pid_t pid);

// Waits until the viewer running as `pid` (or below it) has read more than
// `bytes` bytes from its files in all, for a test that must act while a
// long read runs. Where /proc cannot tell, a pause of 100 ms, five times as
// long under the sanitizers. False when the deadline passed first.
bool wait_for_reading(pid_t pid, long long bytes, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A time limit for a step of the program, longer under the sanitizers,
// where every instruction costs several times as much.
std::chrono::milliseconds scaled_limit(std::chrono::milliseconds limit);

// The shell's status for a run ended by a signal.
inline int signal_status(int signal_number) { return 128 + signal_number; }
