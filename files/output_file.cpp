// Buffered output to a new file or standard output.
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/fd_write.h"

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The directory a path's file lies in, from the path as written:
// everything before its last "/", or "." for a bare name.
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

OutputFile::OutputFile() : buffer_(std::make_unique<char[]>(BUFFER_BYTES)) {}

OutputFile::~OutputFile() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

OutputFile::CreateResult OutputFile::create(const char* path, bool replace) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (replace ? O_TRUNC : O_EXCL);
  const int fd = ::open(path, flags, 0666);
  if (fd < 0) {
    error_ = errno;
    return error_ == EEXIST ? CreateResult::EXISTS : CreateResult::FAILED;
  }
  fd_ = fd;
  owns_fd_ = true;
  created_new_ = !replace;
  path_ = path;
  return CreateResult::CREATED;
}

void OutputFile::use_standard_output() {
  fd_ = STDOUT_FILENO;
  owns_fd_ = false;
}

void OutputFile::write(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (used_ == BUFFER_BYTES) flush();
    std::size_t take = BUFFER_BYTES - used_;
    if (take > length) take = length;
    std::memcpy(buffer_.get() + used_, bytes, take);
    used_ += take;
    bytes += take;
    length -= take;
  }
}

void OutputFile::flush() {
  const char* bytes = buffer_.get();
  std::size_t length = used_;
  used_ = 0;
  // After the first error nothing more is written; finish() reports it.
  if (length > 0 && error_ == 0 && fd_ >= 0) error_ = write_all(fd_, bytes, length);
}

bool OutputFile::finish() {
  flush();
  if (owns_fd_ && fd_ >= 0) {
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  return error_ == 0;
}

void OutputFile::discard() {
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (owns_fd_ && created_new_) ::unlink(path_.c_str());
  owns_fd_ = false;
  created_new_ = false;
}

bool path_lies_in_directory(const std::string& path, const std::string& directory) {
  struct stat directory_status;
  if (stat(directory.c_str(), &directory_status) != 0) return false;
  // An existing file, symbolic links followed, lies where its real path
  // says; a new one where its directory does.
  char resolved[PATH_MAX];
  std::string parent;
  struct stat link_status;
  if (realpath(path.c_str(), resolved) != nullptr) parent = parent_of(resolved);
  else if (lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode)) return true;
  else parent = parent_of(path);
  struct stat parent_status;
  if (stat(parent.c_str(), &parent_status) != 0) return false;
  return same_file(parent_status, directory_status);
}
