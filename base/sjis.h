// The structure of Shift-JIS text (code page 932), the program's one inner
// encoding: which bytes start and finish a double-byte character, and the
// arithmetic between a Shift-JIS pair and its JIS row/cell code. Everything
// that walks Shift-JIS text byte by byte (the grid, the console, file names,
// terminal output) asks here, so that all of them split text alike. All of
// it is inline: the grid, the console and the renderer ask for every byte.
#pragma once

#include <cstdint>

// 0x81..0x9F and 0xE0..0xFC: the first byte of a double-byte character.
constexpr bool is_lead_byte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// A byte that completes a lead byte: one that the arithmetic conversion maps
// to a JIS trail code 0x21..0x7E and back again. 0x7F is not one: it would
// share its code with 0x80. Anything else after a lead byte (a space, a
// digit, the NUL) leaves the lead byte standing alone as a one-cell
// character.
constexpr bool is_trail_byte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

// The JIS code of a Shift-JIS pair, and back. The lead bytes 0xF0..0xFC
// (user-defined characters) extend the arithmetic past JIS X 0208, so that
// they come back as the bytes they were.
constexpr void sjis_to_jis(uint8_t s1, uint8_t s2, uint8_t& j1, uint8_t& j2) {
  int r = s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0;
  int t = s2;
  if (t >= 0x80) t -= 1;
  r *= 2;
  if (t >= 0x9E) t -= 0x5E;
  else r -= 1;
  j1 = static_cast<uint8_t>(r);
  j2 = static_cast<uint8_t>(t - 0x1F);
}

constexpr void jis_to_sjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2) {
  int r = (j1 + 1) / 2;
  s1 = static_cast<uint8_t>(r < 0x30 ? r + 0x70 : r + 0xB0);
  int t = 0;
  if (j1 & 1) {
    t = j2 + 0x1F;
    if (t >= 0x7F) t += 1;
  } else {
    t = j2 + 0x7D + 1;
  }
  s2 = static_cast<uint8_t>(t);
}
