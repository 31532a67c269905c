// The terminal's modes while the grid is shown, and giving them back. The
// line discipline goes raw (every key byte reaches us, nothing is echoed or
// turned into a signal) and the terminal gets the full-screen sequences:
// auto-wrap off, cursor hidden, the keyboard protocols that report modified
// keys. Every termios call is checked. What a fault handler needs is
// async-signal-safe, so that no way out of the program leaves the user's
// terminal raw or its cursor hidden.
#pragma once

#include <cstddef>
#include <string_view>

// Reads the terminal's modes as the user had them; false when standard
// input is no terminal or they cannot be read. Later calls do nothing.
bool terminal_save_modes();

// Raw line discipline on standard input, then the full-screen sequences on
// standard output, among them the question whether the terminal speaks the
// kitty keyboard protocol (its answer arrives among the keys). False when
// the modes could not be read or set; the terminal is then left as it was
// and nothing has been written. `then` follows the sequences in the same
// write: a write to a terminal costs the start more than its bytes.
bool terminal_enter_fullscreen(std::string_view then = {});

// For every full repaint (a resize, the small-window notice, a resume): the
// raw line discipline and the full-screen sequences once more, since a
// terminal reset or the shell of a stopped job may have undone them. False
// when the line discipline could not be set (the terminal is gone).
bool terminal_reassert_fullscreen();

// Writes `tail` (the last frame and the final cursor position), then the
// sequences that undo full-screen mode, then gives back the line discipline
// as it was found. A terminal that takes nothing for a short while gets the
// line discipline back without the rest of the sequences.
void terminal_leave_fullscreen(const char* tail, std::size_t tail_length);

// The same for a way out that cannot draw a last frame (a signal, Ctrl+C,
// Ctrl+Z, an exception): what the terminal shows stays, rows 24 and 25 are
// erased and the cursor left at row 24, column 1; sent only if the terminal
// takes them within a short while. Async-signal-safe; does nothing when the
// terminal is not in full-screen mode.
void terminal_emergency_restore();

// Only the line discipline as it was found, nothing written (a write could
// block on a terminal that takes nothing). Async-signal-safe.
void terminal_give_back_line_discipline();

bool terminal_in_fullscreen();

// True while the terminal holds anything of ours (raw mode or the
// full-screen sequences), including the moments of entering and leaving.
// Async-signal-safe.
bool terminal_is_ours();

// The descriptor that becomes readable when a signal handler ran, and what
// to call then while a write waits on the terminal: the hook acts on the
// signals (an ending signal ends the program from there), so that a
// terminal that reads nothing can never keep the program from ending.
void terminal_set_wake(int wake_fd, void (*on_wake)());

// Writes a frame's bytes to the terminal, waiting as long as it needs to
// take them, with the wake hook called whenever a signal arrives meanwhile.
// A terminal that is gone takes nothing more, silently.
void terminal_write(const char* bytes, std::size_t length);

// Writes all bytes to a descriptor, retrying after interruptions and
// partial writes. Async-signal-safe.
void write_fully(int fd, const char* bytes, std::size_t length);
