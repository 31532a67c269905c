// The frame diff: each cell of the grid is reduced to what it looks like,
// compared with what the terminal shows, and only differing cells are sent,
// left to right and top to bottom, with the fewest cursor moves and colour
// changes this simple walk allows.
#include "host/render.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/encoding.h"

namespace {

constexpr uint8_t RENDER_STYLE_REVERSE = 0x08;
constexpr uint8_t RENDER_STYLE_WHITE = 7;  // SGR 37; also what blanks are drawn in
constexpr int RENDER_NO_STYLE = -1;

constexpr char SYNC_BEGIN[] = "\x1b[?2026h";
constexpr char SYNC_END[] = "\x1b[?2026l";
// White on black, cursor home, erase all: the terminal shows a blank grid.
constexpr char CLEAR_SCREEN[] = "\x1b[0;37;40m\x1b[H\x1b[2J";

constexpr uint8_t GETA_LEAD = 0x81;  // "〓" in Shift-JIS
constexpr uint8_t GETA_TRAIL = 0xAC;
constexpr uint8_t FIRST_UNCACHED_LEAD = 0xF0;  // user-defined characters show as "〓"

// Unchanged cells up to this many are written again rather than skipped with
// a cursor move, when they can be written in the current colours.
constexpr int MAX_REWRITTEN_GAP = 4;

// ANSI colour index (red 1, green 2, blue 4) and reverse of a cell.
uint8_t style_of(const CellGlyph& cell) {
  return static_cast<uint8_t>(cell.colour | (cell.reverse ? RENDER_STYLE_REVERSE : 0));
}

const RenderedCell BLANK_CELL{GLYPH_BLANK, {0, 0}, RENDER_STYLE_WHITE};

bool same_cell(const RenderedCell& a, const RenderedCell& b) {
  return a.kind == b.kind && a.bytes[0] == b.bytes[0] && a.bytes[1] == b.bytes[1] && a.style == b.style;
}

void reduce_row(const TextScreen& screen, int row, RenderedCell out[SCREEN_COLUMNS]) {
  CellGlyph glyphs[SCREEN_COLUMNS];
  view_screen_row(screen, row, glyphs);
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    const CellGlyph& g = glyphs[c];
    switch (g.kind) {
      case GLYPH_SINGLE: {
        const uint8_t style = style_of(g);
        // A space without reverse is black whatever its colour.
        if (g.bytes[0] == ' ' && (style & RENDER_STYLE_REVERSE) == 0) out[c] = BLANK_CELL;
        else out[c] = RenderedCell{GLYPH_SINGLE, {g.bytes[0], 0}, style};
        break;
      }
      case GLYPH_DOUBLE:
        out[c] = RenderedCell{GLYPH_DOUBLE, {g.bytes[0], g.bytes[1]}, style_of(g)};
        break;
      case GLYPH_DOUBLE_RIGHT:
        // Drawn with its left half, in the left half's colours.
        out[c] = RenderedCell{GLYPH_DOUBLE_RIGHT, {g.bytes[0], g.bytes[1]}, c > 0 ? out[c - 1].style : BLANK_CELL.style};
        break;
      default: {
        // A control byte or half a character shows as a space in its cell's
        // colours (a gap in a reverse bar would look like a fault);
        // invisible and black cells show as nothing.
        const uint8_t style = style_of(g);
        if (!g.shows_nothing && g.reverse) out[c] = RenderedCell{GLYPH_SINGLE, {' ', 0}, style};
        else out[c] = BLANK_CELL;
        break;
      }
    }
  }
}

// --- conversion -------------------------------------------------------------

// The first code point of a UTF-8 text; 0 when there is none.
uint32_t first_code_point(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto* b = reinterpret_cast<const uint8_t*>(utf8.data());
  std::size_t n = utf8.size();
  if (b[0] < 0x80) return b[0];
  if ((b[0] & 0xE0) == 0xC0 && n >= 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
  if ((b[0] & 0xF0) == 0xE0 && n >= 3) return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
  if ((b[0] & 0xF8) == 0xF0 && n >= 4)
    return (b[0] & 0x07u) << 18 | (b[1] & 0x3Fu) << 12 | (b[2] & 0x3Fu) << 6 | (b[3] & 0x3Fu);
  return 0;
}

bool is_control(uint32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0); }

// Characters every terminal draws two columns wide: CJK ideographs, kana,
// CJK punctuation and the full-width forms. Everything else that CP932 holds
// as double-byte (Greek, Cyrillic, box drawing, ○, × and the like) is
// ambiguous.
bool certainly_wide(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
         (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF01 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

void store(CachedGlyph& slot, const std::string& text, bool clear_first) {
  slot.length = static_cast<uint8_t>(text.size());
  slot.clear_first = clear_first;
  std::memcpy(slot.bytes, text.data(), text.size());
}

const std::string& geta(RenderState& state) {
  if (state.geta.empty()) {
    const char mark[2] = {static_cast<char>(GETA_LEAD), static_cast<char>(GETA_TRAIL)};
    std::string text;
    if (!cp932_to_locale(std::string_view(mark, 2), text) || text.empty() || text.size() > sizeof(CachedGlyph::bytes))
      text = "??";
    state.geta = text;
  }
  return state.geta;
}

// The locale's bytes of a glyph: one cell for a single byte, two for a
// double-byte character. What does not convert, or converts to a control
// character, becomes "?" or "〓".
const CachedGlyph& convert_glyph(RenderState& state, const RenderedCell& cell) {
  const bool single = cell.kind == GLYPH_SINGLE;
  const uint8_t s1 = cell.bytes[0];
  const uint8_t s2 = cell.bytes[1];
  CachedGlyph* slot = &state.uncached;
  if (single) {
    slot = &state.single_glyphs[s1];
  } else if (s1 < FIRST_UNCACHED_LEAD && s2 >= 0x40 && s2 <= 0xFC) {
    const int lead = s1 <= 0x9F ? s1 - 0x81 : 31 + (s1 - 0xE0);
    if (lead >= 0 && lead < RENDER_CACHED_LEADS) slot = &state.double_glyphs[lead][s2 - 0x40];
  }
  if (slot != &state.uncached && slot->length != 0) return *slot;

  const char raw[2] = {static_cast<char>(s1), static_cast<char>(s2)};
  const std::string_view cp932(raw, single ? 1 : 2);
  std::string utf8;
  std::string local;
  const bool convertible = (single || s1 < FIRST_UNCACHED_LEAD) && cp932_to_utf8(cp932, utf8) &&
                           !is_control(first_code_point(utf8)) && cp932_to_locale(cp932, local) &&
                           !local.empty() && local.size() <= sizeof(CachedGlyph::bytes);
  if (single) {
    store(*slot, convertible ? local : std::string("?"), false);
  } else if (convertible) {
    store(*slot, local, !certainly_wide(first_code_point(utf8)));
  } else {
    store(*slot, geta(state), false);  // "〓" is wide everywhere, "??" two cells
  }
  return *slot;
}

// --- output -------------------------------------------------------------------

void append_number(std::string& out, int n) {
  char digits[12];
  int length = std::snprintf(digits, sizeof digits, "%d", n);
  out.append(digits, static_cast<std::size_t>(length));
}

void move_to(RenderState& state, int row, int column, std::string& out) {
  if (state.cursor_row == row && state.cursor_column == column) return;
  if (state.cursor_row == row && state.cursor_column > 0 && state.cursor_column < column) {
    // Cursor forward: shorter than a full position on the same row.
    out += "\x1b[";
    if (column - state.cursor_column > 1) append_number(out, column - state.cursor_column);
    out += 'C';
  } else {
    out += "\x1b[";
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
      out += ';';
      append_number(out, column);
    }
    out += 'H';
  }
  state.cursor_row = row;
  state.cursor_column = column;
}

void set_style(RenderState& state, uint8_t style, std::string& out) {
  if (state.style == style) return;
  out += "\x1b[0;3";
  out += static_cast<char>('0' + (style & 0x07));
  out += ";40";
  if (style & RENDER_STYLE_REVERSE) out += ";7";
  out += 'm';
  state.style = style;
}

// A blank shows the same in any colours without reverse.
void set_blank_style(RenderState& state, std::string& out) {
  if (state.style == RENDER_NO_STYLE || (state.style & RENDER_STYLE_REVERSE) != 0) set_style(state, RENDER_STYLE_WHITE, out);
}

// Written from column `column` in the current colours, the cell looks the
// same as it does now: used to step over short runs of unchanged cells.
bool writable_as_is(const RenderState& state, const RenderedCell& cell) {
  if (cell.kind == GLYPH_BLANK) return state.style != RENDER_NO_STYLE && (state.style & RENDER_STYLE_REVERSE) == 0;
  if (cell.kind != GLYPH_SINGLE || cell.style != state.style) return false;
  const CachedGlyph& glyph = state.single_glyphs[cell.bytes[0]];
  return glyph.length != 0;  // converted before, so its bytes are at hand
}

void write_single_cell(RenderState& state, const RenderedCell& cell, std::string& out) {
  if (cell.kind == GLYPH_BLANK) {
    out += ' ';
  } else {
    const CachedGlyph& glyph = convert_glyph(state, cell);
    out.append(glyph.bytes, glyph.length);
  }
}

// Moves to (row, column), stepping over unchanged cells by writing them
// again when that is shorter than a cursor move.
void approach(RenderState& state, const RenderedCell* row_cells, int row, int column, std::string& out) {
  if (state.cursor_row == row && state.cursor_column > 0 && state.cursor_column < column &&
      column - state.cursor_column <= MAX_REWRITTEN_GAP) {
    bool all = true;
    for (int c = state.cursor_column; c < column && all; ++c) all = writable_as_is(state, row_cells[c - 1]);
    if (all) {
      for (int c = state.cursor_column; c < column; ++c) write_single_cell(state, row_cells[c - 1], out);
      state.cursor_column = column;
      return;
    }
  }
  move_to(state, row, column, out);
}

void after_write(RenderState& state, int columns) {
  state.cursor_column += columns;
  // With auto-wrap off the cursor sticks at the last column; do not guess.
  if (state.cursor_column > SCREEN_COLUMNS) state.cursor_row = state.cursor_column = 0;
}

void draw_cell(RenderState& state, const RenderedCell* row_cells, int row, int column, std::string& out) {
  const RenderedCell& cell = row_cells[column - 1];
  approach(state, row_cells, row, column, out);
  if (cell.kind == GLYPH_DOUBLE) {
    const CachedGlyph& glyph = convert_glyph(state, cell);
    set_style(state, cell.style, out);
    if (glyph.clear_first) {
      // A terminal that draws this one column wide would leave the second
      // cell as it was.
      out += "  ";
      state.cursor_column = 0;
      move_to(state, row, column, out);
    }
    out.append(glyph.bytes, glyph.length);
    // One column or two: the next cell is placed explicitly.
    state.cursor_row = state.cursor_column = 0;
    return;
  }
  if (cell.kind == GLYPH_BLANK) set_blank_style(state, out);
  else set_style(state, cell.style, out);
  write_single_cell(state, cell, out);
  after_write(state, 1);
}

}  // namespace

void render_invalidate(RenderState& state) {
  state.shown = false;
  state.drawn_valid = false;
  state.cursor_row = state.cursor_column = 0;
  state.style = RENDER_NO_STYLE;
}

void render_clear(RenderState& state, std::string& out) {
  out += CLEAR_SCREEN;
  state.drawn_valid = false;
  for (auto& row : state.cells) {
    for (auto& cell : row) cell = BLANK_CELL;
  }
  state.shown = true;
  state.cursor_row = state.cursor_column = 1;
  state.style = RENDER_STYLE_WHITE;
}

void render_frame(RenderState& state, const TextScreen& screen, std::string& out) {
  const std::size_t start = out.size();
  if (!state.shown) render_clear(state, out);
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    // A row whose cells are as last drawn looks as it did.
    if (state.drawn_valid && grid_same_row(state.drawn, screen, row)) continue;
    grid_copy_row(state.drawn, row, screen, row);
    RenderedCell now[SCREEN_COLUMNS];
    reduce_row(screen, row, now);
    RenderedCell* shown = state.cells[row - 1];
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      if (same_cell(now[column - 1], shown[column - 1])) continue;
      draw_cell(state, now, row, column, out);
      if (now[column - 1].kind == GLYPH_DOUBLE) ++column;  // its right half went with it
    }
    std::memcpy(shown, now, sizeof now);
  }
  state.drawn_valid = true;
  // A frame large enough to be seen half drawn is shown at once where the
  // terminal can; a few cells are not worth the 16 bytes.
  if (out.size() - start >= RENDER_SYNCHRONIZED_MIN_BYTES) {
    out.insert(start, SYNC_BEGIN);
    out += SYNC_END;
  }
}
