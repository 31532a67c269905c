// The terminal's modes while the grid is shown, and giving them back. The
// line discipline goes raw (every key byte reaches us, nothing is echoed or
// turned into a signal) and the terminal gets the full-screen sequences:
// auto-wrap off, cursor hidden, the keyboard protocols that report modified
// keys. Everything here can be undone from a signal handler, so that no way
// out of the program leaves the user's terminal raw or its cursor hidden.
#pragma once

#include <cstddef>

// Reads the terminal's modes as the user had them; false when standard
// input is no terminal. Later calls do nothing.
bool terminal_save_modes();

// Raw line discipline on standard input, then the full-screen sequences on
// standard output. False when the modes could not be set.
bool terminal_enter_fullscreen();

// Writes `tail` (the last frame and the final cursor position), then the
// sequences that undo full-screen mode, then gives back the line discipline
// as it was found.
void terminal_leave_fullscreen(const char* tail, std::size_t tail_length);

// The same for a way out that cannot draw a last frame (a signal, Ctrl+C,
// an exception): what the terminal shows stays, rows 24 and 25 are erased
// and the cursor left at row 24, column 1. Async-signal-safe; does nothing
// when the terminal is not in full-screen mode.
void terminal_emergency_restore();

// Ctrl+Z: gives the terminal back and stops the process, then takes the
// terminal again when the process is continued. Async-signal-safe (it runs
// in the SIGTSTP handler). Returns true when full-screen mode was on and has
// been resumed, so the whole frame has to be drawn again.
bool terminal_suspend_and_resume();

// After the process was stopped by something else (SIGSTOP) and continued:
// the shell may have reset the line discipline; takes raw mode again and
// repeats the sequences that can be repeated harmlessly.
void terminal_reassert_fullscreen();

bool terminal_in_fullscreen();

// Writes all bytes to a descriptor, retrying after interruptions and
// partial writes. Async-signal-safe.
void write_fully(int fd, const char* bytes, std::size_t length);
