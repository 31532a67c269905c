/*
 * Starts programs with fork and execv and turns their end into one status number. run_process
 * connects three pipes, feeds input and collects output in a poll loop until both outputs end,
 * then waits for the child. start_process connects /dev/null instead and leaves the waiting to its
 * caller, through wait_for_process. The two tool runners only fill in a ProcessCall and hand it to
 * run_process.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// The child's side: the three streams, directory and environment, then the
// program. (setenv after fork is safe here: the tests run one thread.)
[[noreturn]] void exec_child(const ProcessCall& invocation, int in_fd, int out_fd, int err_fd) {
  // Failures here end the child with 126 and a failed execv with 127, so the parent sees them as a
  // status and not as an exception. _exit is used so that the child does not run the test runner's
  // exit handlers or flush its copied buffers.
  if (dup2(in_fd, STDIN_FILENO) < 0 || dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) _exit(126);
  if (!invocation.directory.empty() && chdir(invocation.directory.c_str()) != 0) _exit(126);
  // Only the three streams, as a shell starts a program: a descriptor that
  // the test runner left open must not change what a limit allows.
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
  for (const auto& [resource, value] : invocation.limits) {
    const struct rlimit limit { value, value };
    if (setrlimit(resource, &limit) != 0) _exit(126);
  }
  for (const auto& [name, value] : invocation.environment) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  // The pointers refer to the strings in `invocation`, which live until execv replaces the
  // process. There is no PATH search, and a relative argv[0] is resolved from the new directory,
  // since chdir came earlier.
  std::vector<char*> argv;
  for (const std::string& arg : invocation.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// Owns both ends of a pipe. A closed end is -1, so closing twice is harmless and the destructor
// closes whatever is left, also when an exception is thrown.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    // pipe2 is not on macOS; nothing else runs between the two calls.
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // Keeps the original descriptors from surviving an exec; the copies dup2 makes for the streams
    // do not inherit the flag.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
};

}  // namespace

ProcessResult run_process(const ProcessCall& invocation) {
  if (invocation.argv.empty()) throw std::runtime_error("run_process: no program");
  Pipe in, out, err;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) exec_child(invocation, in.read_end, out.write_end, err.write_end);
  // The parent must drop its copies of the child's ends. While it held a write end of an output
  // pipe, reading that pipe would never reach its end.
  in.close_read();
  out.close_write();
  err.close_write();

  // Feed standard input and drain both outputs together, so that a child
  // that writes much never blocks on a full pipe.
  ProcessResult result;
  std::size_t written = 0;
  // With nothing to send, the child sees the end of its input at once.
  if (invocation.input.empty()) in.close_write();
  // A child may end before reading all its input. With the signal ignored, write fails and the
  // loop closes the pipe; otherwise the signal would end the test process.
  signal(SIGPIPE, SIG_IGN);
  while (out.read_end >= 0 || err.read_end >= 0) {
    // poll skips negative descriptors and reports 0 for them, so ends that are already closed need
    // no special case.
    pollfd fds[3] = {{out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}, {in.write_end, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just readable data: a hang-up is followed by a read of 0 bytes,
      // which closes the end and lets the loop finish.
      if (fds[i].revents == 0) continue;
      Pipe& pipe = i == 0 ? out : err;
      const ssize_t n = read(pipe.read_end, buffer, sizeof buffer);
      if (n > 0) (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) pipe.close_read();
    }
    if (fds[2].revents != 0) {
      const ssize_t n = write(in.write_end, invocation.input.data() + written, invocation.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == invocation.input.size()) in.close_write();
    }
  }
  // A child can close both outputs and still be reading, so its input must end before the wait.
  in.close_write();
  result.status = wait_for_process(pid);
  return result;
}

pid_t start_process(const ProcessCall& invocation) {
  if (invocation.argv.empty()) throw std::runtime_error("start_process: no program");
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) throw std::runtime_error("cannot open /dev/null");
  const pid_t pid = fork();
  if (pid < 0) {
    close(null_fd);
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) exec_child(invocation, null_fd, null_fd, null_fd);
  close(null_fd);
  return pid;
}

// Reaps the child, so each pid can be waited for once; a second call throws. A process killed by
// signal 9 gives 137.
int wait_for_process(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // `start` may equal the size after a trailing colon. Empty entries are skipped by the end >
  // start test, not taken as the current directory.
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

bool run_client_tool(const std::string& program, const std::vector<std::string>& args, const std::string& locale,
                     ProcessResult& result) {
  const std::string path = find_on_path(program);
  if (path.empty()) return false;
  ProcessCall invocation;
  invocation.argv = {path};
  invocation.argv.insert(invocation.argv.end(), args.begin(), args.end());
  invocation.environment = {{"LC_ALL", locale}, {"LEDGER_FILE", std::nullopt}};
  result = run_process(invocation);
  return true;
}

ProcessResult run_export_tool(const std::vector<std::string>& args, const std::string& directory, const char* today,
                              const std::string& locale) {
  ProcessCall invocation;
  invocation.argv = {LEDGRIX_EXPORT_EXECUTABLE};
  invocation.argv.insert(invocation.argv.end(), args.begin(), args.end());
  invocation.environment = {{"LEDGRIX", std::nullopt}, {"LEDGRIX_TODAY", today}, {"LC_ALL", locale}};
  invocation.directory = directory;
  return run_process(invocation);
}
