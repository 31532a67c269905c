// Raw mode and the full-screen sequences, kept in plain globals so that a
// signal handler can undo them with nothing but tcsetattr and write.
#include "tty/terminal_mode.h"

#include "files/fd_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;

// The full-screen sequences, each named.
#define AUTO_WRAP_OFF "\x1b[?7l"  // the bottom-right cell must not scroll
#define AUTO_WRAP_ON "\x1b[?7h"
#define CURSOR_HIDE "\x1b[?25l"
#define CURSOR_SHOW "\x1b[?25h"
// kitty keyboard protocol: push the "disambiguate" flag, pop it, ask for the
// flags in force (the answer is "CSI ? flags u").
#define KITTY_PUSH "\x1b[>1u"
#define KITTY_POP "\x1b[<u"
#define KITTY_QUERY "\x1b[?u"
// xterm's modifyOtherKeys level 2, and the terminal's own setting back (no
// value: its resource, which may be on).
#define MODIFY_OTHER_KEYS_ON "\x1b[>4;2m"
#define MODIFY_OTHER_KEYS_RESET "\x1b[>4m"
#define COLOURS_RESET "\x1b[0m"
#define SYNCHRONIZED_UPDATE_END "\x1b[?2026l"
#define ERASE_KEY_HELP "\x1b[24;1H\x1b[0J"  // rows 24 and 25; the cursor stays at row 24, column 1

// Ctrl+Enter and Shift+Enter are told apart from Enter by either protocol;
// terminals without them ignore the requests. No alternate screen: the last
// frame stays on the terminal afterwards.
constexpr char ENTER_SEQUENCE[] = AUTO_WRAP_OFF CURSOR_HIDE KITTY_PUSH MODIFY_OTHER_KEYS_ON KITTY_QUERY;
// The kitty flags are popped before they are pushed again: after a reset the
// pop finds nothing and does no harm, otherwise the stack keeps one entry of
// ours, which the pop on leaving takes off.
constexpr char REASSERT_SEQUENCE[] = AUTO_WRAP_OFF CURSOR_HIDE KITTY_POP KITTY_PUSH MODIFY_OTHER_KEYS_ON;
constexpr char LEAVE_SEQUENCE[] = COLOURS_RESET CURSOR_SHOW AUTO_WRAP_ON KITTY_POP MODIFY_OTHER_KEYS_RESET;
// Before an emergency leave: end a synchronized update that a cut-off frame
// may have left open, then erase the key help.
constexpr char EMERGENCY_PREFIX[] = SYNCHRONIZED_UPDATE_END COLOURS_RESET ERASE_KEY_HELP;

struct termios saved_modes;
struct termios raw_modes;
volatile sig_atomic_t modes_saved = 0;
// Set before the terminal is changed and cleared after it is given back, so
// that a signal in between restores too much rather than too little.
volatile sig_atomic_t raw_on = 0;
volatile sig_atomic_t fullscreen_on = 0;

// The terminal once more, in a description of our own that does not block:
// a write never waits on a terminal that reads nothing (a stalled link, a
// frozen window) except in poll, beside the signal wake. Standard output's
// description, which the shell shares, keeps its flags. -1 when the
// terminal could not be opened again; then writes block as they would.
int own_output_fd = -1;
int wake_fd = -1;
void (*on_wake)() = nullptr;

// How long leaving full-screen mode waits for a terminal that takes nothing
// before it gives the line discipline back without the leave sequence.
constexpr int LEAVE_WAIT_MS = 250;

// The flags make_raw clears, and the checks that they stay cleared.
constexpr tcflag_t RAW_INPUT_OFF = BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | PARMRK | IXON;
constexpr tcflag_t RAW_LOCAL_OFF = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

bool set_modes(const struct termios& modes, int when) {
  for (;;) {
    if (tcsetattr(INPUT_FD, when, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The line discipline for key input, every flag stated.
struct termios make_raw(const struct termios& original) {
  struct termios raw = original;
  // Input: no break-to-signal (BRKINT), CR stays CR and LF stays LF (ICRNL,
  // INLCR, IGNCR: Enter and Ctrl+J are different keys), no parity check or
  // eighth-bit strip (INPCK, ISTRIP, PARMRK), no XON/XOFF flow control
  // (IXON: Ctrl+S and Ctrl+Q are keys, and output can never be stopped).
  raw.c_iflag &= static_cast<tcflag_t>(~RAW_INPUT_OFF);
  // Output: no post-processing (OPOST); the renderer places the cursor
  // itself and never sends a line feed.
  raw.c_oflag &= static_cast<tcflag_t>(~OPOST);
  // Control: eight-bit characters, no parity.
  raw.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB));
  raw.c_cflag |= CS8;
  // Local: no echo (ECHO, ECHONL), bytes as they come instead of lines
  // (ICANON), Ctrl+C and Ctrl+Z as bytes instead of signals (ISIG; the host
  // acts on them itself, after giving the terminal back), no Ctrl+V literal
  // next (IEXTEN).
  raw.c_lflag &= static_cast<tcflag_t>(~RAW_LOCAL_OFF);
  // A read returns at once with whatever has arrived, possibly nothing; the
  // host waits in poll, never in read.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// tcsetattr succeeds when any one of the changes could be made, so the
// modes are read back: raw mode is on only when every flag took.
bool raw_mode_in_force() {
  struct termios now {};
  if (tcgetattr(INPUT_FD, &now) != 0) return false;
  return (now.c_iflag & RAW_INPUT_OFF) == 0 && (now.c_oflag & OPOST) == 0 && (now.c_lflag & RAW_LOCAL_OFF) == 0 &&
         (now.c_cflag & (CSIZE | PARENB)) == CS8 && now.c_cc[VMIN] == 0 && now.c_cc[VTIME] == 0;
}

bool set_raw_modes(int when) { return set_modes(raw_modes, when) && raw_mode_in_force(); }

void give_back_line_discipline(int when) {
  // A terminal that cannot wait for its output to drain (it is gone, or
  // takes nothing) still gets its modes back at once, if it can.
  if (raw_on && modes_saved && !set_modes(saved_modes, when) && when != TCSANOW) set_modes(saved_modes, TCSANOW);
  raw_on = 0;
}

// The node under /dev/pts that a pseudo-terminal's device number names:
// its index is in the minor number and in the majors from 136 on, 256 to
// each. ttyname reads the name from /proc/self/fd instead, the process's
// first look at its /proc directory, about 30 µs of every start. False for
// any other terminal.
bool pseudo_terminal_path(const struct stat& terminal, char (&path)[64]) {
#ifdef __linux__
  constexpr unsigned FIRST_SLAVE_MAJOR = 136;
  constexpr unsigned SLAVE_MAJORS = 8;
  const unsigned major_number = major(terminal.st_rdev);
  if (!S_ISCHR(terminal.st_mode) || major_number < FIRST_SLAVE_MAJOR ||
      major_number >= FIRST_SLAVE_MAJOR + SLAVE_MAJORS) {
    return false;
  }
  const unsigned index = (major_number - FIRST_SLAVE_MAJOR) * 256 + minor(terminal.st_rdev);
  return std::snprintf(path, sizeof path, "/dev/pts/%u", index) < static_cast<int>(sizeof path);
#else
  static_cast<void>(terminal);
  static_cast<void>(path);
  return false;
#endif
}

// `name` opened for writing without blocking, if it is the very terminal
// standard output is on: a node of the same device, and for a name worked
// out from the device number (`same_node`) the same node too, since
// another mount of /dev/pts numbers its terminals from 0 as well.
int open_as_standard_output(const char* name, const struct stat& standard, bool same_node) {
  const int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat own {};
  if (fstat(fd, &own) != 0 || !S_ISCHR(own.st_mode) || own.st_rdev != standard.st_rdev ||
      (same_node && (own.st_dev != standard.st_dev || own.st_ino != standard.st_ino))) {
    close(fd);
    return -1;
  }
  return fd;
}

void open_own_output() {
  if (own_output_fd >= 0) return;
  struct stat standard {};
  if (fstat(OUTPUT_FD, &standard) != 0 || !S_ISCHR(standard.st_mode)) return;
  char pts_path[64];
  int fd = pseudo_terminal_path(standard, pts_path) ? open_as_standard_output(pts_path, standard, true) : -1;
  if (fd < 0) {
    char name[256];
    if (ttyname_r(OUTPUT_FD, name, sizeof name) != 0) return;
    fd = open_as_standard_output(name, standard, false);
  }
  own_output_fd = fd;
}

enum class Written { ALL, WOKEN, TIMED_OUT, FAILED };

// Writes through the own description: until everything is written, the wake
// descriptor (if any) becomes readable, `budget_ms` (if not negative) has
// passed or the terminal fails. Async-signal-safe.
Written write_to_terminal(const char*& bytes, std::size_t& length, int wake, int budget_ms) {
  if (own_output_fd < 0) {
    write_fully(OUTPUT_FD, bytes, length);
    length = 0;
    return Written::ALL;
  }
  switch (write_waiting(own_output_fd, bytes, length, wake, budget_ms)) {
    case 0:
      return Written::ALL;
    case ECANCELED:
      return Written::WOKEN;
    case ETIMEDOUT:
      return Written::TIMED_OUT;
    default:
      return Written::FAILED;
  }
}

// For the main loop: waits as long as the terminal needs, and lets a signal
// act meanwhile (the hook ends the program for an ending signal).
void write_acting_on_signals(const char* bytes, std::size_t length) {
  for (;;) {
    if (write_to_terminal(bytes, length, wake_fd, -1) != Written::WOKEN) return;
    if (on_wake != nullptr) on_wake();
  }
}

// For the ways out: the terminal gets a short while to take the sequences.
// True when it took them all.
bool write_briefly(const char* bytes, std::size_t length) {
  return write_to_terminal(bytes, length, -1, LEAVE_WAIT_MS) == Written::ALL;
}

}  // namespace

void terminal_set_wake(int fd, void (*hook)()) {
  wake_fd = fd;
  on_wake = hook;
}

void terminal_write(const char* bytes, std::size_t length) { write_acting_on_signals(bytes, length); }

void write_fully(int fd, const char* bytes, std::size_t length) {
  // A descriptor someone made non-blocking gets a second to take more; a
  // terminal that is gone can be shown nothing more.
  static_cast<void>(write_all(fd, bytes, length, -1, 1000));
}

bool terminal_save_modes() {
  if (modes_saved) return true;
  if (!isatty(INPUT_FD) || tcgetattr(INPUT_FD, &saved_modes) != 0) return false;
  raw_modes = make_raw(saved_modes);
  modes_saved = 1;
  return true;
}

bool terminal_enter_fullscreen(std::string_view then) {
  if (!terminal_save_modes()) return false;
  raw_on = 1;
  // Keys typed before the program was ready (a second Enter at the shell
  // prompt) must not act on the first screen: discarded once the modes are
  // raw. Not TCSAFLUSH, which first waits for the terminal to take every
  // line written so far, a round trip to it at each start: the lines were
  // processed as they were written, and no speed changes.
  if (!set_raw_modes(TCSANOW)) {
    give_back_line_discipline(TCSANOW);
    return false;
  }
  // A flush that fails leaves those keys to be read, and nothing worse: the
  // modes are set, so the start goes on.
  static_cast<void>(tcflush(INPUT_FD, TCIFLUSH));
  fullscreen_on = 1;
  open_own_output();
  std::string bytes(ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  bytes += then;
  write_acting_on_signals(bytes.data(), bytes.size());
  return true;
}

bool terminal_reassert_fullscreen() {
  if (!fullscreen_on) return true;
  if (!set_raw_modes(TCSANOW)) return false;
  write_acting_on_signals(REASSERT_SEQUENCE, sizeof REASSERT_SEQUENCE - 1);
  return true;
}

void terminal_leave_fullscreen(const char* tail, std::size_t tail_length) {
  if (!fullscreen_on) return;
  const bool taken = write_briefly(tail, tail_length) && write_briefly(LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
  fullscreen_on = 0;
  // Waiting for the output to drain would wait for ever on a terminal that
  // takes nothing.
  give_back_line_discipline(taken ? TCSADRAIN : TCSANOW);
}

void terminal_emergency_restore() {
  const int saved_errno = errno;
  if (fullscreen_on) {
    if (write_briefly(EMERGENCY_PREFIX, sizeof EMERGENCY_PREFIX - 1)) {
      write_briefly(LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
    }
    fullscreen_on = 0;
  }
  // Not TCSADRAIN: a handler must not wait on a terminal that may be gone.
  give_back_line_discipline(TCSANOW);
  errno = saved_errno;
}

void terminal_give_back_line_discipline() {
  const int saved_errno = errno;
  give_back_line_discipline(TCSANOW);
  errno = saved_errno;
}

bool terminal_in_fullscreen() { return fullscreen_on != 0; }

bool terminal_is_ours() { return raw_on != 0 || fullscreen_on != 0; }
