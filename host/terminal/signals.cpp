// Signal handling with the self-pipe pattern: the key wait polls the pipe's
// read end beside standard input, so that a resize or a resume that arrives
// just before poll starts is not missed. Every handler keeps to
// async-signal-safe calls (write, read, tcsetattr, sigaction, sigprocmask,
// raise).
#include "host/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <initializer_list>

#include "host/terminal/terminal_mode.h"

namespace {

int wake_pipe[2] = {-1, -1};
// Counted by the handlers (their only writers) and compared with the counts
// seen last, so that a signal arriving while the main loop reads them is
// never lost.
volatile sig_atomic_t resize_count = 0;
volatile sig_atomic_t resume_count = 0;
sig_atomic_t resizes_seen = 0;
sig_atomic_t resumes_seen = 0;

// Handlers that were in place before ours, for the faults (a sanitizer's,
// say) that get the signal back once the terminal is restored.
struct sigaction previous_fault_action[4];
constexpr int FAULT_SIGNALS[4] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

std::terminate_handler previous_terminate = nullptr;

void wake() {
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe already wakes the wait; the result does not matter.
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
  }
}

void on_resize(int) {
  const int saved_errno = errno;
  resize_count = resize_count + 1;
  wake();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  resume_count = resume_count + 1;
  wake();
  errno = saved_errno;
}

void on_stop(int) {
  const int saved_errno = errno;
  if (terminal_suspend_and_resume()) resume_count = resume_count + 1;
  wake();
  errno = saved_errno;
}

// The terminal back, then the signal's own default action: the process ends
// as the signal says (the shell sees 143 for SIGTERM, 129 for SIGHUP).
void on_end(int signal_number) {
  terminal_emergency_restore();
  struct sigaction default_action;
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  default_action.sa_flags = 0;
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// A fault: the terminal back, then the handler that was there before. A
// real fault happens again when the handler returns and reaches that
// handler with its own context; one sent by kill() is sent again.
void on_fault(int signal_number, siginfo_t* info, void*) {
  terminal_emergency_restore();
  for (int i = 0; i < 4; ++i) {
    if (FAULT_SIGNALS[i] == signal_number) sigaction(signal_number, &previous_fault_action[i], nullptr);
  }
  if (info == nullptr || info->si_code <= 0) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
  }
}

void on_terminate() {
  terminal_emergency_restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void on_exit_restore() { terminal_emergency_restore(); }

void install(int signal_number, void (*handler)(int), bool keep_if_ignored) {
  struct sigaction action;
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes resume by themselves; poll still returns
  // EINTR, which the key wait handles.
  action.sa_flags = SA_RESTART;
  if (keep_if_ignored) {
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  }
  sigaction(signal_number, &action, nullptr);
}

void make_wake_pipe() {
  if (pipe(wake_pipe) == -1) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return;
  }
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

}  // namespace

void signals_install() {
  make_wake_pipe();
  install(SIGWINCH, on_resize, false);
  install(SIGCONT, on_continue, false);
  install(SIGTSTP, on_stop, true);
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) install(signal_number, on_end, true);
  install(SIGABRT, on_end, false);  // a failed assertion
  for (int i = 0; i < 4; ++i) {
    struct sigaction action;
    action.sa_sigaction = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(FAULT_SIGNALS[i], &action, &previous_fault_action[i]);
  }
  previous_terminate = std::set_terminate(on_terminate);
  std::atexit(on_exit_restore);
}

int signals_wake_fd() { return wake_pipe[0]; }

SignalNotices signals_take() {
  if (wake_pipe[0] >= 0) {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  const sig_atomic_t resizes = resize_count;
  const sig_atomic_t resumes = resume_count;
  SignalNotices notices{resizes != resizes_seen, resumes != resumes_seen};
  resizes_seen = resizes;
  resumes_seen = resumes;
  return notices;
}
