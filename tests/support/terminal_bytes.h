// What the viewer may send to a terminal: printable UTF-8 text and the
// renderer's own escape sequences (cursor placement, the saved cursor and
// one-row steps, colours, erasing, block moves of rows, the modes it sets
// and resets). Anything else - a control byte, a C1 code, an
// OSC title, a reset, a mode it never uses - means that bytes from a data
// file reached the terminal. Header-only, so that the fuzz targets (built
// without the test libraries) scan their frames with the same rules as the
// end-to-end tests scan a whole session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace terminal_bytes {

// Line controls are allowed in the plain text printed before full-screen
// mode (start-up messages); a rendered frame holds none.
enum class LineControls { ALLOWED, FORBIDDEN };

namespace detail {

inline bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }

// The numbers of a parameter string "1;2;3" (empty parameters count as 0);
// false when it holds anything but digits and ';'.
inline bool parameters_of(std::string_view text, unsigned* values, int capacity, int& count) {
  count = 0;
  if (text.empty()) return true;
  unsigned value = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      if (count < capacity) values[count] = value;
      ++count;
      value = 0;
      continue;
    }
    const auto b = static_cast<uint8_t>(text[i]);
    if (!is_digit(b)) return false;
    if (value < 100000) value = value * 10 + (b - '0');
  }
  return true;
}

// The length of the escape sequence at `at` when it is one of the
// renderer's, else 0.
inline std::size_t known_sequence(std::string_view bytes, std::size_t at) {
  constexpr std::size_t MAX_PARAMETER_BYTES = 24;
  if (at + 1 >= bytes.size()) return 0;
  // The cursor saved and brought back (DECSC, DECRC), one row down or up
  // (IND, RI): nothing else outside CSI.
  for (char known : std::string_view("78DM"))
    if (bytes[at + 1] == known) return 2;
  if (bytes[at + 1] != '[') return 0;
  std::size_t i = at + 2;
  char marker = 0;
  if (i < bytes.size() && (bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '<' || bytes[i] == '='))
    marker = bytes[i++];
  const std::size_t first = i;
  while (i < bytes.size() && (is_digit(static_cast<uint8_t>(bytes[i])) || bytes[i] == ';')) ++i;
  if (i >= bytes.size() || i - first > MAX_PARAMETER_BYTES) return 0;
  const char final = bytes[i];
  unsigned values[8];
  int count = 0;
  if (!parameters_of(bytes.substr(first, i - first), values, 8, count)) return 0;
  const std::size_t length = i - at + 1;
  switch (marker) {
    case 0:
      // Cursor placement and movement, colours, erasing (J, K, X), and the block
      // moves of rows: the scroll region (r) and line insertion and
      // deletion inside it (L, M).
      for (char known : std::string_view("ABCDGHJKLMXdfmr"))
        if (final == known) return length;
      return 0;
    case '?':
      // The kitty keyboard flags query ("CSI ? u"), which the key decoder
      // reads the answer to.
      if (final == 'u') return count == 0 ? length : 0;
      // Auto-wrap, cursor visibility, synchronized update: nothing else
      // (no alternate screen, no mouse reporting).
      if ((final != 'h' && final != 'l') || count != 1) return 0;
      return values[0] == 7 || values[0] == 25 || values[0] == 2026 ? length : 0;
    case '>':
      // The kitty keyboard flags push ("CSI > 1 u") and xterm's
      // modifyOtherKeys ("CSI > 4 ; n m").
      if (final == 'u') return count <= 1 ? length : 0;
      if (final == 'm') return count >= 1 && values[0] == 4 ? length : 0;
      return 0;
    case '<':
      return final == 'u' && count <= 1 ? length : 0;  // the kitty flags pop
    default:
      return 0;
  }
}

// The length of the UTF-8 character at `at` when it is valid and printable,
// else 0.
inline std::size_t printable_character(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  uint32_t code_point = 0;
  uint32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return 0;  // a control byte, DEL, or a byte that cannot start a character
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(bytes[at + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code_point = code_point << 6 | (b & 0x3Fu);
  }
  if (code_point < minimum || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
  if (code_point >= 0x80 && code_point < 0xA0) return 0;  // C1 controls, 0x9B (CSI) among them
  return length;
}

inline std::string hex_context(std::string_view bytes, std::size_t at) {
  const std::size_t from = at >= 12 ? at - 12 : 0;
  const std::size_t to = at + 12 < bytes.size() ? at + 12 : bytes.size();
  std::string text;
  char hex[8];
  for (std::size_t i = from; i < to; ++i) {
    std::snprintf(hex, sizeof hex, i == at ? "[%02x]" : "%02x ", static_cast<uint8_t>(bytes[i]));
    text += hex;
  }
  return text;
}

}  // namespace detail

// "" when every byte is printable UTF-8 or part of one of the renderer's
// sequences; otherwise where the first foreign byte stands, with the bytes
// around it in hex.
inline std::string first_foreign_byte(std::string_view bytes, LineControls line_controls) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[at]);
    if (b == 0x1B) {
      const std::size_t length = detail::known_sequence(bytes, at);
      if (length == 0)
        return "unknown escape sequence at byte " + std::to_string(at) + ": " + detail::hex_context(bytes, at);
      at += length;
      continue;
    }
    if (line_controls == LineControls::ALLOWED && (b == '\r' || b == '\n' || b == '\t')) {
      ++at;
      continue;
    }
    const std::size_t length = detail::printable_character(bytes, at);
    if (length == 0)
      return "control or invalid byte at byte " + std::to_string(at) + ": " + detail::hex_context(bytes, at);
    at += length;
  }
  return "";
}

}  // namespace terminal_bytes
