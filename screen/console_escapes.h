// The escape sequences the program prints to its console, by name. They
// are the console's whole vocabulary: screen/console.cpp acts on exactly
// these on the grid and drops every other sequence.
#pragma once

#include "screen/console.h"

// Full-screen mode: the cursor and the function-key line hidden ("h", the
// first of them enters full-screen mode) or shown again ("l", leaves it).
inline constexpr char ESC_HIDE_CURSOR[] = "\x1b[>5h";
inline constexpr char ESC_SHOW_CURSOR[] = "\x1b[>5l";
inline constexpr char ESC_HIDE_FUNCTION_LINE[] = "\x1b[>1h";
inline constexpr char ESC_SHOW_FUNCTION_LINE[] = "\x1b[>1l";

// Erasing: the whole screen (the cursor then stands at row 1, column 1), or
// from the cursor to the end of the screen.
inline constexpr char ESC_CLEAR_SCREEN[] = "\x1b[2J";
inline constexpr char ESC_ERASE_BELOW[] = "\x1b[0J";

// The colour of the console text that follows.
inline constexpr char ESC_COLOUR_NORMAL[] = "\x1b[0m";
inline constexpr char ESC_COLOUR_GREEN[] = "\x1b[20m";
inline constexpr char ESC_COLOUR_YELLOW[] = "\x1b[21m";
inline constexpr char ESC_COLOUR_CYAN[] = "\x1b[22m";

// A fixed sequence above, to the console.
inline void console_escape(const char* sequence) { console_printf("%s", sequence); }

// "ESC[row;columnH": the console cursor to row 1..25, column 1..80.
inline void console_cursor_to(int row, int column) { console_printf("\x1b[%d;%dH", row, column); }

// "ESC[nM": n lines deleted at the cursor's row, the rows below moving up.
inline void console_delete_lines(int n) { console_printf("\x1b[%dM", n); }

// "ESC[nL": n blank lines inserted at the cursor's row, the rows from it
// on moving down.
inline void console_insert_lines(int n) { console_printf("\x1b[%dL", n); }
