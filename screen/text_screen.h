// The 80 x 25 text screen of the original machine, kept as the same grid of
// character codes and attribute bytes, with its direct cell writes; the key
// identities (scan codes) and shift bits the keyboard delivers.
#pragma once

#include <cstdint>

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

// Attribute codes as the program passes them; a cell stores code ^ 1 (bit 0
// of the stored byte set = visible). Colour bits: 0x80 green, 0x40 red,
// 0x20 blue; 0x04 reverse.
enum : uint8_t {
  ATTR_BLANK = 0x00,
  ATTR_WHITE = 0xE0,
  ATTR_YELLOW = 0xC0,
  ATTR_CYAN_REVERSE = 0xA4,
  ATTR_WHITE_REVERSE = 0xE4,
  // Colours only the console writes with (ESC[20m, ESC[22m).
  ATTR_GREEN = 0x80,
  ATTR_CYAN = 0xA0,
};

// Cell (row, column), both from 1, is code[row - 1][column - 1]. A single
// byte character is stored as its byte; a double-byte character as its JIS
// code in two cells: left (j1 - 0x20) | (j2 << 8), right the same with bit 15
// set.
struct TextScreen {
  uint16_t code[SCREEN_ROWS][SCREEN_COLUMNS];
  uint8_t attr[SCREEN_ROWS][SCREEN_COLUMNS];  // stored bytes: attribute code ^ 1
};

// The one grid of the program (the machine had one text screen).
TextScreen& text_screen();
// A blank grid: spaces with ATTR_BLANK everywhere.
void reset_text_screen();

// Direct cell writes: they never move the console cursor, never scroll and
// never change the console's colour. Cells outside the grid are ignored.
void put_attribute(int row, int column, int attr);
void fill_attributes(int row, int column, int count, int attr);
void put_text(int row, int column, const char* text, int attr);
void clear_rows(int first, int last);

// Shift-JIS structure.
bool is_lead_byte(uint8_t byte);
void sjis_to_jis(uint8_t s1, uint8_t s2, uint8_t& j1, uint8_t& j2);
void jis_to_sjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2);

// What a cell shows, for whoever draws the grid (the terminal renderer, the
// test host): the glyph that starts in it as Shift-JIS bytes, or nothing.
enum GlyphKind : uint8_t {
  GLYPH_BLANK,        // shows a space: empty, invisible, black, a control byte or half a character
  GLYPH_SINGLE,       // bytes[0]
  GLYPH_DOUBLE,       // bytes[0..1]; the character also covers the next cell
  GLYPH_DOUBLE_RIGHT  // the right half of the GLYPH_DOUBLE in the cell before
};
struct CellGlyph {
  GlyphKind kind;
  uint8_t bytes[2];
  uint8_t attr;  // stored attribute byte of the cell
};
void view_screen_row(const TextScreen& screen, int row, CellGlyph out[SCREEN_COLUMNS]);

// Key identities the program acts on.
enum ScanCode : uint8_t {
  SCAN_ESC = 0x00,
  SCAN_TAB = 0x0F,
  SCAN_RETURN = 0x1C,
  SCAN_SPACE = 0x34,
  SCAN_ROLL_UP = 0x36,
  SCAN_ROLL_DOWN = 0x37,
  SCAN_DEL = 0x39,
  SCAN_UP = 0x3A,
  SCAN_LEFT = 0x3B,
  SCAN_RIGHT = 0x3C,
  SCAN_DOWN = 0x3D,
};

// Shift state bits.
inline constexpr uint8_t SHIFT_BIT = 0x01;
inline constexpr uint8_t CTRL_BIT = 0x10;
