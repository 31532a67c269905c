// The host over a real POSIX terminal: Shift-JIS converted to the locale at
// the edge, the grid drawn by the renderer while full-screen mode is on, keys
// decoded from the terminal's bytes, and the terminal given back on every
// way out (see terminal_mode.h and signals.h for the ways that do not pass
// through here).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "host/encoding.h"
#include "host/host.h"
#include "host/key_decoder.h"
#include "host/render.h"
#include "host/terminal/signals.h"
#include "host/terminal/terminal_mode.h"
#include "host/today.h"

namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;
constexpr int ERROR_FD = STDERR_FILENO;

// Ctrl+C ends the program as the shell's own interrupt would (128 + SIGINT).
constexpr int INTERRUPTED_EXIT_STATUS = 130;

using Clock = std::chrono::steady_clock;

struct TerminalHost {
  KeyDecoder decoder;
  RenderState render;
  std::string out;  // one frame's bytes, kept to spare an allocation per key
  Clock::time_point last_input{};
  bool check_size = true;     // the window size has to be looked at before drawing
  bool small_window = false;  // the notice stands where the frame would be
};

// Static storage: the render state holds the conversion cache (tens of KB).
TerminalHost host;

// --- the window -------------------------------------------------------------

// True when the terminal reports a size below 80 x 25. A terminal that
// reports none (0 x 0, or no answer) is taken to be large enough.
bool window_too_small(int& columns) {
  struct winsize size {};
  if (ioctl(OUTPUT_FD, TIOCGWINSZ, &size) == -1 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  return size.ws_col < SCREEN_COLUMNS || size.ws_row < SCREEN_ROWS;
}

// Acts on resizes and resumes, then brings the terminal up to date with the
// grid: a diff, or the notice while the window is too small.
void show_grid(const TextScreen& grid) {
  if (!terminal_in_fullscreen()) return;
  const SignalNotices notices = signals_take();
  if (notices.resumed) {
    terminal_reassert_fullscreen();
    render_invalidate(host.render);
    host.check_size = true;
  }
  if (notices.resized) host.check_size = true;
  host.out.clear();
  if (host.check_size) {
    host.check_size = false;
    int columns = 0;
    if (window_too_small(columns)) {
      render_small_window_notice(host.render, columns, host.out);
      write_fully(OUTPUT_FD, host.out.data(), host.out.size());
      host.small_window = true;
      return;
    }
    // Large enough: whatever the resize did to the terminal's contents
    // (reflow, clipping), the frame is drawn again in full.
    if (host.small_window || notices.resized) render_invalidate(host.render);
    host.small_window = false;
  }
  if (host.small_window) return;
  render_frame(host.render, grid, host.out);
  if (!host.out.empty()) write_fully(OUTPUT_FD, host.out.data(), host.out.size());
}

// --- leaving ----------------------------------------------------------------

[[noreturn]] void end_for_lost_terminal() {
  terminal_emergency_restore();
  // The same end as a hangup signal.
  std::signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

[[noreturn]] void end_for_interrupt() {
  terminal_emergency_restore();
  std::exit(INTERRUPTED_EXIT_STATUS);
}

// Ctrl+Z: the process group stops as it would on the terminal's own Ctrl+Z;
// our SIGTSTP handler gives the terminal back first and takes it again when
// the shell continues us (show_grid then repaints).
void suspend() { kill(0, SIGTSTP); }

// --- input ------------------------------------------------------------------

enum class ReadResult { BYTES, NOTHING, GONE };

// Feeds the decoder with everything the terminal has delivered, without
// waiting (raw mode returns at once when nothing is there).
ReadResult read_available() {
  ReadResult result = ReadResult::NOTHING;
  uint8_t buffer[256];
  for (;;) {
    ssize_t n = read(INPUT_FD, buffer, sizeof buffer);
    if (n > 0) {
      key_decoder_feed(host.decoder, buffer, static_cast<std::size_t>(n));
      host.last_input = Clock::now();
      result = ReadResult::BYTES;
      if (static_cast<std::size_t>(n) < sizeof buffer) return result;
    } else if (n == 0) {
      return result;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return result;
    } else {
      return ReadResult::GONE;
    }
  }
}

// Milliseconds poll may sleep: forever, or until an unfinished sequence
// times out. Applies the timeout when it has passed.
int wait_limit() {
  if (!key_decoder_incomplete(host.decoder)) return -1;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - host.last_input).count();
  if (waited >= KEY_ESCAPE_TIMEOUT_MS) {
    key_decoder_timeout(host.decoder);
    return 0;
  }
  return static_cast<int>(KEY_ESCAPE_TIMEOUT_MS - waited);
}

// Under a locale that cannot show Japanese every text of the screens is "?";
// the line says why, at start and again below the last frame, which covers
// the first one. It fits 80 columns for code set names up to 15 characters.
void hint_if_locale_cannot_show_japanese() {
  if (locale_shows_japanese()) return;
  const std::string hint = std::string("ledgrix-summary: code set ") + locale_codeset_name() +
                           " cannot show Japanese; use LANG=C.UTF-8\n";
  write_fully(ERROR_FD, hint.data(), hint.size());
}

}  // namespace

void host_start() {
  std::setlocale(LC_ALL, "");
  encoding_init();
  signals_install();
  hint_if_locale_cannot_show_japanese();
}

void host_write_stdout(const char* cp932, std::size_t length) {
  std::string converted;
  cp932_to_locale_text(std::string_view(cp932, length), converted);
  write_fully(OUTPUT_FD, converted.data(), converted.size());
}

void host_write_stderr(const char* text) { write_fully(ERROR_FD, text, std::strlen(text)); }

bool host_has_terminal() { return isatty(INPUT_FD) == 1 && isatty(OUTPUT_FD) == 1; }

void host_enter_fullscreen() {
  if (terminal_in_fullscreen() || !terminal_enter_fullscreen()) return;
  key_decoder_reset(host.decoder);
  host.check_size = true;
  host.small_window = false;
  host.out.clear();
  render_invalidate(host.render);
  render_clear(host.render, host.out);
  write_fully(OUTPUT_FD, host.out.data(), host.out.size());
}

void host_leave_fullscreen(const TextScreen& grid, int cursor_row, int cursor_column) {
  if (!terminal_in_fullscreen()) return;
  show_grid(grid);
  host.out.clear();
  if (host.small_window) {
    // The frame cannot be shown in the window; leave it clean.
    host.out += "\x1b[0m\x1b[H\x1b[2J";
  } else {
    char position[32];
    int length = std::snprintf(position, sizeof position, "\x1b[%d;%dH", cursor_row, cursor_column);
    host.out.append(position, static_cast<std::size_t>(length));
  }
  terminal_leave_fullscreen(host.out.data(), host.out.size());
  render_invalidate(host.render);
  hint_if_locale_cannot_show_japanese();
}

void host_wait_key(const TextScreen& grid, KeyEvent& key) {
  for (;;) {
    show_grid(grid);
    DecodedEvent event{};
    while (key_decoder_next(host.decoder, event)) {
      if (event.kind == DECODED_INTERRUPT) end_for_interrupt();
      if (event.kind == DECODED_SUSPEND) {
        suspend();
        show_grid(grid);
        continue;
      }
      key = event.key;
      return;
    }

    const int limit = wait_limit();
    if (limit == 0) continue;
    struct pollfd fds[2] = {{INPUT_FD, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, limit);
    if (ready == -1) {
      if (errno == EINTR) continue;
      end_for_lost_terminal();
    }
    if (ready == 0) continue;  // the timeout is applied on the next round
    if (fds[0].revents & POLLIN) {
      // Readable but nothing to read: the other end has hung up.
      if (read_available() != ReadResult::BYTES) end_for_lost_terminal();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      end_for_lost_terminal();
    }
  }
}

void host_flush_keys() {
  if (terminal_in_fullscreen()) {
    // What has arrived goes through the decoder first, so that a sequence
    // cut by the flush is known to be one and its tail is dropped with it.
    if (read_available() == ReadResult::GONE) end_for_lost_terminal();
    tcflush(INPUT_FD, TCIFLUSH);
  }
  key_decoder_drop_keys(host.decoder);
}

HostDate host_today() { return today_month(); }

void* host_allocate(std::size_t bytes) { return std::malloc(bytes); }

void host_release(void* block) { std::free(block); }

void host_exit(int status) {
  // The terminal's modes come back even when no one left full-screen mode.
  terminal_leave_fullscreen("", 0);
  std::exit(status);
}
