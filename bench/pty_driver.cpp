// Runs the real program in a pseudo-terminal of 80 x 25, as a user's
// terminal would, and measures what a user waits for and what the
// terminal is sent: the time from start to the first frame and from Escape
// to the end, and the bytes the program writes for the first frame and for
// each key. tools/run-bench calls it; nothing here knows the program
// beyond what any full-screen program does.
//
//   pty-driver times N DIR PROGRAM [ARGS...]
//     N runs in DIR: for each, the first frame, then Escape as a terminal
//     with the kitty keyboard protocol sends it (CSI 27 u), then the end;
//     N more with a lone Escape byte (which the program must wait on,
//     since it could start a longer sequence); and N more with a lone
//     Escape byte from a terminal that answered the program's query for
//     the kitty protocol (the program then need not wait). Prints median,
//     lowest and highest of each, in milliseconds:
//       first_frame_ms MEDIAN MIN MAX
//       escape_to_exit_ms ...                  (CSI 27 u)
//       lone_escape_to_exit_ms ...             (ESC)
//       confirmed_lone_escape_to_exit_ms ...   (ESC after the answer)
//       start_to_exit_ms ...                   (start, first frame, CSI 27 u, end)
//
//   pty-driver bytes DIR SCRIPT PROGRAM [ARGS...]
//     One run in DIR. SCRIPT is a comma-separated list of LABEL:KEY*COUNT
//     (KEY up, down, left, right, pgup, pgdn, space, tab, enter, esc);
//     each key is sent after the program has gone quiet, and the bytes it
//     answers with are counted. Prints
//       first_frame_bytes N
//       LABEL MIN MAX PRESSES           (once per label, in script order)
//
//   pty-driver versus N DIR KIND PROGRAM [ARGS...] -- KIND PROGRAM [ARGS...]
//     N paired rounds of two programs in DIR, the one started first taking
//     turns, so that a busy moment of the machine falls on both. KIND says
//     what is timed from the start: `frame` the first frame, `tab` the
//     first frame and then the answer to a Tab (up to its synchronized
//     update's end), `exit` the end of a program that draws nothing.
//     Prints median, lowest and highest of each side and of their ratio
//     pair by pair, in milliseconds:
//       a_ms MEDIAN MIN MAX
//       b_ms ...
//       ratio ...
//
// With LEDGRIX_PTY_DUMP set to a file name, `bytes` also writes there what
// the program sent, one line each, the bytes in hexadecimal: `start` all of
// it from the start to the first frame's end, `frame` the first frame, then
// `LABEL` for each key of the script.
//
// The first frame is what the program writes after it has cleared the
// terminal on entering full-screen mode, up to the end of its synchronized
// update (CSI ? 2026 l), or up to a pause when it sends none.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char CLEAR[] = "\x1b[2J";
constexpr char SYNC_END[] = "\x1b[?2026l";
// The kitty keyboard protocol's query and a terminal's answer (flag 1).
constexpr char KITTY_QUERY[] = "\x1b[?u";
constexpr char KITTY_ANSWER[] = "\x1b[?1u";
// After a key, the answer is complete when nothing more came for this long.
constexpr int QUIET_MS = 120;
// No step may take longer than this.
constexpr int STEP_LIMIT_MS = 20000;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "pty-driver: %s\n", what.c_str());
  std::exit(2);
}

// One run of the program on the slave side of a new pseudo-terminal.
class Session {
 public:
  Session(const std::string& dir, char** argv) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) fail("no pseudo-terminal");
    const char* slave_name = ptsname(master_);
    if (slave_name == nullptr) fail("no pseudo-terminal name");
    const std::string slave_path = slave_name;
    // The program is named from here, and runs in `dir`.
    char* program = realpath(argv[0], nullptr);
    if (program == nullptr) fail(std::string("no program ") + argv[0]);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) fail("fork failed");
    if (pid_ == 0) {
      setsid();
      const int slave = open(slave_path.c_str(), O_RDWR);
      if (slave < 0) _exit(126);
      ioctl(slave, TIOCSCTTY, 0);
      struct winsize size {};
      size.ws_row = 25;
      size.ws_col = 80;
      ioctl(slave, TIOCSWINSZ, &size);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      close(master_);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execv(program, argv);
      _exit(127);
    }
    std::free(program);
  }
  ~Session() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Clock::time_point started() const { return started_; }
  const std::string& output() const { return output_; }

  void send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) fail("cannot write a key");
  }

  // Reads what is there, waiting at most `wait_ms`. False when the program
  // has closed the terminal.
  bool read_some(int wait_ms) {
    struct pollfd fd = {master_, POLLIN, 0};
    const int ready = poll(&fd, 1, wait_ms);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return true;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    return false;  // EIO: every slave descriptor is closed
  }

  // Reads until `done` holds for the output; the time it first held.
  template <typename Done>
  Clock::time_point read_until(Done done, const char* what) {
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(STEP_LIMIT_MS);
    while (!done(output_)) {
      if (Clock::now() > limit) fail(std::string("timed out waiting for ") + what);
      if (!read_some(10)) fail(std::string("the program ended before ") + what);
    }
    return Clock::now();
  }

  // Reads until nothing more comes for QUIET_MS; the bytes that came.
  std::size_t read_until_quiet() {
    const std::size_t before = output_.size();
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(STEP_LIMIT_MS);
    for (;;) {
      const std::size_t had = output_.size();
      if (!read_some(QUIET_MS)) break;
      if (output_.size() == had) break;
      if (Clock::now() > limit) fail("the program never went quiet");
    }
    return output_.size() - before;
  }

  // The moment the program ended, having read everything it wrote.
  Clock::time_point wait_for_end() {
    const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(STEP_LIMIT_MS);
    while (read_some(10)) {
      if (Clock::now() > limit) fail("the program did not end");
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return Clock::now();
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return Clock::now();
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  Clock::time_point started_;
  std::string output_;
};

// Where the first frame starts: after the clear of full-screen mode.
std::size_t frame_start(const std::string& output) {
  const std::size_t clear = output.find(CLEAR);
  return clear == std::string::npos ? std::string::npos : clear + sizeof CLEAR - 1;
}

bool first_frame_done(const std::string& output) {
  const std::size_t start = frame_start(output);
  return start != std::string::npos && output.find(SYNC_END, start) != std::string::npos;
}

struct Spread {
  double median, low, high;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return Spread{median, values.front(), values.back()};
}

void print_spread(const char* name, const std::vector<double>& values) {
  const Spread s = spread_of(values);
  std::printf("%s %.3f %.3f %.3f\n", name, s.median, s.low, s.high);
}

int times(int runs, const std::string& dir, char** argv) {
  std::vector<double> first_frame, escape_exit, lone_escape_exit, confirmed_escape_exit, start_exit;
  for (int run = 0; run < runs; ++run) {
    Session session(dir, argv);
    const Clock::time_point frame = session.read_until(first_frame_done, "the first frame");
    first_frame.push_back(ms_between(session.started(), frame));
    const Clock::time_point escape = Clock::now();
    session.send("\x1b[27u");
    const Clock::time_point end = session.wait_for_end();
    escape_exit.push_back(ms_between(escape, end));
    start_exit.push_back(ms_between(session.started(), end));
  }
  for (int run = 0; run < runs; ++run) {
    Session session(dir, argv);
    session.read_until(first_frame_done, "the first frame");
    const Clock::time_point escape = Clock::now();
    session.send("\x1b");
    lone_escape_exit.push_back(ms_between(escape, session.wait_for_end()));
  }
  // A terminal that answers the kitty keyboard protocol's query: the
  // program then knows that a lone ESC byte is the Escape key.
  for (int run = 0; run < runs; ++run) {
    Session session(dir, argv);
    session.read_until([](const std::string& output) { return output.find(KITTY_QUERY) != std::string::npos; },
                       "the keyboard protocol query");
    session.send(KITTY_ANSWER);
    session.read_until(first_frame_done, "the first frame");
    const Clock::time_point escape = Clock::now();
    session.send("\x1b");
    confirmed_escape_exit.push_back(ms_between(escape, session.wait_for_end()));
  }
  print_spread("first_frame_ms", first_frame);
  print_spread("escape_to_exit_ms", escape_exit);
  print_spread("lone_escape_to_exit_ms", lone_escape_exit);
  print_spread("confirmed_lone_escape_to_exit_ms", confirmed_escape_exit);
  print_spread("start_to_exit_ms", start_exit);
  return 0;
}

// One side of a pair: what is timed, and the program with its arguments.
struct Timed {
  std::string kind;
  std::vector<char*> argv;  // ends with a null pointer
};

double time_one(const std::string& dir, Timed& timed) {
  Session session(dir, timed.argv.data());
  if (timed.kind == "exit") return ms_between(session.started(), session.wait_for_end());
  const Clock::time_point frame = session.read_until(first_frame_done, "the first frame");
  if (timed.kind == "frame") return ms_between(session.started(), frame);
  const std::size_t before = session.output().size();
  session.send("\t");
  const Clock::time_point answer = session.read_until(
      [before](const std::string& output) { return output.find(SYNC_END, before) != std::string::npos; },
      "the answer to Tab");
  return ms_between(session.started(), answer);
}

int versus(int rounds, const std::string& dir, char** specs) {
  Timed sides[2];
  int side = 0;
  for (char** arg = specs; *arg != nullptr; ++arg) {
    if (std::strcmp(*arg, "--") == 0 && side == 0) {
      side = 1;
      continue;
    }
    if (sides[side].kind.empty()) sides[side].kind = *arg;
    else sides[side].argv.push_back(*arg);
  }
  for (Timed& timed : sides) {
    if (timed.kind != "frame" && timed.kind != "tab" && timed.kind != "exit") fail("unknown kind: " + timed.kind);
    if (timed.argv.empty()) fail("a side without a program");
    timed.argv.push_back(nullptr);
  }
  std::vector<double> a, b, ratio;
  for (int round = 0; round < rounds; ++round) {
    double got[2];
    const int first = round % 2;
    got[first] = time_one(dir, sides[first]);
    got[1 - first] = time_one(dir, sides[1 - first]);
    a.push_back(got[0]);
    b.push_back(got[1]);
    ratio.push_back(got[0] / got[1]);
  }
  print_spread("a_ms", a);
  print_spread("b_ms", b);
  print_spread("ratio", ratio);
  return 0;
}

void dump_line(std::FILE* file, const std::string& label, const std::string& bytes) {
  if (file == nullptr) return;
  std::fprintf(file, "%s ", label.c_str());
  for (unsigned char c : bytes) std::fprintf(file, "%02x", c);
  std::fprintf(file, "\n");
}

const std::map<std::string, std::string>& key_bytes() {
  static const std::map<std::string, std::string> keys = {
      {"up", "\x1b[A"},    {"down", "\x1b[B"}, {"right", "\x1b[C"}, {"left", "\x1b[D"}, {"pgup", "\x1b[5~"},
      {"pgdn", "\x1b[6~"}, {"space", " "},     {"tab", "\t"},       {"enter", "\r"},    {"esc", "\x1b[27u"},
  };
  return keys;
}

struct Step {
  std::string label;
  std::string key;
  int count;
};

std::vector<Step> parse_script(const std::string& script) {
  std::vector<Step> steps;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find(',', at);
    if (end == std::string::npos) end = script.size();
    const std::string item = script.substr(at, end - at);
    at = end + 1;
    const std::size_t colon = item.find(':');
    const std::size_t star = item.find('*');
    if (colon == std::string::npos) fail("script item without a label: " + item);
    Step step{item.substr(0, colon),
              item.substr(colon + 1, star == std::string::npos ? std::string::npos : star - colon - 1),
              star == std::string::npos ? 1 : std::atoi(item.c_str() + star + 1)};
    if (key_bytes().count(step.key) == 0 || step.count < 1) fail("bad script item: " + item);
    steps.push_back(step);
  }
  return steps;
}

int bytes(const std::string& dir, const std::string& script, char** argv) {
  const std::vector<Step> steps = parse_script(script);
  Session session(dir, argv);
  session.read_until(first_frame_done, "the first frame");
  session.read_until_quiet();
  const std::size_t start = frame_start(session.output());
  const std::size_t end = session.output().find(SYNC_END, start) + sizeof SYNC_END - 1;
  std::printf("first_frame_bytes %zu\n", end - start);
  const char* dump_name = std::getenv("LEDGRIX_PTY_DUMP");
  std::FILE* dump = dump_name != nullptr && dump_name[0] != '\0' ? std::fopen(dump_name, "w") : nullptr;
  dump_line(dump, "start", session.output().substr(0, end));
  dump_line(dump, "frame", session.output().substr(start, end - start));
  // What came after the frame before any key belongs to no key.
  dump_line(dump, "settle", session.output().substr(end));

  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> sizes;
  for (const Step& step : steps) {
    if (sizes.count(step.label) == 0) order.push_back(step.label);
    for (int i = 0; i < step.count; ++i) {
      session.send(key_bytes().at(step.key));
      const std::size_t got = session.read_until_quiet();
      sizes[step.label].push_back(static_cast<double>(got));
      dump_line(dump, step.label, session.output().substr(session.output().size() - got));
    }
  }
  for (const std::string& label : order) {
    const std::vector<double>& values = sizes[label];
    const Spread s = spread_of(values);
    std::printf("%s %.0f %.0f %zu\n", label.c_str(), s.low, s.high, values.size());
  }
  if (dump != nullptr) std::fclose(dump);
  session.send(key_bytes().at("esc"));
  session.wait_for_end();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "times" && argc >= 5) return times(std::max(1, std::atoi(argv[2])), argv[3], argv + 4);
  if (mode == "versus" && argc >= 8) return versus(std::max(1, std::atoi(argv[2])), argv[3], argv + 4);
  if (mode == "bytes" && argc >= 5) return bytes(argv[2], argv[3], argv + 4);
  std::fprintf(stderr,
               "usage: pty-driver times N DIR PROGRAM [ARGS...]\n"
               "       pty-driver bytes DIR SCRIPT PROGRAM [ARGS...]\n"
               "       pty-driver versus N DIR KIND PROGRAM [ARGS...] -- KIND PROGRAM [ARGS...]\n");
  return 2;
}
