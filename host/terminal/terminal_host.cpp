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
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/scan_codes.h"
#include "files/encoding.h"
#include "files/today.h"
#include "host/host.h"
#include "tty/key_decoder.h"
#include "tty/render.h"
#include "tty/signals.h"
#include "tty/terminal_caps.h"
#include "tty/terminal_mode.h"
#include "tty/window_notice.h"

namespace {

constexpr int INPUT_FD = STDIN_FILENO;
constexpr int OUTPUT_FD = STDOUT_FILENO;
constexpr int ERROR_FD = STDERR_FILENO;

// Ctrl+C ends the program as the shell's own interrupt would (128 + SIGINT).
constexpr int INTERRUPTED_EXIT_STATUS = 130;
constexpr int MODES_FAILED_EXIT_STATUS = 1;
constexpr char MODES_FAILED_MESSAGE[] = "ledgrix-summary: cannot set the terminal's modes\n";
constexpr int NO_CURSOR_ADDRESSING_EXIT_STATUS = 1;

// Colours back to the terminal's own, then rows 24 and 25 erased in them:
// what the shell's prompt comes on takes the user's theme, not black.
constexpr char COLOURS_RESET[] = "\x1b[0m";
constexpr int FIRST_KEY_HELP_ROW = 24;

using Clock = std::chrono::steady_clock;

// How often a long read looks at the keyboard: Ctrl+C acts within this, and
// the look (one poll) costs nothing next to the reading in between.
constexpr auto KEYBOARD_LOOK_INTERVAL = std::chrono::milliseconds(5);

struct TerminalHost {
  KeyDecoder decoder;
  RenderState render;
  std::string out;  // one frame's bytes, kept to spare an allocation per key
  Clock::time_point last_input{};
  Clock::time_point last_keyboard_look{};
  bool check_size = true;       // the window size has to be looked at before drawing
  bool repaint = false;         // the next frame is a full repaint, the modes sent again first
  bool small_window = false;    // the notice stands where the frame would be
  bool caps_read = false;       // the terminfo entry is looked up once, on first entering full-screen mode
  bool stop_requested = false;  // SIGTSTP came while a write waited: suspend when it is done
};

// Static storage: the render state holds the conversion cache (tens of KB).
TerminalHost host;

// --- the window -------------------------------------------------------------

// True when the terminal reports a size below 80 x 25. A terminal that
// reports none (0 x 0, or no answer) is taken to be large enough.
bool window_too_small(int& columns, int& rows) {
  struct winsize size {};
  if (ioctl(OUTPUT_FD, TIOCGWINSZ, &size) == -1 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return size.ws_col < SCREEN_COLUMNS || size.ws_row < SCREEN_ROWS;
}

bool window_too_small_now() {
  int columns = 0;
  int rows = 0;
  return window_too_small(columns, rows);
}

// --- leaving ----------------------------------------------------------------

[[noreturn]] void end_for_lost_terminal() {
  terminal_emergency_restore();
  // The same end as a hangup signal, also when SIGHUP was ignored (nohup):
  // without a terminal there is nothing left to wait for.
  signals_end_by(SIGHUP);
}

void hint_if_locale_cannot_show_japanese();

[[noreturn]] void end_for_interrupt() {
  terminal_emergency_restore();
  // Ctrl+C leaves the last frame on the terminal as Escape does, covering
  // the hint printed at start.
  hint_if_locale_cannot_show_japanese();
  std::exit(INTERRUPTED_EXIT_STATUS);
}

[[noreturn]] void end_for_signal(int signal_number) {
  terminal_emergency_restore();
  signals_end_by(signal_number);
}

[[noreturn]] void end_for_modes_failed() {
  host_write_stderr(MODES_FAILED_MESSAGE);
  std::exit(MODES_FAILED_EXIT_STATUS);
}

// --- the terminal's capabilities -------------------------------------------

// Once, before full-screen mode is first entered: what the terminfo entry
// says the renderer may rely on. A terminal that cannot place the cursor
// cannot show the grid at all; one without an entry here (a new terminal
// reached over ssh) gets the sequences every xterm-like terminal knows,
// without back-colour erase, and a line that says so.
void read_terminal_caps() {
  if (host.caps_read) return;
  host.caps_read = true;
  const TerminalCaps caps = terminal_read_caps();
  if (!caps.cursor_addressing) {
    const std::string message =
        "ledgrix-summary: TERM=" + caps.term_name + " cannot place the cursor; the viewer needs a terminal that can\n";
    write_fully(ERROR_FD, message.data(), message.size());
    std::exit(NO_CURSOR_ADDRESSING_EXIT_STATUS);
  }
  if (!caps.entry_found) {
    const std::string message =
        caps.term_name.empty()
            ? std::string("ledgrix-summary: TERM is not set; using xterm's sequences\n")
            : "ledgrix-summary: no terminfo entry for TERM=" + caps.term_name + "; using xterm's sequences\n";
    write_fully(ERROR_FD, message.data(), message.size());
  }
  render_use_terminal(host.render, caps.back_colour_erase, caps.block_moves);
}

// --- suspending -------------------------------------------------------------

// Ctrl+Z, or SIGTSTP from outside: the terminal given back as the user had
// it, this process stopped, and on resume the terminal taken again and the
// whole frame repainted. Keys typed before the stop do not act after it.
void suspend() {
  if (!terminal_in_fullscreen()) return;
  terminal_emergency_restore();
  signals_stop_process();
  if (!terminal_enter_fullscreen()) end_for_modes_failed();
  key_decoder_drop_keys(host.decoder);
  host.check_size = true;
  host.repaint = true;
}

// Notes what the signal handlers noted, or ends the program for an ending
// signal; a stop is left for take_signal_notices.
void note_signals() {
  const SignalNotices notices = signals_take();
  if (notices.end_signal != 0) end_for_signal(notices.end_signal);
  if (notices.resized || notices.resumed) {
    // A resize may have reflowed or clipped the terminal's contents, and
    // whatever ran while we were stopped may have changed anything.
    host.check_size = true;
    host.repaint = true;
  }
  if (notices.stop_requested) host.stop_requested = true;
}

// Acts on what the signal handlers noted. Cheap when none ran.
void take_signal_notices() {
  if (signals_pending()) note_signals();
  if (host.stop_requested) {
    host.stop_requested = false;
    suspend();
  }
}

// --- drawing ----------------------------------------------------------------

void reassert_modes() {
  if (!terminal_reassert_fullscreen()) end_for_lost_terminal();
  render_invalidate(host.render);
}

// Acts on signals, then brings the terminal up to date with the grid: a
// diff, a full repaint (the modes sent again first), or the notice while the
// window is too small.
void show_grid(const TextScreen& grid) {
  if (!terminal_in_fullscreen()) return;
  take_signal_notices();
  host.out.clear();
  if (host.check_size) {
    host.check_size = false;
    int columns = 0;
    int rows = 0;
    if (window_too_small(columns, rows)) {
      host.small_window = true;
      host.repaint = false;
      reassert_modes();
      window_notice(columns, rows, host.out);
      terminal_write(host.out.data(), host.out.size());
      return;
    }
    if (host.small_window) host.repaint = true;
    host.small_window = false;
  }
  if (host.small_window) return;
  if (host.repaint) {
    host.repaint = false;
    reassert_modes();
  }
  render_frame(host.render, grid, host.out);
  if (!host.out.empty()) terminal_write(host.out.data(), host.out.size());
}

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

// Waits up to `timeout_ms` (-1: for ever, 0: not at all) for key bytes or a
// signal, and feeds the decoder with what the terminal delivered. Keys typed
// while the small-window notice shows are dropped, so that nothing changes
// unseen behind it; Ctrl+C and Ctrl+Z still act. A terminal that is gone
// ends the program.
void take_input(int timeout_ms) {
  struct pollfd fds[2] = {{INPUT_FD, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
  const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (ready == -1) {
    if (errno == EINTR) return;
    end_for_lost_terminal();
  }
  if (ready == 0) return;
  if (fds[0].revents & POLLIN) {
    // Readable but nothing to read: the other end has hung up.
    if (read_available() != ReadResult::BYTES) end_for_lost_terminal();
    if (host.small_window && window_too_small_now()) key_decoder_drop_keys(host.decoder);
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    end_for_lost_terminal();
  }
}

// Milliseconds poll may sleep: forever, or until an unfinished sequence
// times out. Applies the timeout when it has passed.
int wait_limit() {
  const int wait = key_decoder_wait_ms(host.decoder);
  if (wait < 0) return -1;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - host.last_input).count();
  if (waited >= wait) {
    // Bytes that arrived while this process did not run are the rest of the
    // sequence, however late it looks at them.
    const Clock::time_point before = host.last_input;
    take_input(0);
    if (host.last_input == before) key_decoder_timeout(host.decoder);
    return 0;
  }
  return static_cast<int>(wait - waited);
}

// A typed character in the locale's code set, as the program takes it: in
// Shift-JIS, or with no bytes when Shift-JIS has no such character.
void convert_typed_character(const DecodedEvent& event, KeyEvent& key) {
  key.text_length = 0;
  std::string cp932;
  const std::string_view typed(reinterpret_cast<const char*>(event.char_bytes), event.char_length);
  if (typed.empty() || !locale_to_cp932(typed, cp932) || cp932.empty() || cp932.size() > sizeof key.text) return;
  // One character in, one out: a conversion that gives two characters
  // (some code sets' combined forms) is no character of the prompt.
  const auto lead = static_cast<uint8_t>(cp932[0]);
  const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  if (cp932.size() != (double_byte ? 2u : 1u)) return;
  key.text_length = static_cast<uint8_t>(cp932.size());
  for (std::size_t i = 0; i < cp932.size(); ++i) key.text[i] = cp932[i];
}

// --- output conversion ------------------------------------------------------

// Under a locale that cannot show Japanese every text of the screens is "?";
// the line says why, at start and again below the last frame, which covers
// the first one. It fits 80 columns for code set names up to 15 characters.
void hint_if_locale_cannot_show_japanese() {
  // Without a converter no code set could show it: that is the cause to name.
  const std::string problem = cp932_converter_problem("ledgrix-summary");
  if (!problem.empty()) {
    write_fully(ERROR_FD, problem.data(), problem.size());
    return;
  }
  if (locale_shows_japanese()) return;
  const std::string hint =
      std::string("ledgrix-summary: code set ") + locale_codeset_name() + " cannot show Japanese; use LANG=C.UTF-8\n";
  write_fully(ERROR_FD, hint.data(), hint.size());
}

}  // namespace

void host_start() {
  std::setlocale(LC_ALL, "");
  encoding_init();
  signals_install();
  // A write that waits on the terminal still acts on signals.
  terminal_set_wake(signals_wake_fd(), note_signals);
  hint_if_locale_cannot_show_japanese();
  // The user's wish for no colours (NO_COLOR set and not empty).
  const char* no_colour = std::getenv("NO_COLOR");
  render_use_colours(host.render, no_colour == nullptr || no_colour[0] == '\0');
}

void host_write_stdout(const char* cp932, std::size_t length) {
  const std::string converted = cp932_to_locale_marked(std::string_view(cp932, length));
  write_fully(OUTPUT_FD, converted.data(), converted.size());
}

void host_write_stderr(const char* text) { write_fully(ERROR_FD, text, std::strlen(text)); }

bool host_has_terminal() { return isatty(INPUT_FD) == 1 && isatty(OUTPUT_FD) == 1; }

void host_enter_fullscreen() {
  if (terminal_in_fullscreen()) return;
  read_terminal_caps();
  // The clear goes with the modes, in one write.
  host.out.clear();
  render_invalidate(host.render);
  render_clear(host.render, host.out);
  if (!terminal_enter_fullscreen(host.out)) end_for_modes_failed();
  key_decoder_reset(host.decoder);
  key_decoder_set_text_form(host.decoder, text_form_of_codeset(locale_codeset_name()));
  host.check_size = true;
  host.repaint = false;
  host.small_window = false;
}

void host_leave_fullscreen(const TextScreen& grid, int cursor_row, int) {
  if (!terminal_in_fullscreen()) return;
  show_grid(grid);
  host.out.clear();
  if (host.small_window) {
    // The frame cannot be shown in the window; leave it clean.
    host.out += "\x1b[0m\x1b[H\x1b[2J";
  } else {
    // The key help rows, blank in the last frame, are erased again in the
    // terminal's own colours (a message left there stays).
    const int first_blank = render_blank_rows_from(host.render, grid, FIRST_KEY_HELP_ROW);
    if (first_blank <= SCREEN_ROWS) {
      char erase[32];
      const int length = std::snprintf(erase, sizeof erase, "%s\x1b[%d;1H\x1b[0J", COLOURS_RESET, first_blank);
      host.out.append(erase, static_cast<std::size_t>(length));
    }
    // The shell's prompt comes on the row below the console's cursor: after
    // the normal exit that is row 24, the first of the erased rows, so the
    // prompt overwrites nothing of the last frame.
    const int row = cursor_row < SCREEN_ROWS ? cursor_row + 1 : SCREEN_ROWS;
    char position[32];
    const int length = std::snprintf(position, sizeof position, "\x1b[%d;1H", row);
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
      if (host.small_window) continue;  // typed ahead of the notice: dropped with it
      key = event.key;
      if (key.scan == SCAN_TEXT) convert_typed_character(event, key);
      return;
    }
    const int limit = wait_limit();
    if (limit == 0) continue;
    take_input(limit);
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

void host_poll_interrupt() {
  take_signal_notices();
  if (!terminal_in_fullscreen()) return;
  const Clock::time_point now = Clock::now();
  if (now - host.last_keyboard_look < KEYBOARD_LOOK_INTERVAL) return;
  host.last_keyboard_look = now;
  take_input(0);
  DecodedEvent event{};
  while (key_decoder_next_control(host.decoder, event)) {
    if (event.kind == DECODED_INTERRUPT) end_for_interrupt();
    suspend();
  }
}

HostDate host_today() { return today_month(); }

void* host_allocate(std::size_t bytes) { return std::malloc(bytes); }

void host_release(void* block) { std::free(block); }

void host_exit(int status) {
  // The terminal's modes come back even when no one left full-screen mode.
  terminal_leave_fullscreen("", 0);
  std::exit(status);
}
