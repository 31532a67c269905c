// Buffered, read-only input from regular files only, by the names the host
// ledger uses (see host/paths.h).
#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "files/paths.h"
#include "host/host.h"

namespace {

bool descriptors_ran_out(int error) { return error == EMFILE || error == ENFILE; }

// Whether the path names a regular file, whose status is then in `status`.
bool is_regular_file(const char* path, struct stat& status) {
  return path[0] != '\0' && stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a regular file opens. stat() first keeps devices from being opened at
// all; O_NONBLOCK keeps a FIFO that appears in between from blocking the
// open, and fstat() then judges the file actually opened and gives its size
// (`size`). An open that failed for want of descriptors is noted in
// `ran_out`.
int open_regular_file(const char* path, bool& ran_out, std::size_t& size) {
  struct stat status;
  if (!is_regular_file(path, status)) return -1;
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (descriptors_ran_out(errno)) ran_out = true;
    return -1;
  }
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
  // O_NONBLOCK stays: it changes nothing for a regular file, whose reads
  // never wait for data to come, and clearing it would cost a system call
  // for each month file.
  return fd;
}

// The file a host name stands for, found as open() finds it: the path as
// written, else a match without regard to case (DOS names ignore case;
// copies of DOS disks keep whatever case they had). `take` is given each
// candidate path and says whether it took it; `ran_out` notes that the
// directory could not be opened to look.
template <class Take>
bool take_host_file(const char* cp932_name, Take take, bool& ran_out) {
  HostName name;
  std::string mapped;  // the path as written, for a name that needs mapping
  const bool needs_mapping = !host_name_is_path(cp932_name);
  if (needs_mapping) {
    if (!split_host_name(cp932_name, name)) return false;
    mapped = host_path_as_written(name);
  }
  const char* as_written = needs_mapping ? mapped.c_str() : cp932_name;
  if (take(as_written)) return true;
  if (!needs_mapping) split_host_name(cp932_name, name);
  std::string found;
  errno = 0;
  if (find_host_path(name, found)) return found != as_written && take(found.c_str());
  if (descriptors_ran_out(errno)) ran_out = true;
  return false;
}

}  // namespace

bool file_modification_month(const char* cp932_name, HostDate& month) {
  struct stat status;
  bool ran_out = false;
  // Only a regular file counts, as for open(); whether it can be read does
  // not change when it was written.
  const auto regular_file = [&status](const char* path) { return is_regular_file(path, status); };
  if (!take_host_file(cp932_name, regular_file, ran_out)) return false;
  std::tm local{};
  if (localtime_r(&status.st_mtime, &local) == nullptr) return false;
  month = HostDate{local.tm_year, local.tm_mon + 1};
  return true;
}

bool InputFile::open(const char* cp932_name) {
  close();
  bool ran_out = false;
  std::size_t size = 0;
  int fd = -1;
  const auto open_it = [&](const char* path) {
    fd = open_regular_file(path, ran_out, size);
    return fd >= 0;
  };
  take_host_file(cp932_name, open_it, ran_out);
  if (fd < 0) {
    out_of_descriptors_ = ran_out;
    return false;
  }
  out_of_descriptors_ = false;
  fd_ = fd;
  failed_ = false;
  at_end_ = false;
  position_ = 0;
  filled_ = 0;
  size_at_open_ = size;
  bytes_read_ = 0;
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Nothing buffered from the closed file may be read afterwards.
  position_ = 0;
  filled_ = 0;
}

bool InputFile::fill() {
  if (fd_ < 0 || at_end_ || failed_) return false;
  // The unread bytes go right before the aligned place the read fills; more
  // of them than the gap holds (a long block) go to the front, and the read
  // fills what is left after them.
  const std::size_t kept = filled_ - position_;
  const std::size_t read_at = kept <= INPUT_READ_ALIGNMENT ? INPUT_READ_ALIGNMENT : kept;
  if (kept > 0) std::memmove(buffer_ + read_at - kept, buffer_ + position_, kept);
  position_ = read_at - kept;
  const std::size_t got = read_from_file(buffer_ + read_at, CAPACITY - read_at);
  filled_ = read_at + got;
  return got > 0;
}

std::size_t InputFile::read_from_file(unsigned char* into, std::size_t wanted) {
  if (fd_ < 0 || at_end_ || failed_) return 0;
  for (;;) {
    host_poll_interrupt();
    ssize_t got = ::read(fd_, into, wanted);
    if (got > 0) {
      bytes_read_ += static_cast<std::size_t>(got);
      // A short read of a regular file is its end once the size it had when
      // opened has been read (before it, a signal cut the read short): the
      // read that would only say so is spared, one for every month file.
      // A file that says it is empty may still give bytes (Linux's /proc)
      // and is read to the end.
      if (static_cast<std::size_t>(got) < wanted && size_at_open_ > 0 && bytes_read_ >= size_at_open_) at_end_ = true;
      return static_cast<std::size_t>(got);
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    else at_end_ = true;
    return 0;
  }
}

int InputFile::get_byte() {
  if (position_ >= filled_ && !fill()) return INPUT_END;
  return buffer_[position_++];
}

std::size_t InputFile::read(void* destination, std::size_t length) {
  auto* out = static_cast<unsigned char*>(destination);
  std::size_t done = 0;
  while (done < length) {
    if (position_ >= filled_) {
      const std::size_t left = length - done;
      if (left >= INPUT_DIRECT_BYTES) {
        const std::size_t got = read_from_file(out + done, left < INPUT_DIRECT_PART ? left : INPUT_DIRECT_PART);
        if (got == 0) break;
        done += got;
        continue;
      }
      if (!fill()) break;
    }
    std::size_t take = filled_ - position_;
    if (take > length - done) take = length - done;
    std::memcpy(out + done, buffer_ + position_, take);
    position_ += take;
    done += take;
  }
  return done;
}
