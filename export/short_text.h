// A short finished text written for many entries (a name as a CSV field, a
// journal account), kept in a fixed block: writing it is one fixed-size
// copy that the compiler inlines, not a call per entry. The whole block is
// copied and the output advances by the text's length, so the output needs
// SHORT_TEXT_BYTES of room wherever one is put.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// A name of 10 Shift-JIS bytes is at most 30 bytes of UTF-8, 62 as a quoted
// CSV field; an account is two of them behind "expenses:".
inline constexpr std::size_t SHORT_TEXT_BYTES = 96;

struct ShortText {
  char bytes[SHORT_TEXT_BYTES] = {};
  std::size_t length = 0;
};

// False, leaving `text` empty, when `value` does not fit.
inline bool set_short_text(ShortText& text, std::string_view value) {
  text = ShortText{};
  if (value.size() > SHORT_TEXT_BYTES) return false;
  std::memcpy(text.bytes, value.data(), value.size());
  text.length = value.size();
  return true;
}

inline char* put_short_text(char* out, const ShortText& text) {
  std::memcpy(out, text.bytes, SHORT_TEXT_BYTES);
  return out + text.length;
}

inline std::string_view view_of(const ShortText& text) { return std::string_view(text.bytes, text.length); }
