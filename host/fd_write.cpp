/*
 * Advances past whatever each write() took until nothing is left; on failure the caller never
 * learns how much went out.
 */
#include "host/fd_write.h"

#include <unistd.h>

#include <cerrno>

int write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}
