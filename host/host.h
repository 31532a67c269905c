// The services the viewer needs from the machine it runs on. There are three
// implementations, chosen at link time: host/terminal drives a POSIX
// terminal, host/test keeps an in-memory screen and a scripted keyboard for
// the tests, host/batch serves a program without a terminal (the export).
// Nothing else in the program knows which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cell_grid.h"

struct HostDate {
  int year_since_1900;  // 98 for 1998, 126 for 2026
  int month;            // 1..12
};

// One key as the program sees it: a scan code of base/scan_codes.h and the
// shift state held with it (SHIFT_BIT, CTRL_BIT).
// A SCAN_TEXT key carries the typed character in Shift-JIS (one or two
// bytes); a length of 0 is a character that Shift-JIS lacks.
struct KeyEvent {
  uint8_t scan;
  uint8_t shift;
  uint8_t text_length = 0;
  char text[2] = {};
};

// Called once at the very start: locale, code set, signal handlers.
void host_start();

// Plain output before full-screen mode: Shift-JIS bytes that the console has
// already stripped of control bytes other than \r, \n and \t. (A host whose
// standard output carries a program's data sends them to standard error.)
void host_write_stdout(const char* cp932, std::size_t length);

// A diagnostic of the host itself, ASCII, to standard error.
void host_write_stderr(const char* text);

// True when standard input and standard output are both terminals.
bool host_has_terminal();

// The console has seen the first of the full-screen sequences: from now on
// the terminal shows the grid the console writes on, passed in by each call
// below. The host keeps no grid of its own.
void host_enter_fullscreen();

// The console has seen the first of the leaving sequences: `grid` stays on
// the terminal as the last frame and the terminal gets back the mode it was
// found in. The terminal's cursor goes to column 1 of the row below the
// console's cursor (row, column), so that the shell's prompt overwrites
// nothing of the frame.
void host_leave_fullscreen(const TextScreen& grid, int cursor_row, int cursor_column);

// Shows `grid` as it stands (in full-screen mode), then waits for the next
// key the program knows (keys typed ahead first, oldest first).
void host_wait_key(const TextScreen& grid, KeyEvent& key);

// Drops every key typed ahead, including bytes the terminal has delivered
// but the decoder has not read yet. Returns at once.
void host_flush_keys();

// Called by every file read before each buffer it fills, so that a long
// read (a huge or damaged month file) can be stopped: Ctrl+C typed
// meanwhile, or a signal that ends the program, ends it here as it would in
// the key wait; Ctrl+Z suspends it here. Other keys stay queued. Costs a
// few nanoseconds when nothing happened (the keyboard is looked at every
// few milliseconds at most).
void host_poll_interrupt();

// Today's month: LEDGRIX_TODAY when it holds one, else the local date (see
// host/today.h).
HostDate host_today();

// The one large block the program takes (the detail viewer's rows); null
// when it cannot be had.
void* host_allocate(std::size_t bytes);
void host_release(void* block);

// Ends the program with the given exit status. The terminal is given back
// first if full-screen mode is still on; whoever wants the last frame and
// the cursor kept leaves full-screen mode before (console_exit does).
[[noreturn]] void host_exit(int status);
