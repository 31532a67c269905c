// Writing a whole block to a file descriptor: write() may take less than it
// is given, be interrupted by a signal or, on a non-blocking descriptor, take
// nothing for now. Every writer of the program, the terminal's frames and the
// export's files alike, goes through this one loop.
#pragma once

#include <cstddef>

// Writes from `bytes`, advancing `bytes` and `length` past what was written,
// retrying after EINTR and waiting in poll() while the descriptor takes
// nothing: for ever when `budget_ms` is -1, else for at most `budget_ms` in
// all (then ETIMEDOUT). When `stop_fd` is not -1, a wait ends as soon as
// `stop_fd` is readable (a signal arrived) and the write stops with
// ECANCELED, so that the caller can act on the signal and go on. Uses only
// write(), poll() and clock_gettime(), so a signal handler may call it.
// 0 when everything was written, else the errno that stopped it (EIO for a
// write of nothing or a descriptor that failed).
int write_waiting(int fd, const char*& bytes, std::size_t& length, int stop_fd, int budget_ms);

// The same for a block that must go whole or not at all.
inline int write_all(int fd, const char* bytes, std::size_t length, int stop_fd = -1, int budget_ms = -1) {
  return write_waiting(fd, bytes, length, stop_fd, budget_ms);
}
