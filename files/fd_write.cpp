/*
 * Alternates write() with poll(): the descriptor is written until it refuses with EAGAIN, and only
 * then are the time left and the stop descriptor looked at.
 */
#include "files/fd_write.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

long long now_ms() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int write_waiting(int fd, const char*& bytes, std::size_t& length, int stop_fd, int budget_ms) {
  // Fixed once, so that all waits share one budget: with 500 ms, a first wait of 200 leaves 300
  // for the next.
  const long long deadline = budget_ms >= 0 ? now_ms() + budget_ms : 0;
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) return EIO;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    int timeout = -1;
    if (budget_ms >= 0) {
      const long long left = deadline - now_ms();
      if (left <= 0) return ETIMEDOUT;
      timeout = static_cast<int>(left);
    }
    struct pollfd wait_for[2] = {{fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
    const int ready = poll(wait_for, stop_fd >= 0 ? 2 : 1, timeout);
    // A timeout (0) or EINTR falls through to another write(); the deadline ends the loop only if
    // that write is refused too.
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0 && stop_fd >= 0 && (wait_for[1].revents & POLLIN) != 0) return ECANCELED;
    if (ready > 0 && (wait_for[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return EIO;
  }
  return 0;
}
