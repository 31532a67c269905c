// The cell encoding of the text video memory. A cell's attribute byte is
// stored as the attribute code ^ 1, so that bit 0 of the stored byte set
// means visible. A single-byte character is stored as its byte; a
// double-byte character as its JIS code in two cells: left (j1 - 0x20) |
// (j2 << 8), right the same with bit 15 set. view_screen_row turns the
// codes back into Shift-JIS.
#include "base/cell_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "base/sjis.h"

namespace {

constexpr uint8_t STORED_VISIBLE_BIT = 0x01;
constexpr uint8_t STORED_REVERSE_BIT = 0x04;
constexpr uint8_t STORED_COLOUR_BITS = 0xE0;
constexpr uint8_t STORED_GREEN_BIT = 0x80;
constexpr uint8_t STORED_RED_BIT = 0x40;
constexpr uint8_t STORED_BLUE_BIT = 0x20;
constexpr uint16_t RIGHT_HALF_BIT = 0x8000;

// Left-cell low bytes j1 - 0x20 that a lead byte 0x81..0x9F or 0xE0..0xFC
// produces; 0xF0..0xFC (user-defined characters) extend the arithmetic past
// JIS X 0208 to 0x5F..0x78, so that they read back as the bytes they were.
constexpr uint8_t LEFT_LOW_FIRST = 0x01;
constexpr uint8_t LEFT_LOW_LAST = 0x78;

uint8_t stored_attribute(int attr) { return static_cast<uint8_t>((attr ^ 1) & 0xFF); }

constexpr uint8_t STORED_BLANK = ATTR_BLANK ^ 1;

bool inside(int row, int column) { return row >= 1 && row <= SCREEN_ROWS && column >= 1 && column <= SCREEN_COLUMNS; }

void store_code(TextScreen& grid, int row, int column, uint16_t code) {
  if (inside(row, column)) grid.code[row - 1][column - 1] = code;
}

bool is_control_byte(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The left cell of a double-byte character: low byte j1 - 0x20, high byte
// j2 with bit 7 clear.
bool is_left_half(uint16_t code) {
  const auto low = static_cast<uint8_t>(code & 0xFF);
  const auto high = static_cast<uint8_t>(code >> 8);
  return low >= LEFT_LOW_FIRST && low <= LEFT_LOW_LAST && high >= 0x21 && high <= 0x7E;
}

// What a stored attribute byte says of its cell, worked out once for each of
// the 256: a row is read for every frame, eighty cells at a time.
struct AttributeLook {
  uint8_t attr;
  uint8_t colour;
  bool reverse;
  bool visible;
  bool shows_nothing;
};

constexpr AttributeLook look_of(uint8_t stored) {
  AttributeLook look{static_cast<uint8_t>(stored ^ 1), 0, false, false, false};
  if (stored & STORED_RED_BIT) look.colour |= 1;
  if (stored & STORED_GREEN_BIT) look.colour |= 2;
  if (stored & STORED_BLUE_BIT) look.colour |= 4;
  look.reverse = (stored & STORED_REVERSE_BIT) != 0;
  look.visible = (stored & STORED_VISIBLE_BIT) != 0;
  look.shows_nothing = !look.visible || (stored & STORED_COLOUR_BITS) == 0;
  return look;
}

constexpr std::array<AttributeLook, 256> ATTRIBUTE_LOOKS = [] {
  std::array<AttributeLook, 256> looks{};
  for (unsigned stored = 0; stored < looks.size(); ++stored) looks[stored] = look_of(static_cast<uint8_t>(stored));
  return looks;
}();

CellGlyph decoded(GlyphKind kind, uint8_t s1, uint8_t s2, uint8_t stored) {
  const AttributeLook& look = ATTRIBUTE_LOOKS[stored];
  return CellGlyph{kind, {s1, s2}, look.attr, look.colour, look.reverse, look.visible, look.shows_nothing};
}

// Eight bytes, in memory order, as the codes of eight single-byte
// characters: each byte widened to 16 bits in the word itself.
void put_eight_single_bytes(uint16_t* codes, uint64_t eight) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t halves[2] = {eight & 0xFFFFFFFFu, eight >> 32};
    for (uint64_t& half : halves) {
      half = (half | half << 16) & 0x0000FFFF0000FFFFu;
      half = (half | half << 8) & 0x00FF00FF00FF00FFu;
    }
    std::memcpy(codes, halves, sizeof halves);
  } else {
    uint8_t bytes[8];
    std::memcpy(bytes, &eight, sizeof bytes);
    for (int k = 0; k < 8; ++k) codes[k] = bytes[k];
  }
}

}  // namespace

void grid_reset(TextScreen& grid) {
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      grid.code[r][c] = ' ';
      grid.attr[r][c] = STORED_BLANK;
    }
  }
}

void grid_put_attribute(TextScreen& grid, int row, int column, int attr) {
  if (inside(row, column)) grid.attr[row - 1][column - 1] = stored_attribute(attr);
}

void grid_fill_attributes(TextScreen& grid, int row, int column, int count, int attr) {
  if (count <= 0 || row < 1 || row > SCREEN_ROWS) return;
  // 64-bit so that a huge count from a far-left column cannot overflow.
  int64_t last = static_cast<int64_t>(column) + count - 1;
  if (last > SCREEN_COLUMNS) last = SCREEN_COLUMNS;
  for (int64_t c = column < 1 ? 1 : column; c <= last; ++c) grid_put_attribute(grid, row, static_cast<int>(c), attr);
}

void grid_put_byte(TextScreen& grid, int row, int column, uint8_t byte, int attr) {
  store_code(grid, row, column, byte);
  grid_put_attribute(grid, row, column, attr);
}

void grid_put_bytes(TextScreen& grid, int row, int column, const char* bytes, int count, int attr) {
  if (row < 1 || row > SCREEN_ROWS || count <= 0) return;
  // Only the part inside the grid; 64-bit so that no sum can overflow.
  const int64_t first = column < 1 ? 1 : column;
  const int64_t last = std::min<int64_t>(int64_t{column} + count - 1, SCREEN_COLUMNS);
  if (first > last) return;
  const auto* from = reinterpret_cast<const uint8_t*>(bytes) + (first - column);
  uint16_t* codes = &grid.code[row - 1][first - 1];
  uint8_t* attrs = &grid.attr[row - 1][first - 1];
  const uint8_t stored = stored_attribute(attr);
  const auto cells = static_cast<std::size_t>(last - first + 1);
  // One plain loop: a run is a few cells, too short for memset's start-up.
  for (std::size_t i = 0; i < cells; ++i) {
    codes[i] = from[i];
    attrs[i] = stored;
  }
}

void grid_put_text(TextScreen& grid, int row, int column, const char* text, int attr) {
  if (text == nullptr || row < 1 || row > SCREEN_ROWS) return;
  uint16_t* const codes = grid.code[row - 1];
  uint8_t* const attrs = grid.attr[row - 1];
  const uint8_t stored = stored_attribute(attr);
  // One walk over the text writes each cell it covers inside the grid, its
  // code and its attribute together; it ends at the NUL or past column 80
  // (which also keeps the column from overflowing on an absurdly long
  // string). Cells left of column 1 are passed over unwritten.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  int64_t cell = int64_t{column} - 1;
  std::size_t i = 0;
  while (cell < 0 && bytes[i] != 0) {
    // bytes[i + 1] is at worst the terminating NUL, which is no trail byte.
    const bool pair = is_lead_byte(bytes[i]) && is_trail_byte(bytes[i + 1]);
    if (pair && cell == -1) {
      // The right half of a character that starts left of column 1.
      uint8_t j1 = 0;
      uint8_t j2 = 0;
      sjis_to_jis(bytes[i], bytes[i + 1], j1, j2);
      codes[0] = static_cast<uint16_t>(static_cast<uint8_t>(j1 - 0x20) | (j2 & 0x7F) << 8 | RIGHT_HALF_BIT);
      attrs[0] = stored;
    }
    i += pair ? 2 : 1;
    cell += pair ? 2 : 1;
  }
  // Where the text ends, or enough bytes for the rest of the row (a lead
  // byte in column 80 looks at one byte more): the walk below may then take
  // eight bytes at a time without passing the NUL.
  std::size_t known = i;
  if (cell < SCREEN_COLUMNS) {
    const auto most = static_cast<std::size_t>(SCREEN_COLUMNS - cell + 1);
    const void* nul = std::memchr(bytes + i, 0, most);
    known = nul != nullptr ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - bytes) : i + most;
  }
  for (; cell < SCREEN_COLUMNS && bytes[i] != 0;) {
    // Single-byte characters, the bulk of most rows, eight at a time from a
    // byte without its high bit (not between two double-byte characters):
    // all eight are written as such, and those from the first byte with its
    // high bit set on (which may start a double-byte character) are then
    // written again by the walk, which visits every cell before the NUL.
    if (bytes[i] < 0x80 && cell + 8 <= SCREEN_COLUMNS && i + 8 <= known) {
      uint64_t eight;
      std::memcpy(&eight, bytes + i, sizeof eight);
      put_eight_single_bytes(codes + cell, eight);
      std::memset(attrs + cell, stored, 8);
      const uint64_t high = eight & 0x8080808080808080u;
      if (high == 0) {
        i += 8;
        cell += 8;
        continue;
      }
      // Little-endian or not, the bytes before the first high bit.
      const int plain =
          std::endian::native == std::endian::little ? std::countr_zero(high) / 8 : std::countl_zero(high) / 8;
      i += static_cast<std::size_t>(plain);
      cell += plain;
    }
    const uint8_t s1 = bytes[i];
    if (is_lead_byte(s1) && is_trail_byte(bytes[i + 1])) {
      uint8_t j1 = 0;
      uint8_t j2 = 0;
      sjis_to_jis(s1, bytes[i + 1], j1, j2);
      const auto code = static_cast<uint16_t>(static_cast<uint8_t>(j1 - 0x20) | (j2 & 0x7F) << 8);
      codes[cell] = code;
      attrs[cell] = stored;
      // The right half is lost past column 80.
      if (cell + 1 < SCREEN_COLUMNS) {
        codes[cell + 1] = static_cast<uint16_t>(code | RIGHT_HALF_BIT);
        attrs[cell + 1] = stored;
      }
      i += 2;
      cell += 2;
    } else {
      codes[cell] = s1;
      attrs[cell] = stored;
      i += 1;
      cell += 1;
    }
  }
}

void grid_copy_row(TextScreen& to, int to_row, const TextScreen& from, int from_row) {
  if (!inside(to_row, 1) || !inside(from_row, 1)) return;
  // memmove: the two rows may be one and the same.
  std::memmove(to.code[to_row - 1], from.code[from_row - 1], sizeof to.code[0]);
  std::memmove(to.attr[to_row - 1], from.attr[from_row - 1], sizeof to.attr[0]);
}

bool grid_same_row(const TextScreen& a, const TextScreen& b, int row) {
  if (!inside(row, 1)) return false;
  return std::memcmp(a.code[row - 1], b.code[row - 1], sizeof a.code[0]) == 0 &&
         std::memcmp(a.attr[row - 1], b.attr[row - 1], sizeof a.attr[0]) == 0;
}

void view_screen_row(const TextScreen& grid, int row, CellGlyph out[SCREEN_COLUMNS]) {
  if (row < 1 || row > SCREEN_ROWS) {
    for (int c = 0; c < SCREEN_COLUMNS; ++c) out[c] = decoded(GLYPH_BLANK, 0, 0, STORED_BLANK);
    return;
  }
  const uint16_t* codes = grid.code[row - 1];
  const uint8_t* attrs = grid.attr[row - 1];
  int c = 0;
  while (c < SCREEN_COLUMNS) {
    const uint16_t code = codes[c];
    if ((code >> 8) == 0) {
      const auto byte = static_cast<uint8_t>(code);
      const bool shown = !ATTRIBUTE_LOOKS[attrs[c]].shows_nothing && !is_control_byte(byte);
      out[c] = shown ? decoded(GLYPH_SINGLE, byte, 0, attrs[c]) : decoded(GLYPH_BLANK, 0, 0, attrs[c]);
      ++c;
      continue;
    }
    out[c] = decoded(GLYPH_BLANK, 0, 0, attrs[c]);
    const bool pair = is_left_half(code) && c + 1 < SCREEN_COLUMNS && codes[c + 1] == (code | RIGHT_HALF_BIT);
    if (!pair) {  // half of a character, or a code no write produces
      ++c;
      continue;
    }
    out[c + 1] = decoded(GLYPH_BLANK, 0, 0, attrs[c + 1]);
    // A character is drawn whole or not at all: a half that is hidden hides it.
    if (!out[c].shows_nothing && !out[c + 1].shows_nothing) {
      uint8_t s1 = 0;
      uint8_t s2 = 0;
      jis_to_sjis(static_cast<uint8_t>((code & 0xFF) + 0x20), static_cast<uint8_t>(code >> 8), s1, s2);
      out[c] = decoded(GLYPH_DOUBLE, s1, s2, attrs[c]);
      out[c + 1] = decoded(GLYPH_DOUBLE_RIGHT, s1, s2, attrs[c + 1]);
    }
    c += 2;
  }
}
