// The entry is read with setupterm, which is told where to report a failure
// so that it never prints or exits, and freed again at once: the program
// keeps four answers, not the library's terminal.
#include "tty/terminal_caps.h"

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>

// curses.h and term.h define macros with everyday names (lines, columns,
// erase, clear...): included last, and nothing below uses such a name.
#include <curses.h>
#include <term.h>

namespace {

constexpr std::size_t MAX_SHOWN_NAME = 64;

// The name as a message may show it: a TERM with control bytes or
// escape sequences in it must not reach the terminal.
std::string shown_name(const char* term) {
  std::string name;
  for (const char* p = term; *p != '\0' && name.size() < MAX_SHOWN_NAME; ++p) {
    const unsigned char byte = static_cast<unsigned char>(*p);
    name += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  return name;
}

// The library takes capability names as plain char* on some systems:
// each is copied into a buffer of its own.
bool has_string(const char* capability) {
  char name[8] = {};
  for (std::size_t i = 0; i + 1 < sizeof name && capability[i] != '\0'; ++i) name[i] = capability[i];
  const char* value = tigetstr(name);
  // (char*)-1: not a string capability; null: absent or cancelled.
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

bool has_flag(const char* capability) {
  char name[8] = {};
  for (std::size_t i = 0; i + 1 < sizeof name && capability[i] != '\0'; ++i) name[i] = capability[i];
  return tigetflag(name) > 0;
}

}  // namespace

TerminalCaps terminal_read_caps() {
  TerminalCaps caps;
  const char* term = std::getenv("TERM");
  caps.term_name = shown_name(term == nullptr ? "" : term);
  if (term == nullptr || term[0] == '\0') return caps;
  int error = 0;
  // A null name is TERM itself.
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    // 1: a hardcopy terminal, which cannot place the cursor; 0 or -1: no
    // such entry, or no terminfo database at all.
    if (error == 1) {
      caps.entry_found = true;
      caps.cursor_addressing = false;
      caps.block_moves = false;
    }
    return caps;
  }
  caps.entry_found = true;
  caps.back_colour_erase = has_flag("bce");
  caps.block_moves =
      has_string("csr") && (has_string("il") || has_string("il1")) && (has_string("dl") || has_string("dl1"));
  caps.cursor_addressing = has_string("cup");
  del_curterm(cur_term);
  return caps;
}
