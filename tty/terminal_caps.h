// What the terminal on standard output can do, as its terminfo entry (the
// one TERM names) says, read once through the system's terminfo library.
// The program sends its own fixed sequences whatever the entry holds; the
// entry only tells which of them it may rely on.
#pragma once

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

// Looks the entry up; prints nothing (the library's own messages are off).
TerminalCaps terminal_read_caps();
