// What the terminal on standard output can do, as its terminfo entry (the
// one TERM names) says, read once at start. The program sends its own fixed
// sequences whatever the entry holds; the entry only tells which of them it
// may rely on.
#pragma once

#include <cstddef>
#include <string>

struct TerminalCaps {
  // TERM is set and names an entry on this machine. Without one the
  // terminal is taken for an xterm, without trusting back-colour erase.
  bool entry_found = false;
  bool back_colour_erase = false;  // "bce": erased cells take the current background
  bool block_moves = true;         // "csr", "il" or "il1", "dl" or "dl1"
  bool cursor_addressing = true;   // "cup"
  // TERM as it can be shown in a message: printable ASCII only, cut short.
  std::string term_name;
};

// Looks the entry up where ncurses does: $TERMINFO, ~/.terminfo, each
// directory of $TERMINFO_DIRS (an empty one standing for
// /usr/share/terminfo), then /etc/terminfo, /lib/terminfo,
// /usr/share/terminfo and /usr/lib/terminfo; in each, the file
// <first letter>/<name> or, on systems whose file names ignore case,
// <first letter in hexadecimal>/<name>. Prints nothing.
TerminalCaps terminal_read_caps();

// The capabilities of one compiled entry (the format tic writes, with 16- or
// 32-bit numbers), as the lookup fills them in. False, with the defaults in
// `caps`, when the bytes are no entry. An entry of a generic type without
// enough to go on counts as none found (`entry_found` false); a hardcopy
// terminal, or a generic type that could place the cursor, is found but can
// place no cursor. `term_name` is left alone.
bool read_compiled_entry(const unsigned char* bytes, std::size_t size, TerminalCaps& caps);
