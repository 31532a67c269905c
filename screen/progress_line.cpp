// Progress lines that end by column 79.
#include "screen/progress_line.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/sjis.h"
#include "screen/console.h"

namespace {

constexpr char ELLIPSIS[] = "...";
constexpr std::size_t ELLIPSIS_BYTES = sizeof ELLIPSIS - 1;

// Bytes of the character at `at`: two for a lead byte that a trail byte
// completes, as the console splits text, else one.
std::size_t character_bytes(const char* text, std::size_t at, std::size_t length) {
  const bool pair = at + 1 < length && is_lead_byte(static_cast<uint8_t>(text[at])) &&
                    is_trail_byte(static_cast<uint8_t>(text[at + 1]));
  return pair ? 2 : 1;
}

}  // namespace

void console_progress_line(const char* head, const char* name, const char* tail) {
  const std::size_t fixed = std::strlen(head) + std::strlen(tail);
  const std::size_t room = fixed < PROGRESS_LINE_LAST_COLUMN ? PROGRESS_LINE_LAST_COLUMN - fixed : 0;
  const std::size_t length = std::strlen(name);
  if (length <= room) {
    console_printf("\r%s%s%s", head, name, tail);
    return;
  }
  // The first character boundary from which the rest fits after "...";
  // the boundaries are found from the start, as only there is it known
  // which byte begins a character.
  const std::size_t kept = room > ELLIPSIS_BYTES ? room - ELLIPSIS_BYTES : 0;
  std::size_t from = 0;
  while (from < length - kept) from += character_bytes(name, from, length);
  console_printf("\r%s%s%s%s", head, ELLIPSIS, name + from, tail);
}
