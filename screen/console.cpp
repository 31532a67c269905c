// The emulated console of the original machine. Text "printed to standard
// output" is interpreted here: printable Shift-JIS lands in the grid at the
// console cursor in the console colour, and the escape sequences the program
// prints move the cursor, change the colour, erase, delete and insert lines
// and switch full-screen mode. Before full-screen mode the printable text is
// also passed to the real standard output, stripped of every escape sequence
// and control byte, so that a stray byte in a file name cannot reach the
// user's terminal as a command.
#include "screen/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "host/host.h"
#include "screen/text_screen.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int MAX_PARAMS = 8;
constexpr int PARAM_LIMIT = 9999;  // larger values saturate; none is ever that big

enum class ParseState : uint8_t {
  GROUND,        // text
  ESCAPE,        // after ESC
  ESCAPE_INTER,  // ESC, intermediate bytes: an escape sequence we do not use
  CSI,           // after ESC [
};

struct Parser {
  ParseState state = ParseState::GROUND;
  // A lead byte waiting for its trail byte (the two may come in two writes).
  bool have_lead = false;
  uint8_t lead = 0;
  // CSI: "ESC [" [">"] params (digits and ';') final.
  bool private_marker = false;
  bool unsupported = false;  // well formed so far but nothing we interpret
  bool any_byte = false;     // some byte after "ESC [" seen
  int param_count = 0;       // params started; 0 while none
  int params[MAX_PARAMS] = {};
};

ConsoleState state{1, 1, ATTR_WHITE, false, false, false};
Parser parser;

// Plain text for the real standard output, gathered during one write.
std::string stdout_text;

void flush_stdout() {
  if (!stdout_text.empty()) {
    host_write_stdout(stdout_text.data(), stdout_text.size());
    stdout_text.clear();
  }
}

void echo(uint8_t byte) {
  if (!state.fullscreen) stdout_text.push_back(static_cast<char>(byte));
}

// --- the grid ---------------------------------------------------------------

// Scrolling on the bottom row. A line feed there moves 24 rows of the grid
// up; a view that prints thousands of lines on it (the detail viewer's
// "over the max.") would move them thousands of times. So the console holds
// the newest bottom rows back in a ring and counts the line feeds, and the
// grid gets them (its rows moved once) when anything else looks at it
// (text_screen_hold_back) or the console writes anywhere but there.
struct HeldLines {
  int count = 0;   // line feeds held back, at most SCREEN_ROWS; 0: the grid is exact
  int newest = 1;  // row of `ring` that stands for the bottom row
  // Of each ring row, the cells from column 1 to this one were written
  // for the line it holds; the rest of the line is blank (the cells there
  // still hold an older line and are never shown).
  int written[SCREEN_ROWS + 1] = {};
  TextScreen ring;
};
HeldLines held;

// Line feeds since the program started, all of them and those held back,
// for console_write_repeated to see when the screen holds nothing but the
// lines it repeats.
uint64_t line_feeds = 0;
uint64_t held_line_feeds = 0;

const TextScreen& blank_grid() {
  static const TextScreen blank = [] {
    TextScreen grid;
    grid_reset(grid);
    return grid;
  }();
  return blank;
}

const char* spaces() {
  static const char text[SCREEN_COLUMNS + 1] =
      "                                                                                ";
  return text;
}

void put_held_lines_in_place() {
  const int n = held.count;
  held.count = 0;
  TextScreen& grid = text_screen();
  for (int r = 1; r + n <= SCREEN_ROWS; ++r) grid_copy_row(grid, r, grid, r + n);
  // Then the held rows, oldest first, each blank past what its line wrote.
  for (int k = 0; k < n; ++k) {
    const int ring_row = (held.newest - 1 - (n - 1 - k) + SCREEN_ROWS) % SCREEN_ROWS + 1;
    const int row = SCREEN_ROWS - n + 1 + k;
    const int written = held.written[ring_row];
    grid_copy_row(grid, row, held.ring, ring_row);
    grid_put_bytes(grid, row, written + 1, spaces(), SCREEN_COLUMNS - written, ATTR_BLANK);
  }
}

void hold_line_feed() {
  if (held.count == 0) {
    held.newest = 1;
    text_screen_hold_back(put_held_lines_in_place);
  } else {
    held.newest = held.newest % SCREEN_ROWS + 1;
  }
  // With the ring full, the oldest row leaves the top of the screen.
  if (held.count < SCREEN_ROWS) ++held.count;
  ++held_line_feeds;
  held.written[held.newest] = 0;  // a blank line, as yet
}

// The grid and row that `cells` cells of text at the console cursor land
// in: the held bottom row, or the grid itself (with any held rows put in
// place).
TextScreen& cursor_grid(int& row, int cells) {
  if (held.count > 0 && state.row == SCREEN_ROWS) {
    row = held.newest;
    int& written = held.written[row];
    // Cells skipped over (a tab) belong to the line too, blank.
    if (state.column > written + 1)
      grid_put_bytes(held.ring, row, written + 1, spaces(), state.column - written - 1, ATTR_BLANK);
    const int last = std::min(state.column + cells - 1, SCREEN_COLUMNS);
    if (last > written) written = last;
    return held.ring;
  }
  row = state.row;
  return text_screen();
}

void blank_row(int row) { grid_copy_row(text_screen(), row, blank_grid(), 1); }

void copy_row(int to, int from) { grid_copy_row(text_screen(), to, text_screen(), from); }

// Rows below `row` move up by n, the bottom n rows become blank.
void delete_lines(int row, int n) {
  if (n > SCREEN_ROWS - row + 1) n = SCREEN_ROWS - row + 1;
  for (int r = row; r + n <= SCREEN_ROWS; ++r) copy_row(r, r + n);
  for (int r = SCREEN_ROWS - n + 1; r <= SCREEN_ROWS; ++r) blank_row(r);
}

// `row` and the rows below move down by n, what passes the bottom is lost.
void insert_lines(int row, int n) {
  if (n > SCREEN_ROWS - row + 1) n = SCREEN_ROWS - row + 1;
  for (int r = SCREEN_ROWS; r - n >= row; --r) copy_row(r, r - n);
  for (int r = row; r < row + n; ++r) blank_row(r);
}

void erase_to_end() {
  TextScreen& grid = text_screen();
  for (int c = state.column; c <= SCREEN_COLUMNS; ++c) grid_put_byte(grid, state.row, c, ' ', ATTR_BLANK);
  for (int r = state.row + 1; r <= SCREEN_ROWS; ++r) blank_row(r);
}

void line_feed() {
  ++line_feeds;
  state.column = 1;
  if (state.row == SCREEN_ROWS) hold_line_feed();
  else ++state.row;
}

// The cursor moves on at once after column 80 (no deferred wrap).
void advance(int cells) {
  state.column += cells;
  if (state.column > SCREEN_COLUMNS) line_feed();
}

void write_single(uint8_t byte) {
  int row = 0;
  TextScreen& grid = cursor_grid(row, 1);
  grid_put_byte(grid, row, state.column, byte, state.attr);
  advance(1);
  echo(byte);
}

// Printable ASCII bytes that fit the cursor's row, written as one run.
void write_run(const char* bytes, int count) {
  int row = 0;
  TextScreen& grid = cursor_grid(row, count);
  grid_put_bytes(grid, row, state.column, bytes, count, state.attr);
  if (!state.fullscreen) stdout_text.append(bytes, static_cast<std::size_t>(count));
  advance(count);
}

void write_double(uint8_t s1, uint8_t s2) {
  if (state.column == SCREEN_COLUMNS) line_feed();
  // The same cell codes as a direct write, so that both ways read alike.
  const char text[3] = {static_cast<char>(s1), static_cast<char>(s2), '\0'};
  int row = 0;
  TextScreen& grid = cursor_grid(row, 2);
  grid_put_text(grid, row, state.column, text, state.attr);
  advance(2);
  echo(s1);
  echo(s2);
}

void tab() {
  // Stops at 9, 17, ... 73, then 80.
  int next = (state.column - 1) / 8 * 8 + 9;
  state.column = next > SCREEN_COLUMNS ? SCREEN_COLUMNS : next;
}

// --- sequences --------------------------------------------------------------

int param(int index, int fallback) {
  if (index >= parser.param_count || parser.params[index] == 0) return fallback;
  return parser.params[index];
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void set_fullscreen(bool on) {
  if (on == state.fullscreen) return;
  if (on) {
    flush_stdout();  // what came before still goes to the terminal as text
    state.fullscreen = true;
    host_enter_fullscreen();
  } else {
    state.fullscreen = false;
    host_leave_fullscreen(text_screen(), state.row, state.column);
  }
}

// "ESC[>5h", "ESC[>1h" and their "l" forms: cursor and function-key line.
void private_mode(uint8_t final) {
  if (parser.param_count == 0 || (final != 'h' && final != 'l')) return;
  for (int i = 0; i < parser.param_count; ++i) {
    if (parser.params[i] != 1 && parser.params[i] != 5) return;
  }
  bool set = final == 'h';
  for (int i = 0; i < parser.param_count; ++i) {
    if (parser.params[i] == 5) state.cursor_hidden = set;
    else state.function_line_hidden = set;
    set_fullscreen(set);
  }
}

void select_colours() {
  for (int i = 0; i < parser.param_count; ++i) {
    int p = parser.params[i];
    if (p != 0 && p != 20 && p != 21 && p != 22) return;
  }
  if (parser.param_count == 0) state.attr = ATTR_WHITE;
  for (int i = 0; i < parser.param_count; ++i) {
    switch (parser.params[i]) {
      case 0:
        state.attr = ATTR_WHITE;
        break;
      case 20:
        state.attr = ATTR_GREEN;
        break;
      case 21:
        state.attr = ATTR_YELLOW;
        break;
      case 22:
        state.attr = ATTR_CYAN;
        break;
    }
  }
}

void dispatch(uint8_t final) {
  if (parser.unsupported) return;
  if (parser.private_marker) {
    private_mode(final);
    return;
  }
  switch (final) {
    case 'H':
      if (parser.param_count > 2) return;
      state.row = clamp(param(0, 1), 1, SCREEN_ROWS);
      state.column = clamp(param(1, 1), 1, SCREEN_COLUMNS);
      break;
    case 'J':
      if (parser.param_count > 1) return;
      if (parser.param_count == 0 || parser.params[0] == 0) {
        erase_to_end();
      } else if (parser.params[0] == 2) {
        text_screen() = blank_grid();
        state.row = 1;
        state.column = 1;
      }
      break;
    case 'M':
      if (parser.param_count <= 1) delete_lines(state.row, param(0, 1));
      break;
    case 'L':
      if (parser.param_count <= 1) insert_lines(state.row, param(0, 1));
      break;
    case 'm':
      select_colours();
      break;
    default:
      break;  // a sequence the program never prints
  }
}

void begin_csi() {
  parser.state = ParseState::CSI;
  parser.private_marker = false;
  parser.unsupported = false;
  parser.any_byte = false;
  parser.param_count = 0;
  for (int& p : parser.params) p = 0;
}

// A lead byte that no trail byte follows stands alone, as in a direct write.
void settle_lead() {
  if (parser.have_lead) {
    parser.have_lead = false;
    write_single(parser.lead);
  }
}

void ground(uint8_t byte) {
  if (parser.have_lead) {
    if (is_trail_byte(byte)) {
      parser.have_lead = false;
      write_double(parser.lead, byte);
      return;
    }
    settle_lead();
  }
  switch (byte) {
    case ESC:
      parser.state = ParseState::ESCAPE;
      return;
    case '\r':
      state.column = 1;
      echo(byte);
      return;
    case '\n':
      line_feed();
      echo(byte);
      return;
    case '\t':
      tab();
      echo(byte);
      return;
    default:
      break;
  }
  if (byte < 0x20 || byte == 0x7F) return;  // other control bytes are dropped
  if (is_lead_byte(byte)) {
    parser.have_lead = true;
    parser.lead = byte;
    return;
  }
  write_single(byte);
}

void csi(uint8_t byte) {
  bool first = !parser.any_byte;
  parser.any_byte = true;
  if (byte >= '0' && byte <= '9') {
    if (parser.param_count == 0) parser.param_count = 1;
    int& p = parser.params[parser.param_count - 1];
    p = p * 10 + (byte - '0');
    if (p > PARAM_LIMIT) p = PARAM_LIMIT;
  } else if (byte == ';') {
    if (parser.param_count == 0) parser.param_count = 1;  // ";5": the first is empty
    if (parser.param_count < MAX_PARAMS) parser.params[parser.param_count++] = 0;
    else parser.unsupported = true;
  } else if (byte >= 0x3A && byte <= 0x3F) {  // ':' '<' '=' '>' '?'
    if (byte == '>' && first) parser.private_marker = true;
    else parser.unsupported = true;
  } else if (byte >= 0x20 && byte <= 0x2F) {  // intermediate bytes
    parser.unsupported = true;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    parser.state = ParseState::GROUND;
    dispatch(byte);
  } else {
    // A control byte or a non-ASCII byte cannot be part of a sequence: the
    // unfinished sequence is dropped and the byte read as text again.
    parser.state = ParseState::GROUND;
    ground(byte);
  }
}

void feed(uint8_t byte) {
  switch (parser.state) {
    case ParseState::GROUND:
      ground(byte);
      return;
    case ParseState::ESCAPE:
      if (byte == '[') {
        begin_csi();
      } else if (byte == ESC) {
        // the first ESC is dropped, the second starts again
      } else if (byte >= 0x20 && byte <= 0x2F) {
        parser.state = ParseState::ESCAPE_INTER;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        parser.state = ParseState::GROUND;  // a two-byte sequence we do not use
      } else {
        parser.state = ParseState::GROUND;
        ground(byte);
      }
      return;
    case ParseState::ESCAPE_INTER:
      if (byte >= 0x20 && byte <= 0x2F) return;
      parser.state = ParseState::GROUND;
      if (byte < 0x30 || byte > 0x7E) ground(byte);
      return;
    case ParseState::CSI:
      csi(byte);
      return;
  }
}

}  // namespace

void console_write(const char* bytes, std::size_t length) {
  if (bytes == nullptr) return;
  for (std::size_t i = 0; i < length;) {
    // Plain text, the bulk of what is printed, goes to the grid a run at a
    // time; everything else through the parser byte by byte.
    if (parser.state == ParseState::GROUND && !parser.have_lead) {
      const std::size_t room = std::min(static_cast<std::size_t>(SCREEN_COLUMNS - state.column + 1), length - i);
      std::size_t run = 0;
      while (run < room && static_cast<uint8_t>(bytes[i + run] - 0x20) < 0x7F - 0x20) ++run;
      if (run > 0) {
        write_run(bytes + i, static_cast<int>(run));
        i += run;
        continue;
      }
    }
    feed(static_cast<uint8_t>(bytes[i++]));
  }
  flush_stdout();
}

namespace {

// Every row from `row` down as a clear leaves it: spaces, ATTR_BLANK. The
// rows of each array lie one after another, so each is compared at once.
bool rows_blank_from(int row) {
  if (row < 1 || row > SCREEN_ROWS) return false;
  const TextScreen& grid = text_screen();
  const TextScreen& blank = blank_grid();
  const auto rows = static_cast<std::size_t>(SCREEN_ROWS - row + 1);
  return std::memcmp(grid.code[row - 1], blank.code[row - 1], rows * sizeof grid.code[0]) == 0 &&
         std::memcmp(grid.attr[row - 1], blank.attr[row - 1], rows * sizeof grid.attr[0]) == 0;
}

// Printable ASCII and line feeds, ending with a line feed: text that only
// ever writes at the cursor and moves it on, so that each copy, started at
// the beginning of a line, writes the same lines.
bool is_plain_lines(const char* bytes, std::size_t length) {
  if (bytes == nullptr || length == 0 || bytes[length - 1] != '\n') return false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (byte != '\n' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

}  // namespace

void console_write_repeated(const char* bytes, std::size_t length, std::size_t times) {
  if (times == 0) return;
  // Before full-screen mode every copy goes to standard output too, and a
  // text of any other kind may write anywhere: copy by copy.
  if (!state.fullscreen || !is_plain_lines(bytes, length)) {
    for (std::size_t i = 0; i < times; ++i) console_write(bytes, length);
    return;
  }
  // The first copy ends at the start of a line, with the parser in plain
  // text (a line feed ends any unfinished sequence), and from there each
  // copy writes the same lines. Once SCREEN_ROWS line feeds have been held
  // back on the bottom row since then, every row of the screen shows a line
  // of a later copy: the screen is the last SCREEN_ROWS lines of the same
  // lines over and over, ending where a copy ends. Another copy would move
  // them up by its own lines and write those again below, leaving the very
  // same screen, so the copies left are done.
  //
  // Where the rows from the cursor's down are blank, as a cleared screen's
  // are, the copies write their lines over nothing on the way down as well:
  // SCREEN_ROWS line feeds of any kind then leave the same screen.
  console_write(bytes, length);
  const bool blank_below = held.count == 0 && rows_blank_from(state.row);
  const uint64_t& counted = blank_below ? line_feeds : held_line_feeds;
  const uint64_t start = counted;
  for (std::size_t left = times - 1; left > 0 && counted - start < SCREEN_ROWS; --left) {
    console_write(bytes, length);
  }
}

void console_printf(const char* format, ...) {
  // A text without conversions needs no formatting.
  if (std::strchr(format, '%') == nullptr) {
    console_write(format, std::strlen(format));
    return;
  }
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(needed) < sizeof small) {
    va_end(again);
    console_write(small, static_cast<std::size_t>(needed));
    return;
  }
  std::vector<char> large(static_cast<std::size_t>(needed) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  console_write(large.data(), static_cast<std::size_t>(needed));
}

const ConsoleState& console_state() { return state; }

void console_exit(int status) {
  set_fullscreen(false);
  host_exit(status);
}

void console_reset() {
  // Rows held back go to the grid, which the reset leaves as it is.
  if (held.count > 0) (void)text_screen();
  state = ConsoleState{1, 1, ATTR_WHITE, false, false, false};
  parser = Parser{};
  stdout_text.clear();
}
