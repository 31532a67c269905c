// Writing a whole block to a file descriptor: write() may take less than it
// is given, be interrupted by a signal or, on a descriptor someone made
// non-blocking, take nothing for now. Every writer of the program, the
// terminal's frames and the export's files alike, goes through this loop.
#pragma once

#include <cstddef>

// Writes all `length` bytes, retrying after EINTR and waiting in poll() while
// the descriptor takes nothing: for ever when `wait_ms` is -1, else up to
// `wait_ms` each time (then ETIMEDOUT). When `stop_fd` is not -1, the wait
// ends as soon as `stop_fd` is readable (a signal arrived) and the write gives
// up with ECANCELED. Uses only write() and poll(), so a signal handler may
// call it. 0 when everything was written, else the errno of the failed write
// (EIO for a write of nothing).
int write_all(int fd, const char* bytes, std::size_t length, int stop_fd = -1, int wait_ms = -1);
