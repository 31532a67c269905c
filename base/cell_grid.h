// The 80 x 25 text screen of the original machine as a grid of cells, kept
// in the form its text video memory held them, and the one place that knows
// that form: every write encodes a cell here and every reader (the console,
// the terminal renderer, the test host) gets cells back already decoded.
#pragma once

#include <cstdint>

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

// Attribute codes as the program passes them. Colour bits: 0x80 green,
// 0x40 red, 0x20 blue; 0x04 reverse; bit 0 set hides the cell.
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

// Cell (row, column), both from 1, is code[row - 1][column - 1] and
// attr[row - 1][column - 1]. The members are the video memory's own bytes;
// only the functions below read and write them.
struct TextScreen {
  uint16_t code[SCREEN_ROWS][SCREEN_COLUMNS];
  uint8_t attr[SCREEN_ROWS][SCREEN_COLUMNS];
};

// --- writing ----------------------------------------------------------------
// Cells outside the grid are ignored by every write.

// Spaces with ATTR_BLANK everywhere.
void grid_reset(TextScreen& grid);

void grid_put_attribute(TextScreen& grid, int row, int column, int attr);
// `count` cells from `column` on get `attr`.
void grid_fill_attributes(TextScreen& grid, int row, int column, int count, int attr);
// One single-byte character with its attribute.
void grid_put_byte(TextScreen& grid, int row, int column, uint8_t byte, int attr);
// `count` single-byte characters from `column` on, each with `attr`, the
// bytes taken one per cell as they are (the console's runs of plain text).
void grid_put_bytes(TextScreen& grid, int row, int column, const char* bytes, int count, int attr);
// Shift-JIS text from `column` on, a double-byte character over two cells;
// every cell the text covers gets `attr`.
void grid_put_text(TextScreen& grid, int row, int column, const char* text, int attr);
// Row `to_row` of `to` becomes a copy of row `from_row` of `from`.
void grid_copy_row(TextScreen& to, int to_row, const TextScreen& from, int from_row);

// --- reading ----------------------------------------------------------------

// Row `row` holds the same cells in both grids (false outside the grid).
bool grid_same_row(const TextScreen& a, const TextScreen& b, int row);

// What a cell shows, for whoever draws the grid: the glyph that starts in it
// as Shift-JIS bytes, or nothing, and its look.
enum GlyphKind : uint8_t {
  GLYPH_BLANK,        // shows a space: empty, invisible, black, a control byte or half a character
  GLYPH_SINGLE,       // bytes[0]
  GLYPH_DOUBLE,       // bytes[0..1]; the character also covers the next cell
  GLYPH_DOUBLE_RIGHT  // the right half of the GLYPH_DOUBLE in the cell before
};
struct CellGlyph {
  GlyphKind kind;
  uint8_t bytes[2];
  uint8_t attr;    // the attribute code the cell was written with
  uint8_t colour;  // red 1 | green 2 | blue 4 (the ANSI order); 0 is black
  bool reverse;
  bool visible;        // not hidden by the attribute's bit 0
  bool shows_nothing;  // hidden or black: drawn as a blank whatever it holds
};
// Row 1..25; a row outside the grid reads as blank cells of ATTR_BLANK.
void view_screen_row(const TextScreen& grid, int row, CellGlyph out[SCREEN_COLUMNS]);
