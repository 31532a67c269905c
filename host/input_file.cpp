// Buffered, read-only input from regular files only.
#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool InputFile::open(const char* cp932_name) {
  // Gives up an earlier descriptor first, so a failed open leaves is_open() false.
  close();
  // O_NONBLOCK so that a FIFO in the place of a data file never blocks the
  // open; anything but a regular file is then refused.
  int fd = ::open(cp932_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  failed_ = false;
  at_end_ = false;
  // Equal positions mean an empty buffer, so the first get_byte() or read() calls fill().
  position_ = 0;
  filled_ = 0;
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool InputFile::fill() {
  // End and error are sticky: after either, ::read() is not tried again until open() resets the
  // flags.
  if (fd_ < 0 || at_end_ || failed_) return false;
  for (;;) {
    ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      position_ = 0;
      filled_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    else at_end_ = true;
    return false;
  }
}

int InputFile::get_byte() {
  if (position_ >= filled_ && !fill()) return INPUT_END;
  // The buffer is unsigned, so byte 0xFF comes back as 255, distinct from INPUT_END (-1).
  return buffer_[position_++];
}

std::size_t InputFile::read(void* destination, std::size_t length) {
  auto* out = static_cast<unsigned char*>(destination);
  std::size_t done = 0;
  while (done < length) {
    if (position_ >= filled_ && !fill()) break;
    // With 100 bytes buffered and 150 wanted, the first pass takes 100; after a refill the next
    // takes up to 50.
    std::size_t take = filled_ - position_;
    if (take > length - done) take = length - done;
    std::memcpy(out + done, buffer_ + position_, take);
    position_ += take;
    done += take;
  }
  return done;
}
