// The signals the terminal host handles. Handlers only note what happened
// (and wake the key wait through a pipe), or give the terminal back before
// the process ends or stops; drawing is left to the main loop.
#pragma once

// Installs every handler, std::set_terminate and atexit. Signals that were
// ignored when the program started (nohup) stay ignored.
void signals_install();

// Becomes readable when a signal arrived that the key wait has to act on.
int signals_wake_fd();

struct SignalNotices {
  bool resized;  // SIGWINCH: the window size may have changed
  bool resumed;  // SIGCONT: the process was stopped and the terminal may show anything
};

// The notices since the last call; empties the wake pipe.
SignalNotices signals_take();
