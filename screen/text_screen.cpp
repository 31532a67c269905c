// The text screen grid and its direct cell writes. Cells keep the codes the
// original text video memory held: a single-byte character as its byte, a
// double-byte character as its JIS code split over two cells. The grid is
// the one source of truth; the renderer and the tests read it back through
// view_screen_row, which turns the codes into Shift-JIS again.
#include "screen/text_screen.h"

#include <cstdint>
#include <cstring>

namespace {

TextScreen screen_grid;

constexpr uint8_t STORED_BLANK = ATTR_BLANK ^ 1;
constexpr uint8_t STORED_VISIBLE_BIT = 0x01;
constexpr uint8_t STORED_COLOUR_BITS = 0xE0;
constexpr uint16_t RIGHT_HALF_BIT = 0x8000;

bool inside(int row, int column) {
  return row >= 1 && row <= SCREEN_ROWS && column >= 1 && column <= SCREEN_COLUMNS;
}

void store_code(int row, int column, uint16_t code) {
  if (inside(row, column)) screen_grid.code[row - 1][column - 1] = code;
}

// A trail byte is one that the arithmetic conversion maps to a JIS trail
// code 0x21..0x7E and back again. 0x7F is not one: it would share its code
// with 0x80. Anything else after a lead byte (a space, a digit, the NUL)
// leaves the lead byte standing alone as a one-cell character.
bool is_trail_byte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

// Left-cell low bytes j1 - 0x20 that a lead byte 0x81..0x9F or 0xE0..0xFC
// produces; 0xF0..0xFC (user-defined characters) extend the arithmetic past
// JIS X 0208 to 0x5F..0x78, so that they read back as the bytes they were.
constexpr uint8_t LEFT_LOW_FIRST = 0x01;
constexpr uint8_t LEFT_LOW_LAST = 0x78;

bool shows_nothing(uint8_t stored_attr) {
  return (stored_attr & STORED_VISIBLE_BIT) == 0 || (stored_attr & STORED_COLOUR_BITS) == 0;
}

bool is_control_byte(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The left cell of a double-byte character: low byte j1 - 0x20, high byte
// j2 with bit 7 clear.
bool is_left_half(uint16_t code) {
  uint8_t low = code & 0xFF;
  uint8_t high = code >> 8;
  return low >= LEFT_LOW_FIRST && low <= LEFT_LOW_LAST && high >= 0x21 && high <= 0x7E;
}

}  // namespace

TextScreen& text_screen() { return screen_grid; }

void reset_text_screen() {
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      screen_grid.code[r][c] = ' ';
      screen_grid.attr[r][c] = STORED_BLANK;
    }
  }
}

void put_attribute(int row, int column, int attr) {
  if (inside(row, column)) screen_grid.attr[row - 1][column - 1] = static_cast<uint8_t>((attr ^ 1) & 0xFF);
}

void fill_attributes(int row, int column, int count, int attr) {
  if (count <= 0 || row < 1 || row > SCREEN_ROWS) return;
  // 64-bit so that a huge count from a far-left column cannot overflow.
  int64_t last = static_cast<int64_t>(column) + count - 1;
  if (last > SCREEN_COLUMNS) last = SCREEN_COLUMNS;
  for (int64_t c = column < 1 ? 1 : column; c <= last; ++c) put_attribute(row, static_cast<int>(c), attr);
}

void put_text(int row, int column, const char* text, int attr) {
  if (text == nullptr || row < 1 || row > SCREEN_ROWS) return;
  std::size_t length = std::strlen(text);
  if (length == 0) return;
  fill_attributes(row, column, length > INT32_MAX ? INT32_MAX : static_cast<int>(length), attr);
  // Cells right of column 80 are ignored, so the walk ends there; the bound
  // also keeps the column from overflowing on an absurdly long string.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int64_t col = column;
  for (std::size_t i = 0; bytes[i] != 0 && col <= SCREEN_COLUMNS; ) {
    uint8_t s1 = bytes[i];
    // bytes[i + 1] is at worst the terminating NUL, which is no trail byte.
    if (is_lead_byte(s1) && is_trail_byte(bytes[i + 1])) {
      uint8_t j1 = 0;
      uint8_t j2 = 0;
      sjis_to_jis(s1, bytes[i + 1], j1, j2);
      uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(j1 - 0x20) | (j2 & 0x7F) << 8);
      store_code(row, static_cast<int>(col), code);
      store_code(row, static_cast<int>(col + 1), code | RIGHT_HALF_BIT);
      i += 2;
      col += 2;
    } else {
      store_code(row, static_cast<int>(col), s1);
      i += 1;
      col += 1;
    }
  }
}

void clear_rows(int first, int last) {
  static const char spaces[SCREEN_COLUMNS + 1] =
      "                                                                                ";
  // Rows outside the grid are ignored anyway; clamping keeps the loop short.
  if (first < 1) first = 1;
  if (last > SCREEN_ROWS) last = SCREEN_ROWS;
  for (int row = first; row <= last; ++row) put_text(row, 1, spaces, ATTR_BLANK);
}

bool is_lead_byte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void sjis_to_jis(uint8_t s1, uint8_t s2, uint8_t& j1, uint8_t& j2) {
  int r = s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0;
  int t = s2;
  if (t >= 0x80) t -= 1;
  r *= 2;
  if (t >= 0x9E) t -= 0x5E;
  else r -= 1;
  j1 = static_cast<uint8_t>(r);
  j2 = static_cast<uint8_t>(t - 0x1F);
}

void jis_to_sjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2) {
  int r = (j1 + 1) / 2;
  s1 = static_cast<uint8_t>(r < 0x30 ? r + 0x70 : r + 0xB0);
  int t;
  if (j1 & 1) {
    t = j2 + 0x1F;
    if (t >= 0x7F) t += 1;
  } else {
    t = j2 + 0x7D + 1;
  }
  s2 = static_cast<uint8_t>(t);
}

void view_screen_row(const TextScreen& screen, int row, CellGlyph out[SCREEN_COLUMNS]) {
  if (row < 1 || row > SCREEN_ROWS) {
    for (int c = 0; c < SCREEN_COLUMNS; ++c) out[c] = CellGlyph{GLYPH_BLANK, {0, 0}, STORED_BLANK};
    return;
  }
  const uint16_t* codes = screen.code[row - 1];
  const uint8_t* attrs = screen.attr[row - 1];
  int c = 0;
  while (c < SCREEN_COLUMNS) {
    uint16_t code = codes[c];
    out[c] = CellGlyph{GLYPH_BLANK, {0, 0}, attrs[c]};
    if ((code >> 8) == 0) {
      uint8_t byte = code & 0xFF;
      if (!shows_nothing(attrs[c]) && !is_control_byte(byte)) out[c] = CellGlyph{GLYPH_SINGLE, {byte, 0}, attrs[c]};
      ++c;
      continue;
    }
    bool pair = is_left_half(code) && c + 1 < SCREEN_COLUMNS && codes[c + 1] == (code | RIGHT_HALF_BIT);
    if (!pair) {  // half of a character, or a code no write produces
      ++c;
      continue;
    }
    out[c + 1] = CellGlyph{GLYPH_BLANK, {0, 0}, attrs[c + 1]};
    // A character is drawn whole or not at all: a half that is hidden hides it.
    if (!shows_nothing(attrs[c]) && !shows_nothing(attrs[c + 1])) {
      uint8_t s1 = 0;
      uint8_t s2 = 0;
      jis_to_sjis(static_cast<uint8_t>((code & 0xFF) + 0x20), static_cast<uint8_t>(code >> 8), s1, s2);
      out[c] = CellGlyph{GLYPH_DOUBLE, {s1, s2}, attrs[c]};
      out[c + 1] = CellGlyph{GLYPH_DOUBLE_RIGHT, {s1, s2}, attrs[c + 1]};
    }
    c += 2;
  }
}
