#include "files/fd_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Waits until `fd` takes more or `stop_fd` has something to read. 0 to go
// on, else the errno that ends the write.
int wait_until_writable(int fd, int stop_fd, int wait_ms) {
  struct pollfd wait_for[2] = {{fd, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
  const nfds_t count = stop_fd >= 0 ? 2 : 1;
  for (;;) {
    const int ready = poll(wait_for, count, wait_ms);
    if (ready < 0 && errno == EINTR) {
      if (stop_fd >= 0) continue;  // the stop descriptor says whether to give up
      return 0;                    // no stop descriptor: try the write again
    }
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    if (count == 2 && (wait_for[1].revents & POLLIN) != 0) return ECANCELED;
    if ((wait_for[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return EIO;
    if ((wait_for[0].revents & POLLOUT) != 0) return 0;
  }
}

}  // namespace

int write_all(int fd, const char* bytes, std::size_t length, int stop_fd, int wait_ms) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int error = wait_until_writable(fd, stop_fd, wait_ms);
      if (error != 0) return error;
    } else {
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}
