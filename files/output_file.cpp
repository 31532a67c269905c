// Buffered output to standard output, to a device or FIFO as it is, or to a
// temporary file that is renamed into place.
#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

std::string last_component_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- the temporary file and the ending signals ------------------------------

// The one temporary file that exists, for the signal handlers: its directory
// and name, set only while the file exists and is ours.
volatile sig_atomic_t pending_directory_fd = -1;
char pending_name[NAME_MAX + 1];

// The signals whose default action ends the process and that a user or the
// system sends to stop a run (SIGXFSZ: the file size limit was reached).
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
bool handlers_installed = false;

// Removes the temporary file, then lets the signal end the process as its
// default action would. Async-signal-safe.
void on_ending_signal(int signal_number) {
  const int directory = pending_directory_fd;
  if (directory >= 0) unlinkat(directory, pending_name, 0);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal_number);  // not reached unless the default action could not be had
}

// Only signals left to their default action get the handler: one ignored
// when the program started (nohup) stays ignored.
void install_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (int other : ENDING_SIGNALS) sigaddset(&action.sa_mask, other);
    sigaction(signal_number, &action, nullptr);
  }
}

// The ending signals held back while the record of the temporary file and
// the file itself change together.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : ENDING_SIGNALS) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// A name no other program is likely to use, beside the target and hidden:
// ".<target>.<random>". Long target names are cut to keep within NAME_MAX.
std::string temporary_name(const std::string& name) {
  constexpr std::size_t KEPT = NAME_MAX - 32;
  unsigned char random[6] = {};
  if (getentropy(random, sizeof random) != 0) {
    // No entropy to be had: the clock and a counter differ between tries.
    static unsigned counter = 0;
    const unsigned long long mixed = static_cast<unsigned long long>(clock()) * 2654435761u + ++counter;
    std::memcpy(random, &mixed, sizeof random);
  }
  char suffix[2 * sizeof random + 1];
  for (std::size_t i = 0; i < sizeof random; ++i) std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
  return "." + name.substr(0, KEPT) + "." + suffix;
}

// Opens an existing file that is not a regular file for writing, without
// ever opening a regular file that a link swapped in meanwhile: on Linux the
// file is pinned first by a path-only descriptor and then opened through it;
// elsewhere it is opened and checked before anything is written. -1 with
// errno set, EEXIST when the name turned out to be a regular file.
int open_special_file(int directory_fd, const char* name) {
#if defined(O_PATH) && defined(__linux__)
  const int pinned = openat(directory_fd, name, O_PATH | O_CLOEXEC);
  if (pinned < 0) return -1;
  struct stat status;
  if (fstat(pinned, &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EEXIST;
    close(pinned);
    errno = error;
    return -1;
  }
  char through[64];
  std::snprintf(through, sizeof through, "/proc/self/fd/%d", pinned);
  int fd = open(through, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  const int open_error = errno;
  close(pinned);
  if (fd >= 0) {
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !same_file(opened, status)) {
      close(fd);
      errno = EEXIST;
      return -1;
    }
    return fd;
  }
  if (open_error != ENOENT) {
    errno = open_error;
    return -1;
  }
  // No /proc here: open and check as elsewhere.
#endif
  const int direct = openat(directory_fd, name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (direct < 0) return -1;
  struct stat found;
  if (fstat(direct, &found) != 0 || S_ISREG(found.st_mode)) {
    close(direct);  // nothing was written to it
    errno = EEXIST;
    return -1;
  }
  return direct;
}

// Puts `from` in place as `to` only if no file has that name, in one step
// where the system has one, else by a second link and an unlink.
int rename_without_replacing(int directory_fd, const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(directory_fd, from, directory_fd, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#elif defined(__APPLE__) && defined(RENAME_EXCL)
  if (renameatx_np(directory_fd, from, directory_fd, to, RENAME_EXCL) == 0) return 0;
  if (errno != EINVAL && errno != ENOTSUP) return errno;
#endif
  if (linkat(directory_fd, from, directory_fd, to, 0) != 0) return errno;
  unlinkat(directory_fd, from, 0);
  return 0;
}

}  // namespace

OutputFile::OutputFile() : buffer_(std::make_unique<char[]>(BUFFER_BYTES)) {}

OutputFile::~OutputFile() { discard(); }

OutputFile::CreateResult OutputFile::create(const char* path, bool replace, const std::string& protected_directory) {
  const std::string typed = path;
  name_ = last_component_of(typed);
  replace_ = replace;
  if (name_.empty()) {
    error_ = EISDIR;
    return CreateResult::FAILED;
  }
  directory_fd_ = open(parent_of(typed).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd_ < 0) {
    error_ = errno;
    return CreateResult::FAILED;
  }
  // The directory itself, as opened, is what is compared: every name below
  // is taken relative to this descriptor.
  struct stat directory_status;
  struct stat protected_status;
  if (fstat(directory_fd_, &directory_status) != 0) {
    error_ = errno;
    close_directory();
    return CreateResult::FAILED;
  }
  if (!protected_directory.empty() && stat(protected_directory.c_str(), &protected_status) == 0 &&
      same_file(directory_status, protected_status)) {
    close_directory();
    return CreateResult::IN_PROTECTED_DIRECTORY;
  }

  struct stat target;
  if (fstatat(directory_fd_, name_.c_str(), &target, 0) == 0) {
    // A link to this process's standard output (/dev/stdout, /dev/fd/1) is
    // standard output, whatever it is: a file the shell opened for us is
    // written where the shell left it, and the link itself never replaced.
    struct stat link_status;
    struct stat standard_output;
    if (fstatat(directory_fd_, name_.c_str(), &link_status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link_status.st_mode) &&
        fstat(STDOUT_FILENO, &standard_output) == 0 && same_file(target, standard_output)) {
      close_directory();
      use_standard_output();
      return CreateResult::CREATED;
    }
    if (S_ISDIR(target.st_mode)) {
      error_ = EISDIR;
      close_directory();
      return CreateResult::FAILED;
    }
    if (!S_ISREG(target.st_mode)) {
      fd_ = open_special_file(directory_fd_, name_.c_str());
      if (fd_ >= 0) {
        kind_ = Kind::DIRECT;
        close_directory();
        return CreateResult::CREATED;
      }
      if (errno != EEXIST) {
        error_ = errno;
        close_directory();
        return CreateResult::FAILED;
      }
      // A regular file took the name meanwhile: judged as one below.
    }
    if (!replace) {
      close_directory();
      return CreateResult::EXISTS;
    }
  } else if (errno != ENOENT) {
    error_ = errno;
    close_directory();
    return CreateResult::FAILED;
  } else if (!replace && fstatat(directory_fd_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    close_directory();
    return CreateResult::EXISTS;  // a link to nothing still holds the name
  }

  install_handlers();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name(name_);
    EndingSignalsHeld held;
    const int fd = openat(directory_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error_ = errno;
      close_directory();
      return CreateResult::FAILED;
    }
    fd_ = fd;
    kind_ = Kind::TEMPORARY;
    temporary_ = name;
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    pending_directory_fd = directory_fd_;
    return CreateResult::CREATED;
  }
  error_ = EEXIST;
  close_directory();
  return CreateResult::FAILED;
}

void OutputFile::use_standard_output() {
  fd_ = STDOUT_FILENO;
  kind_ = Kind::STANDARD_OUTPUT;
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
  if (kind_ == Kind::TEMPORARY || kind_ == Kind::DIRECT) {
    // On disk before the rename, so that a crash cannot leave the name on a
    // file without its contents. A device need not support it.
    if (kind_ == Kind::TEMPORARY && error_ == 0 && fsync(fd_) != 0) error_ = errno;
    if (close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  if (kind_ == Kind::TEMPORARY && error_ == 0 && !put_in_place()) return false;
  if (kind_ == Kind::DIRECT) kind_ = Kind::NONE;
  return error_ == 0;
}

bool OutputFile::put_in_place() {
  EndingSignalsHeld held;
  const int result = replace_
                         ? (renameat(directory_fd_, temporary_.c_str(), directory_fd_, name_.c_str()) == 0 ? 0 : errno)
                         : rename_without_replacing(directory_fd_, temporary_.c_str(), name_.c_str());
  if (result != 0) {
    error_ = result;
    return false;
  }
  pending_directory_fd = -1;
  temporary_.clear();
  kind_ = Kind::NONE;
  close_directory();
  return true;
}

void OutputFile::discard() {
  EndingSignalsHeld held;
  if ((kind_ == Kind::TEMPORARY || kind_ == Kind::DIRECT) && fd_ >= 0) close(fd_);
  fd_ = -1;
  if (kind_ == Kind::TEMPORARY && !temporary_.empty()) unlinkat(directory_fd_, temporary_.c_str(), 0);
  pending_directory_fd = -1;
  temporary_.clear();
  kind_ = Kind::NONE;
  close_directory();
}

void OutputFile::close_directory() {
  if (directory_fd_ >= 0) close(directory_fd_);
  directory_fd_ = -1;
}

bool path_lies_in_directory(const std::string& path, const std::string& directory) {
  struct stat directory_status;
  if (stat(directory.c_str(), &directory_status) != 0) return false;
  // An existing file, symbolic links followed, lies where its real path
  // says; a new name, or a link to nothing, where its directory does.
  char resolved[PATH_MAX];
  const std::string parent = realpath(path.c_str(), resolved) != nullptr ? parent_of(resolved) : parent_of(path);
  struct stat parent_status;
  if (stat(parent.c_str(), &parent_status) != 0) return false;
  return same_file(parent_status, directory_status);
}
