// Any bytes as a compiled terminfo entry: nothing is read outside them, the
// answer is the same each time, and bytes that are no entry (or an entry
// that counts as none) leave every answer at its default.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "tty/terminal_caps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TerminalCaps caps;
  caps.term_name = "fuzz";
  const bool is_entry = read_compiled_entry(data, size, caps);
  FUZZ_CHECK(caps.term_name == "fuzz");
  if (!caps.entry_found) {
    const TerminalCaps defaults;
    FUZZ_CHECK(caps.back_colour_erase == defaults.back_colour_erase && caps.block_moves == defaults.block_moves &&
               caps.cursor_addressing == defaults.cursor_addressing);
  }
  FUZZ_CHECK(is_entry || !caps.entry_found);
  TerminalCaps again;
  FUZZ_CHECK(read_compiled_entry(data, size, again) == is_entry);
  FUZZ_CHECK(again.entry_found == caps.entry_found && again.back_colour_erase == caps.back_colour_erase &&
             again.block_moves == caps.block_moves && again.cursor_addressing == caps.cursor_addressing);
  return 0;
}
