// The frame diff: each cell of the grid is reduced to what it looks like,
// compared with what the terminal shows, and only differing cells are sent,
// left to right and top to bottom, with the fewest cursor moves and colour
// changes this simple walk allows. Rows that moved up or down as a block
// are moved by the terminal itself first, and only attributes that change
// are sent.
//
// A highlight that moves changes two fields: the one it leaves and the one
// it reaches. The terminal's saved cursor makes both cheap in the next
// frame. Where a frame draws the start of its last reversed field (narrower
// than half a row: a highlight, not a bar), the renderer saves the cursor
// (ESC 7) with the field's attributes in force. The next frame begins there
// when a change lies there, two bytes away (ESC 8), sends the one change of
// attributes the cells it leaves need, and reaches the field it highlights
// by a second restore and a step, already in the highlight's attributes.
// To the walk a restore is one more way to move: two bytes, plus whatever
// change of attributes is still needed from the restored ones.
#include "tty/render.h"

#include <cstring>
#include <string_view>

#include "base/sjis.h"
#include "files/encoding.h"

namespace {

constexpr uint8_t RENDER_STYLE_REVERSE = 0x08;
// Bold and underlined (SGR 1 and 4): without colours, what green text is
// drawn as, so that the pop-up's marks do not rest on colour alone.
constexpr uint8_t RENDER_STYLE_MARKED = 0x10;
constexpr uint8_t RENDER_STYLE_GREEN = 2;
constexpr uint8_t RENDER_STYLE_WHITE = 7;  // SGR 37; also what blanks are drawn in
constexpr int RENDER_NO_STYLE = -1;

constexpr char SYNC_BEGIN[] = "\x1b[?2026h";
constexpr char SYNC_END[] = "\x1b[?2026l";
// White on black, cursor home, erase all: the terminal shows a blank grid
// (black where it has back-colour erase).
constexpr char CLEAR_SCREEN[] = "\x1b[0;37;40m\x1b[H\x1b[2J";
// The same in the terminal's own colours, without any colour code.
constexpr char CLEAR_SCREEN_NO_COLOUR[] = "\x1b[0m\x1b[H\x1b[2J";

// The terminal's saved cursor: ESC 7 saves position and attributes, ESC 8
// brings both back. One row down or up, the column kept: IND and RI.
constexpr char SAVE_CURSOR[] =
    "\x1b"
    "7";
constexpr char RESTORE_CURSOR[] =
    "\x1b"
    "8";
constexpr char INDEX[] =
    "\x1b"
    "D";
constexpr char REVERSE_INDEX[] =
    "\x1b"
    "M";
constexpr int RESTORE_COST = 2;

// What the cells drawn after a move need: a style, or (for blanks and
// erasing) any known style without reverse or mark.
constexpr int NEED_UNREVERSED = -2;

// A block move must spare at least this many drawn cells to be worth its
// sequences (about 20 bytes).
constexpr int MIN_SCROLL_GAIN = 24;

constexpr uint8_t GETA_LEAD = 0x81;  // "〓" in Shift-JIS
constexpr uint8_t GETA_TRAIL = 0xAC;
constexpr uint8_t FIRST_UNCACHED_LEAD = 0xF0;  // user-defined characters show as "〓"

// Unchanged cells up to this many are written again rather than skipped with
// a cursor move, when they can be written in the current colours.
constexpr int MAX_REWRITTEN_GAP = 4;

// A run of blanks inside a row is erased (ECH, 3 to 5 bytes) rather than
// written when it is this long: when a change follows it at once, the
// cursor then has to step past it (4 or 5 bytes more); when unchanged
// cells follow, the cursor would have to step over them anyway.
constexpr int MIN_ERASED_RUN = 11;
constexpr int MIN_ERASED_RUN_BEFORE_A_GAP = 5;

// Unchanged cells up to this many at the start of a field that changes are
// written again with it (see draw_row).
constexpr int MAX_FIELD_REWRITE = 12;

// ANSI colour index (red 1, green 2, blue 4) and reverse of a cell; without
// colours, every cell is in the terminal's own colours (kept as white), and
// green text is marked instead.
uint8_t style_of(const CellGlyph& cell, bool colours) {
  if (colours) return static_cast<uint8_t>(cell.colour | (cell.reverse ? RENDER_STYLE_REVERSE : 0));
  const uint8_t mark = cell.colour == RENDER_STYLE_GREEN ? RENDER_STYLE_MARKED : 0;
  return static_cast<uint8_t>(RENDER_STYLE_WHITE | mark | (cell.reverse ? RENDER_STYLE_REVERSE : 0));
}

// Blanks, erased and skipped cells look blank in this style: no reverse
// video and no underline.
bool blank_in(int style) { return (style & (RENDER_STYLE_REVERSE | RENDER_STYLE_MARKED)) == 0; }

const RenderedCell BLANK_CELL{GLYPH_BLANK, {0, 0}, RENDER_STYLE_WHITE};

// A cell that a terminal without back-colour erase erased or inserted: it
// shows the terminal's own background, which may be white, and no cell of a
// frame looks like it, so the diff writes it again.
constexpr uint8_t RENDER_KIND_ERASED = 0xFF;
const RenderedCell ERASED_CELL{RENDER_KIND_ERASED, {0, 0}, 0};

// Whether the cells the terminal erases or inserts are blank as a frame
// wants them: in the current background (black) on a terminal with
// back-colour erase, and in the terminal's own without colours, where a
// blank is meant to show just that.
bool erases_black(const RenderState& state) { return state.back_colour_erase || !state.colours; }

const RenderedCell& erased_cell(const RenderState& state) { return erases_black(state) ? BLANK_CELL : ERASED_CELL; }

// (All four bytes of a cell are set: one comparison of the four.)
static_assert(sizeof(RenderedCell) == 4, "cells are compared and merged as words");
bool same_cell(const RenderedCell& a, const RenderedCell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void reduce_row(const TextScreen& screen, int row, bool colours, RenderedCell out[SCREEN_COLUMNS]) {
  CellGlyph glyphs[SCREEN_COLUMNS];
  view_screen_row(screen, row, glyphs);
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    const CellGlyph& g = glyphs[c];
    switch (g.kind) {
      case GLYPH_SINGLE: {
        const uint8_t style = style_of(g, colours);
        // A space without reverse is black whatever its colour.
        if (g.bytes[0] == ' ' && (style & RENDER_STYLE_REVERSE) == 0) out[c] = BLANK_CELL;
        else out[c] = RenderedCell{GLYPH_SINGLE, {g.bytes[0], 0}, style};
        break;
      }
      case GLYPH_DOUBLE:
        out[c] = RenderedCell{GLYPH_DOUBLE, {g.bytes[0], g.bytes[1]}, style_of(g, colours)};
        break;
      case GLYPH_DOUBLE_RIGHT:
        // Drawn with its left half, in the left half's colours.
        out[c] =
            RenderedCell{GLYPH_DOUBLE_RIGHT, {g.bytes[0], g.bytes[1]}, c > 0 ? out[c - 1].style : BLANK_CELL.style};
        break;
      default:
        // A control byte or half a character shows as a space in its cell's
        // colours (a gap in a reverse bar would look like a fault);
        // invisible and black cells show as nothing.
        if (!g.shows_nothing && g.reverse) out[c] = RenderedCell{GLYPH_SINGLE, {' ', 0}, style_of(g, colours)};
        else out[c] = BLANK_CELL;
        break;
    }
  }
}

// --- conversion -------------------------------------------------------------

// The first code point of a UTF-8 text; 0 when there is none.
uint32_t first_code_point(std::string_view utf8) {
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

void store(CachedGlyph& slot, std::string_view text, bool clear_first) {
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

// Whether the cache keeps a double-byte character: not the user-defined
// ones, which show as the geta mark.
bool cacheable_double(uint8_t s1, uint8_t s2) {
  return s1 >= 0x81 && s1 < FIRST_UNCACHED_LEAD && (s1 <= 0x9F || s1 >= 0xE0) && s2 >= 0x40 && s2 <= 0xFC;
}

// Where the cache keeps a glyph; with `add`, a free slot taken for it when
// it has none yet (length 0: not converted). nullptr for a double-byte
// character the cache does not keep or, while the table is full, has not.
CachedGlyph* cache_slot(RenderState& state, const RenderedCell& cell, bool add) {
  const uint8_t s1 = cell.bytes[0];
  const uint8_t s2 = cell.bytes[1];
  if (cell.kind == GLYPH_SINGLE) return &state.single_glyphs[s1];
  if (!cacheable_double(s1, s2)) return nullptr;
  const auto code = static_cast<uint16_t>(s1 << 8 | s2);
  constexpr unsigned MASK = RENDER_DOUBLE_SLOTS - 1;
  // Fibonacci hashing: the trail bytes of a lead byte spread over the table.
  unsigned index = (code * 40503u) >> 6 & MASK;
  while (state.double_glyphs[index].code != 0) {
    if (state.double_glyphs[index].code == code) return &state.double_glyphs[index].glyph;
    index = (index + 1) & MASK;
  }
  if (!add || state.double_count >= RENDER_DOUBLE_MAX) return nullptr;
  ++state.double_count;
  state.double_glyphs[index].code = code;
  state.double_glyphs[index].glyph = CachedGlyph{};
  return &state.double_glyphs[index].glyph;
}

// Before a frame: a table half full is emptied, so that the frame's own
// glyphs find room.
void make_room_for_a_frame(RenderState& state) {
  if (state.double_count <= RENDER_DOUBLE_SLOTS / 2) return;
  for (CachedDoubleGlyph& slot : state.double_glyphs) slot.code = 0;
  state.double_count = 0;
}

// A glyph from its text in UTF-8 and in the locale's code set, each empty
// when it did not convert. What does not convert, or converts to a control
// character, becomes "?" or "〓".
void store_converted(RenderState& state, CachedGlyph& slot, bool single, std::string_view utf8,
                     std::string_view local) {
  const bool convertible =
      !is_control(first_code_point(utf8)) && !local.empty() && local.size() <= sizeof(CachedGlyph::bytes);
  if (single) {
    store(slot, convertible ? local : std::string_view("?"), false);
  } else if (convertible) {
    store(slot, local, !certainly_wide(first_code_point(utf8)));
  } else {
    store(slot, geta(state), false);  // "〓" is wide everywhere, "??" two cells
  }
}

// The locale's bytes of a glyph: one cell for a single byte, two for a
// double-byte character; converted alone when the cache does not hold it.
const CachedGlyph& convert_glyph(RenderState& state, const RenderedCell& cell) {
  const bool single = cell.kind == GLYPH_SINGLE;
  CachedGlyph* slot = cache_slot(state, cell, true);
  if (slot != nullptr && slot->length != 0) return *slot;
  if (slot == nullptr) slot = &state.uncached;

  const char raw[2] = {static_cast<char>(cell.bytes[0]), static_cast<char>(cell.bytes[1])};
  const std::string_view cp932(raw, single ? 1 : 2);
  std::string utf8;
  std::string local;
  // (The uncached double-byte characters are user-defined: never converted.)
  const bool converts =
      (single || cell.bytes[0] < FIRST_UNCACHED_LEAD) && cp932_to_utf8(cp932, utf8) && cp932_to_locale(cp932, local);
  if (!converts) {
    utf8.clear();
    local.clear();
  }
  store_converted(state, *slot, single, utf8, local);
  return *slot;
}

// A slot whose glyph is queued for the frame's batch conversion.
constexpr uint8_t QUEUED = 0xFF;

// Whether a glyph converts in a batch just as it does alone: a whole
// character without a line feed (a single byte that is a lead byte is half
// of one, and is left to convert_glyph).
bool batch_convertible(const RenderedCell& cell) {
  if (cell.kind == GLYPH_DOUBLE) return true;
  const uint8_t byte = cell.bytes[0];
  return cell.kind == GLYPH_SINGLE && byte >= 0x20 && byte != 0x7F && !is_lead_byte(byte);
}

// The next line of a batch's text, moved past (a glyph's line is a few
// bytes: looked for by hand).
std::string_view next_line(std::string_view& lines) {
  std::size_t end = 0;
  while (end < lines.size() && lines[end] != '\n') ++end;
  const std::string_view line = lines.substr(0, end);
  lines.remove_prefix(end < lines.size() ? end + 1 : end);
  return line;
}

// Converts every glyph the changed rows need that the cache does not hold
// yet, in one batch each way instead of two iconv calls a glyph: a first
// frame needs a hundred or more. Each glyph goes in once, on a line of its
// own; what the batch leaves out is converted alone when drawn.
void convert_frame_glyphs(RenderState& state, const RenderedCell (*rows)[SCREEN_COLUMNS],
                          const bool changed[SCREEN_ROWS]) {
  make_room_for_a_frame(state);
  std::string lines;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    if (!changed[r]) continue;
    for (const RenderedCell& cell : rows[r]) {
      if (cell.kind != GLYPH_SINGLE && cell.kind != GLYPH_DOUBLE) continue;
      if (cell.kind == GLYPH_SINGLE && state.single_glyphs[cell.bytes[0]].length != 0) continue;  // most cells
      if (!batch_convertible(cell)) continue;
      CachedGlyph* slot = cache_slot(state, cell, true);
      if (slot == nullptr || slot->length != 0) continue;
      slot->length = QUEUED;
      lines += static_cast<char>(cell.bytes[0]);
      if (cell.kind == GLYPH_DOUBLE) lines += static_cast<char>(cell.bytes[1]);
      lines += '\n';
    }
  }
  if (lines.empty()) return;
  std::string utf8;
  std::string local;
  cp932_lines_to_utf8(lines, utf8);
  if (!locale_is_utf8()) cp932_lines_to_locale(lines, local);
  std::string_view in = lines;
  std::string_view utf8_left = utf8;
  std::string_view local_left = locale_is_utf8() ? std::string_view(utf8) : std::string_view(local);
  while (!in.empty()) {
    const std::string_view glyph = next_line(in);
    const bool single = glyph.size() == 1;
    const RenderedCell cell{single ? GLYPH_SINGLE : GLYPH_DOUBLE,
                            {static_cast<uint8_t>(glyph[0]), static_cast<uint8_t>(single ? 0 : glyph[1])},
                            0};
    CachedGlyph& slot = *cache_slot(state, cell, false);
    if (utf8_left.empty() || local_left.empty()) {
      slot.length = 0;  // the batch came back short (never expected): converted alone
      continue;
    }
    store_converted(state, slot, single, next_line(utf8_left), next_line(local_left));
  }
}

// --- output -------------------------------------------------------------------

// The numbers of a frame's sequences are rows and columns (1..80), written
// by hand: snprintf costs more than the rest of a cursor move.
void append_number(std::string& out, int n) {
  char digits[12];
  char* end = digits + sizeof digits;
  char* first = end;
  unsigned value = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (n < 0) *--first = '-';
  out.append(first, static_cast<std::size_t>(end - first));
}

// "CSI n <final>", without n when it is 1.
void append_step(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n > 1) append_number(out, n);
  out += final;
}

int digits(int n) { return n >= 10 ? 2 : 1; }

int distance(int from, int to) { return to > from ? to - from : from - to; }

// Bytes of "CSI n <final>" for a distance; none for no distance.
int step_cost(int n) { return n == 0 ? 0 : 3 + (n > 1 ? digits(n) : 0); }

// Along a column: one row with IND or RI, more with CUD or CUU. Cells are
// drawn while the scroll region is the whole screen, and a step that ends
// on a screen row never starts on the margin it moves towards, so neither
// scrolls.
int vertical_cost(int from, int to) { return distance(from, to) == 1 ? 2 : step_cost(distance(from, to)); }

void append_vertical(std::string& out, int from, int to) {
  if (from == to) return;
  if (distance(from, to) == 1) out += to > from ? INDEX : REVERSE_INDEX;
  else append_step(out, distance(from, to), to > from ? 'B' : 'A');
}

void append_horizontal(std::string& out, int from, int to) {
  if (from != to) append_step(out, distance(from, to), to > from ? 'C' : 'D');
}

// CUP, without the parts that are 1.
int position_cost(int row, int column) {
  return 3 + (row != 1 || column != 1 ? digits(row) : 0) + (column != 1 ? 1 + digits(column) : 0);
}

void append_position(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) append_number(out, row);
  if (column != 1) {
    out += ';';
    append_number(out, column);
  }
  out += 'H';
}

// The bytes of a change of attributes: a dozen at most.
struct StyleChange {
  char bytes[24];
  std::size_t length = 0;
  void add(const char* text) {
    while (*text != '\0') bytes[length++] = *text++;
  }
  void add(char c) { bytes[length++] = c; }
};

// Only what differs from the attributes in force: the foreground colour,
// reverse on or off (SGR 27, never SGR 0, which would also drop the black
// background), the mark on or off (SGR 1;4, 22;24). From an unknown state,
// everything, black background included. Without colours, reverse and the
// mark alone. Built in place, since a move weighs the change's length
// before it sends one.
StyleChange style_change(bool colours, int from, int to) {
  StyleChange change;
  if (from == to) return change;
  const bool reverse = (to & RENDER_STYLE_REVERSE) != 0;
  const bool marked = (to & RENDER_STYLE_MARKED) != 0;
  if (from == RENDER_NO_STYLE) {
    change.add("\x1b[0");
    if (colours) {
      change.add(";3");
      change.add(static_cast<char>('0' + (to & 0x07)));
      change.add(";40");
    }
    if (reverse) change.add(";7");
    if (marked) change.add(";1;4");
    change.add('m');
    return change;
  }
  const bool colour_changes = colours && (from & 0x07) != (to & 0x07);
  const bool reverse_changes = ((from & RENDER_STYLE_REVERSE) != 0) != reverse;
  const bool mark_changes = ((from & RENDER_STYLE_MARKED) != 0) != marked;
  change.add("\x1b[");
  const std::size_t start = change.length;
  auto separate = [&] {
    if (change.length != start) change.add(';');
  };
  if (colour_changes) {
    change.add('3');
    change.add(static_cast<char>('0' + (to & 0x07)));
  }
  if (reverse_changes) {
    separate();
    change.add(reverse ? "7" : "27");
  }
  if (mark_changes) {
    separate();
    change.add(marked ? "1;4" : "22;24");
  }
  change.add('m');
  return change;
}

// The style that meets `need` from `from` with the least sent: a blank shows
// the same in any colours without reverse or mark.
int style_for(int from, int need) {
  if (need != NEED_UNREVERSED) return need;
  return from != RENDER_NO_STYLE && blank_in(from) ? from : RENDER_STYLE_WHITE;
}

int style_change_cost(bool colours, int from, int need) {
  return static_cast<int>(style_change(colours, from, style_for(from, need)).length);
}

void set_style(RenderState& state, int need, std::string& out) {
  const int style = style_for(state.style, need);
  if (style == state.style) return;
  const StyleChange change = style_change(state.colours, state.style, style);
  out.append(change.bytes, change.length);
  state.style = style;
}

bool cursor_known(const RenderState& state) { return state.cursor_row > 0 && state.cursor_column > 0; }

// Whether a move may bring back the saved cursor: never inside a block move
// (in its scroll region only plain moves are safe) nor to place the cursor
// after a glyph; otherwise always, or only while the frame has not noted
// where its own save goes. That save would come before the restore and
// spoil it, so it is dropped: worth it only for a move to a field start,
// which is noted again at once.
enum class Restore { NEVER, KEEPING_NOTE, ALWAYS };

// Moves the cursor to (row, column) by the cheapest of: a full position; a
// step along the column and one along the row from where it stands; or the
// saved cursor brought back and such steps from there. The attributes the
// next cells `need` count too, since a restore brings its own. Relative
// moves are taken only when strictly shorter than the full position, a
// restore also when as short (the highlight it likely goes back to is then
// found where the frame before left it).
void move_to(RenderState& state, int row, int column, int need, Restore restore, std::string& out) {
  const bool known = cursor_known(state);
  const bool may_restore =
      state.saved_valid && (restore == Restore::ALWAYS || (restore == Restore::KEEPING_NOTE && !state.save_pending));
  if (known && state.cursor_row == row && state.cursor_column == column && !may_restore) return;
  const int style_here = style_change_cost(state.colours, state.style, need);
  enum { POSITION, RELATIVE, RESTORE } how = POSITION;
  int best = position_cost(row, column) + style_here;
  if (known) {
    const int cost =
        vertical_cost(state.cursor_row, row) + step_cost(distance(state.cursor_column, column)) + style_here;
    if (cost < best) {
      best = cost;
      how = RELATIVE;
    }
  }
  if (may_restore) {
    const int cost = RESTORE_COST + vertical_cost(state.saved_row, row) +
                     step_cost(distance(state.saved_column, column)) +
                     style_change_cost(state.colours, state.saved_style, need);
    if (cost <= best) how = RESTORE;
  }
  if (how == RESTORE) {
    out += RESTORE_CURSOR;
    state.cursor_row = state.saved_row;
    state.cursor_column = state.saved_column;
    state.style = state.saved_style;
    state.save_pending = false;
    how = RELATIVE;
  }
  if (how == RELATIVE) {
    append_vertical(out, state.cursor_row, row);
    append_horizontal(out, state.cursor_column, column);
  } else {
    append_position(out, row, column);
  }
  state.cursor_row = row;
  state.cursor_column = column;
}

// Written from column `column` in the current colours, the cell looks the
// same as it does now: used to step over short runs of unchanged cells.
bool writable_as_is(const RenderState& state, const RenderedCell& cell) {
  if (cell.kind == GLYPH_BLANK) return state.style != RENDER_NO_STYLE && blank_in(state.style);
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
void approach(RenderState& state, const RenderedCell* row_cells, int row, int column, int need, Restore restore,
              std::string& out) {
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
  move_to(state, row, column, need, restore, out);
}

void after_write(RenderState& state, int columns) {
  state.cursor_column += columns;
  // With auto-wrap off the cursor sticks at the last column; do not guess.
  if (state.cursor_column > SCREEN_COLUMNS) state.cursor_row = state.cursor_column = 0;
}

// For each cell of a row, the first column of the reversed field it
// belongs to, or 0: a field is a stretch of cells in one reversed style
// narrower than half a row (a highlight; a bar is wider).
void find_fields(const RenderedCell* cells, uint8_t first_of[SCREEN_COLUMNS]) {
  std::memset(first_of, 0, SCREEN_COLUMNS);
  // Most rows have no reversed cell: looked for first, the cells of the row
  // or-ed together as words (which the compiler does several at a time).
  uint32_t all = 0;
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    uint32_t word = 0;
    std::memcpy(&word, &cells[c], sizeof word);
    all |= word;
  }
  RenderedCell merged{};
  std::memcpy(&merged, &all, sizeof merged);
  if ((merged.style & RENDER_STYLE_REVERSE) == 0) return;
  for (int first = 1; first <= SCREEN_COLUMNS;) {
    const RenderedCell& cell = cells[first - 1];
    if (cell.kind == GLYPH_BLANK || (cell.style & RENDER_STYLE_REVERSE) == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last < SCREEN_COLUMNS && cells[last].kind != GLYPH_BLANK && cells[last].style == cell.style) ++last;
    if (last - first + 1 < SCREEN_COLUMNS / 2)
      std::memset(first_of + first - 1, first, static_cast<std::size_t>(last - first + 1));
    first = last + 1;
  }
}

// Where a field starts is where the next frame will likely come back to: a
// highlight that moves on leaves it. The save (see render_frame) goes after
// the field's attributes, so that the restore brings back the cursor in
// them: the next frame then sends one change of attributes to give the
// cells it leaves their own, and reaches the field it highlights, by a
// second restore and a step, already in the highlight's. The last field
// start of a frame is the one saved.
void note_field_start(RenderState& state, std::size_t at) {
  if (!cursor_known(state)) return;
  state.save_pending = true;
  state.save_offset = at;
  state.save_row = state.cursor_row;
  state.save_column = state.cursor_column;
  state.save_style = state.style;
}

// Draws one cell; `field` tells that a field starts there.
void draw_cell(RenderState& state, const RenderedCell* row_cells, RenderedCell* shown, int row, int column, bool field,
               std::string& out) {
  const RenderedCell& cell = row_cells[column - 1];
  approach(state, row_cells, row, column, cell.kind == GLYPH_BLANK ? NEED_UNREVERSED : cell.style,
           field ? Restore::ALWAYS : Restore::KEEPING_NOTE, out);
  shown[column - 1] = cell;
  if (cell.kind == GLYPH_DOUBLE) {
    if (column < SCREEN_COLUMNS) shown[column] = row_cells[column];
    const CachedGlyph& glyph = convert_glyph(state, cell);
    set_style(state, cell.style, out);
    if (field) note_field_start(state, out.size());
    if (!glyph.clear_first) {
      // Two columns wide on every terminal: the cursor moves on by two.
      out.append(glyph.bytes, glyph.length);
      after_write(state, 2);
      return;
    }
    // A terminal that draws this one column wide would leave the second
    // cell as it was, and its cursor one column short.
    out += "  ";
    state.cursor_column = 0;
    move_to(state, row, column, cell.style, Restore::NEVER, out);
    out.append(glyph.bytes, glyph.length);
    // One column or two: the next cell is placed explicitly.
    state.cursor_row = state.cursor_column = 0;
    return;
  }
  set_style(state, cell.kind == GLYPH_BLANK ? NEED_UNREVERSED : cell.style, out);
  if (field) note_field_start(state, out.size());
  write_single_cell(state, cell, out);
  after_write(state, 1);
}

// Where the cursor stands after the cell before, in the attributes of a
// changed cell, draw_cell sends the cell's glyph and nothing else, when no
// field starts there and the glyph is certainly wide or a single byte
// already converted. A run of such cells (most of a first frame) is sent
// in one append; the column after it is returned, `column` when there is
// none.
int write_run(RenderState& state, const RenderedCell* wanted, RenderedCell* shown, int row, int column,
              const uint8_t field_of[SCREEN_COLUMNS], std::string& out) {
  if (state.cursor_row != row || state.cursor_column != column) return column;
  char bytes[SCREEN_COLUMNS * sizeof(CachedGlyph::bytes)];
  std::size_t length = 0;
  int c = column;
  while (c <= SCREEN_COLUMNS) {
    const RenderedCell& cell = wanted[c - 1];
    if (cell.kind != GLYPH_SINGLE && cell.kind != GLYPH_DOUBLE) break;
    if (cell.style != state.style || field_of[c - 1] == c || same_cell(cell, shown[c - 1])) break;
    const CachedGlyph* glyph = cache_slot(state, cell, false);
    if (glyph == nullptr || glyph->length == 0) break;
    const int width = cell.kind == GLYPH_DOUBLE ? 2 : 1;
    if (width == 2 && (glyph->clear_first || c == SCREEN_COLUMNS)) break;
    std::memcpy(bytes + length, glyph->bytes, sizeof glyph->bytes);  // a fixed size copies fastest
    length += glyph->length;
    shown[c - 1] = cell;
    if (width == 2) shown[c] = wanted[c];
    c += width;
  }
  if (c == column) return column;
  out.append(bytes, length);
  after_write(state, c - column);
  return c;
}

// Draws the cells of a row that differ from what the terminal shows, from
// `first_column` to its end. From where the row is to be blank, it is
// erased to its end (EL) when that is shorter than writing the blanks and
// the erase leaves them black.
void draw_row(RenderState& state, const RenderedCell* wanted, RenderedCell* shown, int row, int first_column,
              std::string& out) {
  int blank_from = SCREEN_COLUMNS + 1;
  while (blank_from > 1 && wanted[blank_from - 2].kind == GLYPH_BLANK) --blank_from;
  int last_to_blank = 0;
  for (int c = blank_from; c <= SCREEN_COLUMNS; ++c) {
    if (!same_cell(wanted[c - 1], shown[c - 1])) last_to_blank = c;
  }
  uint8_t field_of[SCREEN_COLUMNS];
  find_fields(wanted, field_of);
  auto draw = [&](int column) { draw_cell(state, wanted, shown, row, column, field_of[column - 1] == column, out); };
  for (int column = first_column; column <= SCREEN_COLUMNS; ++column) {
    if (same_cell(wanted[column - 1], shown[column - 1])) continue;
    const int after_run = write_run(state, wanted, shown, row, column, field_of, out);
    if (after_run != column) {
      column = after_run - 1;
      continue;
    }
    if (column >= blank_from && last_to_blank - column + 1 > 3 && erases_black(state)) {
      approach(state, wanted, row, column, NEED_UNREVERSED, Restore::KEEPING_NOTE, out);
      set_style(state, NEED_UNREVERSED, out);
      out += "\x1b[K";
      for (int c = column; c <= SCREEN_COLUMNS; ++c) shown[c - 1] = BLANK_CELL;
      return;
    }
    // A run of blanks further in is erased in place (ECH): like EL it
    // leaves the cells in the current background, and the cursor where it
    // was, so only where the erase leaves them black. Not where the run
    // would cut a double-byte character in two.
    if (wanted[column - 1].kind == GLYPH_BLANK && shown[column - 1].kind != GLYPH_DOUBLE_RIGHT && erases_black(state)) {
      // The run ends after its last cell that changes.
      int end = column;
      for (int c = column; c <= SCREEN_COLUMNS && wanted[c - 1].kind == GLYPH_BLANK; ++c) {
        if (!same_cell(wanted[c - 1], shown[c - 1])) end = c + 1;
      }
      const bool gap_follows = end <= SCREEN_COLUMNS && same_cell(wanted[end - 1], shown[end - 1]);
      const int worth = gap_follows ? MIN_ERASED_RUN_BEFORE_A_GAP : MIN_ERASED_RUN;
      if (end - column >= worth && (end > SCREEN_COLUMNS || shown[end - 1].kind != GLYPH_DOUBLE_RIGHT)) {
        approach(state, wanted, row, column, NEED_UNREVERSED, Restore::KEEPING_NOTE, out);
        set_style(state, NEED_UNREVERSED, out);
        append_step(out, end - column, 'X');
        for (int c = column; c < end; ++c) shown[c - 1] = BLANK_CELL;
        column = end - 1;
        continue;
      }
    }
    // A field that changes only from its middle on (the rest kept its
    // place while rows moved) has the cursor placed at its first cell, in
    // its attributes, and the save noted there, so that the saved cursor
    // stands where the whole field starts; its unchanged cells up to the
    // change are then written again or stepped over, whichever is shorter.
    // (Not needed when the terminal's saved cursor stands there already.)
    const int first = field_of[column - 1];
    const bool field_begun = state.cursor_row == row && state.cursor_column > first && state.cursor_column <= column;
    const bool saved_at_first = first != 0 && state.saved_valid && state.saved_row == row &&
                                state.saved_column == first && state.saved_style == wanted[first - 1].style;
    if (first != 0 && first < column && column - first <= MAX_FIELD_REWRITE && !field_begun && !saved_at_first) {
      bool single = true;
      for (int c = first; c < column && single; ++c) single = wanted[c - 1].kind == GLYPH_SINGLE;
      if (single) {
        approach(state, wanted, row, first, wanted[first - 1].style, Restore::ALWAYS, out);
        set_style(state, wanted[first - 1].style, out);
        note_field_start(state, out.size());
      }
    }
    draw(column);
    if (wanted[column - 1].kind == GLYPH_DOUBLE) ++column;  // its right half went with it
  }
}

// --- rows that moved ---------------------------------------------------------
//
// When a block of rows has moved up or down since the last frame (the
// summary's window, the detail viewer's page), the terminal moves it
// itself: a scroll region around the block (DECSTBM), lines deleted or
// inserted at its top (DL, IL: inside a region they move only the region's
// rows, and every VT-like terminal knows them, the Linux console too), the
// region reset. The rows that came in are then drawn like any other change.

struct BlockMove {
  int top = 0;
  int bottom = 0;
  int shift = 0;  // > 0: the rows moved up by shift; < 0: down
};

using FrameRows = RenderedCell[SCREEN_ROWS][SCREEN_COLUMNS];

bool same_row(const RenderedCell* a, const RenderedCell* b) {
  return std::memcmp(a, b, sizeof(RenderedCell) * SCREEN_COLUMNS) == 0;
}

// About what drawing a row costs: its cells that are not blank.
int drawn_cells(const RenderedCell* row) {
  int count = 0;
  for (int c = 0; c < SCREEN_COLUMNS; ++c) count += row[c].kind != GLYPH_BLANK;
  return count;
}

// The move that spares the most drawing, if any spares enough: for each
// shift, each run of rows whose new content the terminal shows `shift` rows
// further down (or up) gains the rows that would otherwise be drawn, and
// loses the rows that the move empties but that were right as they were.
// A quick fingerprint of a row from a sample of its cells, so that most
// pairs of rows that differ are told apart without comparing them cell by
// cell (the rows that match are compared in full).
uint64_t row_hash(const RenderedCell* row) {
  uint64_t hash = 0;
  for (int c = 0; c < SCREEN_COLUMNS; c += 6) {
    uint64_t two_cells = 0;
    std::memcpy(&two_cells, row + c, sizeof two_cells);
    hash = (hash ^ two_cells) * 0x9E3779B97F4A7C15u;
  }
  return hash;
}

BlockMove best_block_move(const RenderState& state, const FrameRows& now, const bool changed[SCREEN_ROWS]) {
  uint64_t now_hash[SCREEN_ROWS];
  uint64_t shown_hash[SCREEN_ROWS];
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    now_hash[r] = row_hash(now[r]);
    shown_hash[r] = row_hash(state.cells[r]);
  }
  // Which row of the frame the terminal shows where (0-based rows). Only a
  // row that changed gains by a move: when none is shown anywhere (a frame
  // on a blank terminal), no move is worth making.
  bool shown_at[SCREEN_ROWS][SCREEN_ROWS];
  bool any_gain = false;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    for (int from = 0; from < SCREEN_ROWS; ++from) {
      shown_at[r][from] = now_hash[r] == shown_hash[from] && same_row(now[r], state.cells[from]);
      any_gain = any_gain || (shown_at[r][from] && changed[r] && from != r);
    }
  }
  if (!any_gain) return BlockMove{};
  int drawn[SCREEN_ROWS];  // drawn_cells of each row of the frame, asked for again and again below
  for (int r = 0; r < SCREEN_ROWS; ++r) drawn[r] = drawn_cells(now[r]);
  auto moved_here = [&](int r, int shift) {
    const int from = r + shift;
    return from >= 0 && from < SCREEN_ROWS && shown_at[r][from];
  };
  BlockMove best;
  int best_gain = MIN_SCROLL_GAIN - 1;
  for (int shift = -(SCREEN_ROWS - 1); shift <= SCREEN_ROWS - 1; ++shift) {
    if (shift == 0) continue;
    for (int r = 0; r < SCREEN_ROWS;) {
      if (!moved_here(r, shift)) {
        ++r;
        continue;
      }
      const int first = r;
      int gain = 0;
      for (; r < SCREEN_ROWS && moved_here(r, shift); ++r) {
        if (changed[r]) gain += drawn[r] + 1;
      }
      const int last = r - 1;
      const int top = shift > 0 ? first : first + shift;
      const int bottom = shift > 0 ? last + shift : last;
      const int emptied_first = shift > 0 ? last + 1 : top;
      // The rows the move empties are written again: their drawn cells,
      // or every cell where the terminal fills them with its own
      // background. A row that changed costs its drawn cells anyway.
      for (int e = emptied_first; e < emptied_first + (shift > 0 ? shift : -shift); ++e) {
        const int refill = erases_black(state) ? drawn[e] : SCREEN_COLUMNS;
        gain -= changed[e] ? refill - drawn[e] : refill;
      }
      if (top < bottom && gain > best_gain) {
        best_gain = gain;
        best = BlockMove{top + 1, bottom + 1, shift};
      }
    }
  }
  return best;
}

// Moves the rows on the terminal and in what the renderer knows it shows.
// The emptied rows are blank in the current background, which is black (or
// the terminal's own) with reverse off, or in the terminal's own background
// on a terminal without back-colour erase.
void move_block(RenderState& state, const BlockMove& move, std::string& out) {
  set_style(state, NEED_UNREVERSED, out);
  const int count = move.shift > 0 ? move.shift : -move.shift;
  out += "\x1b[";
  append_number(out, move.top);
  out += ';';
  append_number(out, move.bottom);
  out += 'r';
  state.cursor_row = state.cursor_column = 1;  // DECSTBM homes the cursor
  move_to(state, move.top, 1, NEED_UNREVERSED, Restore::NEVER, out);
  out += "\x1b[";
  if (count > 1) append_number(out, count);
  out += move.shift > 0 ? 'M' : 'L';
  out += "\x1b[r";
  state.cursor_row = state.cursor_column = 1;

  RenderedCell(*cells)[SCREEN_COLUMNS] = state.cells;
  if (move.shift > 0) {
    for (int r = move.top; r + count <= move.bottom; ++r)
      std::memcpy(cells[r - 1], cells[r - 1 + count], sizeof cells[0]);
    for (int r = move.bottom - count + 1; r <= move.bottom; ++r) {
      for (RenderedCell& cell : cells[r - 1]) cell = erased_cell(state);
    }
  } else {
    for (int r = move.bottom; r - count >= move.top; --r)
      std::memcpy(cells[r - 1], cells[r - 1 - count], sizeof cells[0]);
    for (int r = move.top; r < move.top + count; ++r) {
      for (RenderedCell& cell : cells[r - 1]) cell = erased_cell(state);
    }
  }
}

}  // namespace

void render_use_colours(RenderState& state, bool colours) {
  if (state.colours == colours) return;
  state.colours = colours;
  render_invalidate(state);
}

void render_use_terminal(RenderState& state, bool back_colour_erase, bool block_moves) {
  if (state.back_colour_erase == back_colour_erase && state.block_moves == block_moves) return;
  state.back_colour_erase = back_colour_erase;
  state.block_moves = block_moves;
  render_invalidate(state);
}

void render_invalidate(RenderState& state) {
  state.shown = false;
  state.drawn_valid = false;
  state.cursor_row = state.cursor_column = 0;
  state.style = RENDER_NO_STYLE;
  // Whatever disturbed the terminal may have saved a cursor of its own.
  state.saved_valid = false;
}

void render_clear(RenderState& state, std::string& out) {
  out += state.colours ? CLEAR_SCREEN : CLEAR_SCREEN_NO_COLOUR;
  // Where the erase leaves the cells as a blank grid shows them, the rows
  // of the next frame that are still blank need not be looked at.
  grid_reset(state.drawn);
  state.drawn_valid = erases_black(state);
  // One row filled, the others copied from it.
  for (RenderedCell& cell : state.cells[0]) cell = erased_cell(state);
  for (int row = 1; row < SCREEN_ROWS; ++row) std::memcpy(state.cells[row], state.cells[0], sizeof state.cells[0]);
  state.shown = true;
  state.cursor_row = state.cursor_column = 1;
  state.style = RENDER_STYLE_WHITE;
  state.saved_valid = false;
}

void render_frame(RenderState& state, const TextScreen& screen, std::string& out) {
  const std::size_t start = out.size();
  const bool cleared = !state.shown;
  if (cleared) render_clear(state, out);
  state.save_pending = false;

  // What each row should show; a row whose cells are as last drawn shows it.
  FrameRows now;
  bool changed[SCREEN_ROWS];
  int changed_rows = 0;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (state.drawn_valid && grid_same_row(state.drawn, screen, row)) {
      std::memcpy(now[row - 1], state.cells[row - 1], sizeof now[0]);
      changed[row - 1] = false;
      continue;
    }
    grid_copy_row(state.drawn, row, screen, row);
    reduce_row(screen, row, state.colours, now[row - 1]);
    changed[row - 1] = !same_row(now[row - 1], state.cells[row - 1]);
    changed_rows += changed[row - 1];
  }
  state.drawn_valid = true;
  if (changed_rows > 0) {
    // A frame that draws many rows adds a few KB: one allocation rather
    // than a doubling after another.
    out.reserve(out.size() + static_cast<std::size_t>(changed_rows) * SCREEN_COLUMNS);
    convert_frame_glyphs(state, now, changed);
  }

  // A highlight changes one or two rows; a blank terminal has nothing to
  // move, and a terminal without scroll regions or line insertion and
  // deletion cannot: its rows are drawn anew.
  if (changed_rows >= 3 && !cleared && state.block_moves) {
    const BlockMove move = best_block_move(state, now, changed);
    if (move.shift != 0) move_block(state, move, out);
  }

  // A change at the saved cursor is drawn first, while the restore is two
  // bytes away (it most likely is where a highlight was); the rest of its
  // row follows, then the walk from the top. Not when that row is the only
  // one to change and the cursor stands on it (a highlight moved along the
  // row): the walk along it from the cursor, which the last frame left
  // after the highlight, in its attributes, is then as short or shorter.
  bool saved_row_alone = state.saved_valid && cursor_known(state) && state.cursor_row == state.saved_row;
  for (int row = 1; row <= SCREEN_ROWS && saved_row_alone; ++row) {
    if (row != state.saved_row && !same_row(now[row - 1], state.cells[row - 1])) saved_row_alone = false;
  }
  if (state.saved_valid && !saved_row_alone) {
    const int row = state.saved_row;
    const int column = state.saved_column;
    const RenderedCell& wanted = now[row - 1][column - 1];
    const RenderedCell& shown = state.cells[row - 1][column - 1];
    if (!same_cell(wanted, shown) && wanted.kind != GLYPH_DOUBLE_RIGHT && shown.kind != GLYPH_DOUBLE_RIGHT)
      draw_row(state, now[row - 1], state.cells[row - 1], row, column, out);
  }
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (same_row(now[row - 1], state.cells[row - 1])) continue;
    draw_row(state, now[row - 1], state.cells[row - 1], row, 1, out);
    std::memcpy(state.cells[row - 1], now[row - 1], sizeof now[0]);
  }

  // (A save of what the terminal holds already is spared.)
  const bool same_save = state.saved_valid && state.saved_row == state.save_row &&
                         state.saved_column == state.save_column && state.saved_style == state.save_style;
  if (state.save_pending && !same_save) {
    out.insert(state.save_offset, SAVE_CURSOR);
    state.saved_valid = true;
    state.saved_row = state.save_row;
    state.saved_column = state.save_column;
    state.saved_style = state.save_style;
  }
  state.save_pending = false;
  // A frame large enough to be seen half drawn is shown at once where the
  // terminal can; a few cells are not worth the 16 bytes.
  if (out.size() - start >= RENDER_SYNCHRONIZED_MIN_BYTES) {
    out.insert(start, SYNC_BEGIN);
    out += SYNC_END;
  }
}

int render_blank_rows_from(const RenderState& state, const TextScreen& screen, int first_row) {
  int first_blank = SCREEN_ROWS + 1;
  for (int row = SCREEN_ROWS; row >= first_row && row >= 1; --row) {
    RenderedCell cells[SCREEN_COLUMNS];
    reduce_row(screen, row, state.colours, cells);
    for (const RenderedCell& cell : cells) {
      if (cell.kind != GLYPH_BLANK) return first_blank;
    }
    first_blank = row;
  }
  return first_blank;
}
