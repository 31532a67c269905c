// Signal handling with the self-pipe pattern: the key wait polls the pipe's
// read end beside standard input, so that a signal that arrives just before
// poll starts is not missed, and a long read asks signals_pending() between
// its buffers. Handlers keep to async-signal-safe calls (write, read,
// sigaction, sigprocmask, raise, _exit, and tcsetattr for the two
// exceptions in signals.h).
#include "tty/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iterator>

#include "tty/terminal_mode.h"

namespace {

enum class Role : unsigned char {
  RESIZE,    // noted for the next frame
  CONTINUE,  // noted: the terminal modes are set again and the frame repainted
  STOP,      // noted: the main loop suspends the program as Ctrl+Z does
  END,       // noted: the main loop gives the terminal back, then the signal ends the process
  FAULT,     // the program cannot go on: the handler gives the terminal back
};

struct SignalEntry {
  int number;
  Role role;
};

// Every signal whose default action ends the process is here (the real-time
// signals, where the system has them, are added by signals_install), so that
// none of them can leave the user's terminal raw with its cursor hidden.
constexpr SignalEntry SIGNAL_TABLE[] = {
    {SIGWINCH, Role::RESIZE},
    {SIGCONT, Role::CONTINUE},
    {SIGTSTP, Role::STOP},
    {SIGHUP, Role::END},
    {SIGINT, Role::END},
    {SIGQUIT, Role::END},
    {SIGTERM, Role::END},
    {SIGUSR1, Role::END},
    {SIGUSR2, Role::END},
    {SIGPIPE, Role::END},
    {SIGALRM, Role::END},
    {SIGXCPU, Role::END},
    {SIGXFSZ, Role::END},
    {SIGVTALRM, Role::END},
    {SIGPROF, Role::END},
#ifdef __linux__
    // Ignored by default elsewhere (macOS), so only ours to handle here.
    {SIGIO, Role::END},
#endif
#ifdef SIGPWR
    {SIGPWR, Role::END},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Role::END},
#endif
#ifdef SIGEMT
    {SIGEMT, Role::FAULT},
#endif
    // Raised by the program's own failure (a fault, a failed assertion):
    // the main loop will not run again.
    {SIGSEGV, Role::FAULT},
    {SIGBUS, Role::FAULT},
    {SIGFPE, Role::FAULT},
    {SIGILL, Role::FAULT},
    {SIGTRAP, Role::FAULT},
    {SIGSYS, Role::FAULT},
    {SIGABRT, Role::FAULT},
};
constexpr std::size_t SIGNAL_COUNT = std::size(SIGNAL_TABLE);

int wake_pipe[2] = {-1, -1};

// Counted by the handlers (their only writers) and compared with the counts
// seen last, so that a signal arriving while the main loop reads them is
// never lost.
volatile sig_atomic_t handled_count = 0;
volatile sig_atomic_t resize_count = 0;
volatile sig_atomic_t resume_count = 0;
volatile sig_atomic_t stop_count = 0;
// The first ending signal; the main loop acts on it and never clears it.
volatile sig_atomic_t end_signal = 0;
sig_atomic_t handled_seen = 0;
sig_atomic_t resizes_seen = 0;
sig_atomic_t resumes_seen = 0;
sig_atomic_t stops_seen = 0;

// SIGTSTP was ignored when the program started: whoever started us has no
// way to continue a stopped process, so Ctrl+Z does nothing.
bool stop_ignored = false;

// Handlers that were in place before ours, for the faults (a sanitizer's,
// say) that get the signal back once the terminal is restored.
struct sigaction previous_action[SIGNAL_COUNT];

std::terminate_handler previous_terminate = nullptr;

void wake() {
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe already wakes the wait; the result does not matter.
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
  }
}

void note(volatile sig_atomic_t& counter) {
  counter = counter + 1;
  handled_count = handled_count + 1;
  wake();
}

struct sigaction default_action() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return action;
}

// The signal's default action, now. From a handler the signal is blocked
// until the handler returns, so it is unblocked to act before that.
[[noreturn]] void die_by(int signal_number) {
  const struct sigaction action = default_action();
  if (sigaction(signal_number, &action, nullptr) == 0) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
  }
  // The default action could not be had: the status a shell would show.
  _exit(128 + signal_number);
}

// The default stop, then our handler again; for a stop while the terminal
// holds nothing of ours, so nothing has to be given back first.
void stop_by_default() {
  const struct sigaction stop = default_action();
  struct sigaction ours {};
  if (sigaction(SIGTSTP, &stop, &ours) != 0) return;
  sigset_t only;
  sigset_t before;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &before);  // stopped here until continued
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // Cannot fail: the same action was in place a moment ago.
  sigaction(SIGTSTP, &ours, nullptr);
}

void on_resize(int) {
  const int saved_errno = errno;
  note(resize_count);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  note(resume_count);
  errno = saved_errno;
}

void on_stop(int) {
  const int saved_errno = errno;
  if (terminal_is_ours()) note(stop_count);
  else stop_by_default();
  errno = saved_errno;
}

void on_end(int signal_number) {
  if (!terminal_is_ours()) die_by(signal_number);
  if (end_signal != 0) {
    // The main loop has not acted on the first one: it is stuck (a write
    // to a terminal that takes nothing, say). Writing would block here too.
    terminal_give_back_line_discipline();
    die_by(signal_number);
  }
  const int saved_errno = errno;
  end_signal = signal_number;
  handled_count = handled_count + 1;
  wake();
  errno = saved_errno;
}

// A fault: the terminal back, then the handler that was there before. A
// real fault happens again when the handler returns and reaches that
// handler with its own context; one sent by kill() or raise() (abort) is
// sent again.
void on_fault(int signal_number, siginfo_t* info, void*) {
  terminal_emergency_restore();
  for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
    if (SIGNAL_TABLE[i].number != signal_number) continue;
    if (sigaction(signal_number, &previous_action[i], nullptr) != 0) die_by(signal_number);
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

// At exit: the terminal back, and an ending signal that came while the
// program was already on its way out still ends it by that signal.
void on_exit_restore() {
  terminal_emergency_restore();
  if (end_signal != 0) die_by(end_signal);
}

bool is_ignore(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// A signal whose handler cannot be installed (a number this system lacks)
// keeps its default action.
void install(int signal_number, Role role, struct sigaction* previous) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (role == Role::FAULT) {
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  } else {
    // Interrupted reads and writes resume by themselves; poll still returns
    // EINTR, which the key wait handles.
    action.sa_flags = SA_RESTART;
    switch (role) {
      case Role::RESIZE:
        action.sa_handler = on_resize;
        break;
      case Role::CONTINUE:
        action.sa_handler = on_continue;
        break;
      case Role::STOP:
        action.sa_handler = on_stop;
        break;
      default:
        action.sa_handler = on_end;
        break;
    }
  }
  sigaction(signal_number, &action, previous);
}

// The faults' handlers run here: a fault may be a stack overflow, and a
// handler on the stack that overflowed could not run at all. Static, so
// that no allocation is needed for it.
alignas(16) char fault_stack[64 * 1024];

void make_fault_stack() {
  stack_t stack{};
  stack.ss_sp = fault_stack;
  stack.ss_size = sizeof fault_stack;
  stack.ss_flags = 0;
  sigaltstack(&stack, nullptr);  // without it the handlers still run where they can
}

void make_wake_pipe() {
#if defined(__linux__)
  // Both flags in the one call, where the system has it.
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) == -1) wake_pipe[0] = wake_pipe[1] = -1;
#else
  if (pipe(wake_pipe) == -1) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return;
  }
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
#endif
}

}  // namespace

void signals_install() {
  make_fault_stack();
  make_wake_pipe();
  // One call a signal: each sets our handler and hands back the action it
  // replaced. An ending or stopping signal that was ignored when we started
  // (nohup, a job control-less shell) is ignored again at once. Every signal
  // is blocked meanwhile, so none reaches our handler in between: one that
  // came waits, and is discarded as the ignoring comes back.
  sigset_t all, before;
  sigfillset(&all);
  const bool blocked = sigprocmask(SIG_BLOCK, &all, &before) == 0;
  for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
    const SignalEntry& entry = SIGNAL_TABLE[i];
    install(entry.number, entry.role, &previous_action[i]);
    const bool keeps_ignore = entry.role == Role::END || entry.role == Role::STOP;
    if (keeps_ignore && is_ignore(previous_action[i])) {
      sigaction(entry.number, &previous_action[i], nullptr);
      if (entry.role == Role::STOP) stop_ignored = true;
    }
  }
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    struct sigaction previous {};
    install(number, Role::END, &previous);
    if (is_ignore(previous)) sigaction(number, &previous, nullptr);
  }
#endif
  if (blocked) sigprocmask(SIG_SETMASK, &before, nullptr);
  previous_terminate = std::set_terminate(on_terminate);
  std::atexit(on_exit_restore);
}

int signals_wake_fd() { return wake_pipe[0]; }

bool signals_pending() { return handled_count != handled_seen; }

SignalNotices signals_take() {
  if (wake_pipe[0] >= 0) {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {}
  }
  handled_seen = handled_count;
  const sig_atomic_t resizes = resize_count;
  const sig_atomic_t resumes = resume_count;
  const sig_atomic_t stops = stop_count;
  SignalNotices notices{resizes != resizes_seen, resumes != resumes_seen, stops != stops_seen, end_signal};
  resizes_seen = resizes;
  resumes_seen = resumes;
  stops_seen = stops;
  return notices;
}

void signals_end_by(int signal_number) { die_by(signal_number); }

void signals_stop_process() {
  if (stop_ignored) return;
  const struct sigaction stop = default_action();
  struct sigaction ours {};
  if (sigaction(SIGTSTP, &stop, &ours) != 0) return;
  kill(getpid(), SIGTSTP);  // the stop happens before kill returns
  // Cannot fail: the same action was in place a moment ago.
  sigaction(SIGTSTP, &ours, nullptr);
}
