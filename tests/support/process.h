// Running a program of the build as a separate process, the way a user's
// shell would: arguments, a few environment changes and a working directory
// in, exit status and both output streams out. For end-to-end tests of
// what only the real executable shows (exit statuses, standard error).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int status = -1;  // the exit status, 128 + signal when a signal ended it
  std::string out;  // standard output
  std::string err;  // standard error
};

struct ProcessCall {
  std::vector<std::string> argv;  // argv[0] is the executable's path
  // Variables set (a value) or removed (no value) for the child only.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  std::string directory;  // "" keeps the test's current directory
  std::string input;      // written to standard input, which then ends
  // Resource limits set in the child before the program starts (RLIMIT_FSIZE
  // in bytes, RLIMIT_NOFILE in descriptors, ...), soft and hard alike.
  std::vector<std::pair<int, rlim_t>> limits = {};
};

// Runs the process to its end. Throws std::runtime_error when it cannot be
// started.
ProcessResult run_process(const ProcessCall& invocation);

// The export tool of this build run in `directory` with `args`, LEDGRIX unset,
// LEDGRIX_TODAY set to `today` and LC_ALL to `locale`.
ProcessResult run_export_tool(const std::vector<std::string>& args, const std::string& directory, const char* today,
                              const std::string& locale);

// An accounting client (hledger, ledger, bean-check, bean-query) found on
// PATH, run with `args` in `locale` with no journal named by its own
// variables; false, `result` untouched, when the client is not installed.
bool run_client_tool(const std::string& program, const std::vector<std::string>& args, const std::string& locale,
                     ProcessResult& result);

// The path of `name` in one of PATH's directories, or "" when none has it.
std::string find_on_path(const std::string& name);

// Starts the process with standard input, output and error on /dev/null and
// returns at once; `input` is not used. Throws when it cannot be started.
pid_t start_process(const ProcessCall& invocation);

// Waits for a started process to end: its exit status, 128 + signal when a
// signal ended it.
int wait_for_process(pid_t pid);
