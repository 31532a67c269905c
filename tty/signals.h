// The signals the terminal host handles, in one table (signals.cpp). A
// handler does no terminal I/O: it notes what happened and wakes the key
// wait through a pipe, and the main loop acts (tmux's way). Two exceptions,
// both because nothing else can act any more: a fault (SIGSEGV, SIGABRT, ...)
// gives the terminal back from its handler before the process dies, and a
// second ending signal that arrives while the main loop has not yet acted on
// the first gives back the line discipline (no output) and ends at once.
// While the terminal holds nothing of ours (before full-screen mode, after
// it), every signal acts at once as its default action would.
#pragma once

// Installs every handler of the table, std::set_terminate and atexit.
// Signals that were ignored when the program started (nohup) stay ignored.
void signals_install();

// Becomes readable when a handler ran.
int signals_wake_fd();

struct SignalNotices {
  bool resized;         // SIGWINCH: the window size may have changed
  bool resumed;         // SIGCONT: the process was stopped and the terminal may show anything
  bool stop_requested;  // SIGTSTP from outside: the main loop suspends the program
  int end_signal;       // a signal whose default action ends the process; 0 when none came
};

// True when a handler ran since the last signals_take. No system call, so
// that it can be asked between any two buffers of a long read.
bool signals_pending();

// The notices since the last call; empties the wake pipe.
SignalNotices signals_take();

// Ends the process by `signal_number` with its default action (the shell
// sees 143 for SIGTERM, 129 for SIGHUP). The terminal must have been given
// back already.
[[noreturn]] void signals_end_by(int signal_number);

// Ctrl+Z in the main loop: SIGTSTP back to its default action, this process
// alone stopped (not the process group: a shell or a pipe around us has its
// own say), and our handler in place again once the process is continued.
void signals_stop_process();
