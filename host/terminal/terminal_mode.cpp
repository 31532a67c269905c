// Raw mode and the full-screen sequences, kept in plain globals so that a
// signal handler can undo them with nothing but tcsetattr and write.
#include "host/terminal/terminal_mode.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;

// Auto-wrap off (the bottom-right cell must not scroll), cursor hidden, the
// kitty keyboard protocol pushed with "disambiguate" and xterm's
// modifyOtherKeys level 2, so that Ctrl+Enter and Shift+Enter are told
// apart from Enter. Terminals without them ignore the requests. No
// alternate screen: the last frame stays on the terminal afterwards.
constexpr char ENTER_SEQUENCE[] = "\x1b[?7l\x1b[?25l\x1b[>1u\x1b[>4;2m";
constexpr char REASSERT_SEQUENCE[] = "\x1b[?7l\x1b[?25l\x1b[>4;2m";
// Undoes all of it: colours reset, cursor shown, auto-wrap on, the kitty
// flags popped, modifyOtherKeys off.
constexpr char LEAVE_SEQUENCE[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[<u\x1b[>4;0m";
// Before an emergency leave: end a synchronized update that a cut-off frame
// may have left open, then erase rows 24 and 25 (the key help) and leave the
// cursor where the shell's prompt can follow the frame.
constexpr char EMERGENCY_PREFIX[] = "\x1b[?2026l\x1b[0m\x1b[24;1H\x1b[0J";

struct termios saved_modes;
struct termios raw_modes;
volatile sig_atomic_t modes_saved = 0;
// Set before the terminal is changed and cleared after it is given back, so
// that a signal in between restores too much rather than too little.
volatile sig_atomic_t raw_on = 0;
volatile sig_atomic_t fullscreen_on = 0;

void set_modes(const struct termios& modes, int when) {
  while (tcsetattr(INPUT_FD, when, &modes) == -1 && errno == EINTR) {
  }
}

// The line discipline for key input, every flag stated.
struct termios make_raw(const struct termios& original) {
  struct termios raw = original;
  // Input: no break-to-signal (BRKINT), CR stays CR and LF stays LF (ICRNL,
  // INLCR, IGNCR: Enter and Ctrl+J are different keys), no parity check or
  // eighth-bit strip (INPCK, ISTRIP, PARMRK), no XON/XOFF flow control
  // (IXON: Ctrl+S and Ctrl+Q are keys, and output can never be stopped).
  raw.c_iflag &= static_cast<tcflag_t>(~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | PARMRK | IXON));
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
  raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  // A read returns at once with whatever has arrived, possibly nothing; the
  // host waits in poll, never in read.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void give_back_line_discipline(int when) {
  if (raw_on && modes_saved) set_modes(saved_modes, when);
  raw_on = 0;
}

}  // namespace

void write_fully(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
    } else if (written == -1 && errno == EINTR) {
      continue;
    } else if (written == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the descriptor non-blocking: wait until it takes more.
      struct pollfd wait_for{fd, POLLOUT, 0};
      if (poll(&wait_for, 1, 1000) <= 0) return;
    } else {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
}

bool terminal_save_modes() {
  if (modes_saved) return true;
  if (!isatty(INPUT_FD) || tcgetattr(INPUT_FD, &saved_modes) == -1) return false;
  raw_modes = make_raw(saved_modes);
  modes_saved = 1;
  return true;
}

bool terminal_enter_fullscreen() {
  if (!terminal_save_modes()) return false;
  raw_on = 1;
  fullscreen_on = 1;
  // Keys typed before the program was ready (a second Enter at the shell
  // prompt) must not act on the first screen.
  set_modes(raw_modes, TCSAFLUSH);
  write_fully(OUTPUT_FD, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  return true;
}

void terminal_leave_fullscreen(const char* tail, std::size_t tail_length) {
  if (!fullscreen_on) return;
  write_fully(OUTPUT_FD, tail, tail_length);
  write_fully(OUTPUT_FD, LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
  fullscreen_on = 0;
  give_back_line_discipline(TCSADRAIN);
}

void terminal_emergency_restore() {
  const int saved_errno = errno;
  if (fullscreen_on) {
    write_fully(OUTPUT_FD, EMERGENCY_PREFIX, sizeof EMERGENCY_PREFIX - 1);
    write_fully(OUTPUT_FD, LEAVE_SEQUENCE, sizeof LEAVE_SEQUENCE - 1);
    fullscreen_on = 0;
  }
  // Not TCSADRAIN: a handler must not wait on a terminal that may be gone.
  give_back_line_discipline(TCSANOW);
  errno = saved_errno;
}

bool terminal_suspend_and_resume() {
  const int saved_errno = errno;
  const bool was_fullscreen = fullscreen_on != 0;
  terminal_emergency_restore();

  // Stop with the default action, as the terminal's own Ctrl+Z would.
  struct sigaction ours;
  struct sigaction stop;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigset_t before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, &before);
  raise(SIGTSTP);
  // Continued.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);

  if (was_fullscreen) {
    raw_on = 1;
    fullscreen_on = 1;
    set_modes(raw_modes, TCSANOW);
    write_fully(OUTPUT_FD, ENTER_SEQUENCE, sizeof ENTER_SEQUENCE - 1);
  }
  errno = saved_errno;
  return was_fullscreen;
}

void terminal_reassert_fullscreen() {
  if (!fullscreen_on) return;
  set_modes(raw_modes, TCSANOW);
  // Not the kitty push: pushed twice, one pop at the end would not undo it.
  write_fully(OUTPUT_FD, REASSERT_SEQUENCE, sizeof REASSERT_SEQUENCE - 1);
}

bool terminal_in_fullscreen() { return fullscreen_on != 0; }
