// The structure of Shift-JIS text (code page 932), the program's one inner
// encoding: which bytes start and finish a double-byte character, and the
// arithmetic between a Shift-JIS pair and its JIS row/cell code. Everything
// that walks Shift-JIS text byte by byte (the grid, the console, file names,
// terminal output) asks here, so that all of them split text alike.
#pragma once

#include <cstdint>

// 0x81..0x9F and 0xE0..0xFC: the first byte of a double-byte character.
bool is_lead_byte(uint8_t byte);

// A byte that completes a lead byte: one that the arithmetic conversion maps
// to a JIS trail code 0x21..0x7E and back again. 0x7F is not one: it would
// share its code with 0x80. Anything else after a lead byte (a space, a
// digit, the NUL) leaves the lead byte standing alone as a one-cell
// character.
bool is_trail_byte(uint8_t byte);

// The JIS code of a Shift-JIS pair, and back. The lead bytes 0xF0..0xFC
// (user-defined characters) extend the arithmetic past JIS X 0208, so that
// they come back as the bytes they were.
void sjis_to_jis(uint8_t s1, uint8_t s2, uint8_t& j1, uint8_t& j2);
void jis_to_sjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);
