// The emulated console: formatted text written "to standard output" lands in
// the grid at the console cursor in the console's colour, and the escape
// sequences the program prints (cursor placement, colours, erasing, line
// deletion and insertion, cursor and function-key line) act on the grid.
// Before full-screen mode the same text also goes to the real standard
// output. Control bytes and unknown sequences never reach the terminal.
#pragma once

#include <cstddef>
#include <cstdint>

void console_write(const char* bytes, std::size_t length);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same as `times` calls of console_write(bytes, length). Lines of plain
// text (printable ASCII and line feeds, ending with a line feed) printed in
// full-screen mode cost no more for a million copies than for a screenful:
// once every row of the screen shows lines of this call, more copies only
// scroll them off again.
void console_write_repeated(const char* bytes, std::size_t length, std::size_t times);

struct ConsoleState {
  int row;                    // 1..25
  int column;                 // 1..80
  uint8_t attr;               // attribute code of console text (ATTR_WHITE normally)
  bool cursor_hidden;         // ESC[>5h .. ESC[>5l
  bool function_line_hidden;  // ESC[>1h .. ESC[>1l
  bool fullscreen;            // the terminal shows the grid
};
const ConsoleState& console_state();

// Ends the program with `status`. In full-screen mode the terminal keeps the
// grid as its last frame, with the cursor at the console cursor.
[[noreturn]] void console_exit(int status);

// Cursor to row 1 column 1, normal colour, out of full-screen mode, parser
// state cleared. Does not touch the grid.
void console_reset();
