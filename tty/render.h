// Turns the text screen grid into the bytes a terminal needs to show it.
// The renderer remembers what the terminal shows and sends only the cells
// that changed, so that a key press that moves a highlight costs a few dozen
// bytes instead of a whole frame. It does no I/O: the host writes what it
// returns in one write.
//
// Terminal facts it relies on: auto-wrap is off while the grid is shown (the
// bottom-right cell never scrolls), inside a scroll region (DECSTBM) lines
// are deleted and inserted within the region only, and a
// double-byte character may be drawn one or two columns wide
// (ambiguous-width symbols), so the cursor is placed explicitly after each
// one that is not certainly wide. Whether "CSI 2J", "CSI K" and line
// deletion and insertion clear in the current background colour (black) or
// in the terminal's own (back-colour erase, terminfo's "bce"), and whether
// the terminal has scroll regions and line insertion and deletion at all,
// the host tells it (render_use_terminal).
//
// And the VT100's saved cursor: "ESC 7" (DECSC) saves the cursor's position
// together with the SGR attributes in force (colours and reverse; also the
// character set and origin mode, which the program never changes), and
// "ESC 8" (DECRC) brings back both, on xterm, VTE, kitty, alacritty, tmux,
// Windows Terminal and the Linux console alike. Nothing else the program
// sends saves or restores the cursor, it uses no alternate screen, and its
// ways out place the cursor explicitly; whenever something else may have
// used the slot (a resize, a resume after Ctrl+Z: every full repaint) the
// renderer forgets it and saves anew before it restores. "ESC D" (IND) and
// "ESC M" (RI) move one row down and up, keeping the column, and scroll
// only on a margin of the scroll region: cells are drawn while the region
// is the whole screen, and such a step never starts on the screen edge it
// moves towards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/cell_grid.h"

// Frames of at least this many bytes are sent as one synchronized update.
inline constexpr std::size_t RENDER_SYNCHRONIZED_MIN_BYTES = 256;

// Everything the renderer remembers between frames (below).
struct RenderState;

// Forget what the terminal shows: the next frame clears and draws in full.
void render_invalidate(RenderState& state);

// With colours (the default) every cell is drawn in its colour on black;
// without (the user's NO_COLOR), no colour code is sent at all: text in the
// terminal's own colours, reverse cells (bars, highlights) in reverse video
// alone, and green text (the pop-up's marks) bold and underlined. A change
// repaints in full.
void render_use_colours(RenderState& state, bool colours);

// What the terminal does, from its terminfo entry: whether the cells it
// erases or inserts take the current background (back-colour erase; without
// it they take the terminal's own background, which may be white, so every
// cell the frame needs black is written), and whether it can move blocks of
// rows (scroll regions and line insertion and deletion; without them rows
// that moved are drawn anew). Both are assumed until told otherwise. A
// change repaints in full.
void render_use_terminal(RenderState& state, bool back_colour_erase, bool block_moves);

// Appends the bytes that clear the terminal; it then shows a blank grid
// (black only where erasing fills with the current background; the next
// frame writes the rest).
void render_clear(RenderState& state, std::string& out);

// Appends the bytes that bring the terminal from what it shows to `screen`
// at its top-left corner; nothing when nothing changed.
void render_frame(RenderState& state, const TextScreen& screen, std::string& out);

// The first row from `first_row` on from which every row of `screen` to its
// bottom shows nothing (blank cells only); SCREEN_ROWS + 1 when the last row
// shows something.
int render_blank_rows_from(const RenderState& state, const TextScreen& screen, int first_row);

// --- the renderer's own state -------------------------------------------------
// Held by whoever drives a terminal (one per terminal); only render.cpp reads
// or writes the members. They are here so that the state can be a plain
// value in static storage.

// A cell as the terminal shows it: what view_screen_row says, with colours
// reduced to what is drawn, so that two cells that look alike compare equal
// (a blank is a blank whatever attribute it holds).
struct RenderedCell {
  uint8_t kind;      // GlyphKind
  uint8_t bytes[2];  // Shift-JIS of the glyph (both halves of a double-byte one)
  uint8_t style;     // ANSI colour index, plus the renderer's reverse bit
};

// The locale's form of one glyph, looked up once.
struct CachedGlyph {
  uint8_t length;    // 0: not looked up yet
  bool clear_first;  // not certainly two columns wide: the pair of cells is blanked before it
  char bytes[6];
};

// A double-byte character of lead bytes 0x81..0x9F and 0xE0..0xEF (the
// others show as the geta mark) in the glyph cache, found by open
// addressing on its two bytes.
struct CachedDoubleGlyph {
  uint16_t code;  // lead byte << 8 | trail byte; 0: a free slot
  CachedGlyph glyph;
};
// A frame shows a few dozen of CP932's thousands of double-byte characters:
// a small table keeps the pages of memory a first frame touches few (a
// slot for each character would take one page for every few lead bytes
// the frame shows). Filled to three quarters at most, so that lookups stay
// short; emptied before a frame once it is half full.
inline constexpr int RENDER_DOUBLE_SLOTS = 1024;  // a power of two
inline constexpr int RENDER_DOUBLE_MAX = RENDER_DOUBLE_SLOTS / 4 * 3;

struct RenderState {
  // `cells` is what the terminal shows; false until the first clear and
  // after anything that may have disturbed the terminal (resize, resume).
  bool shown = false;
  RenderedCell cells[SCREEN_ROWS][SCREEN_COLUMNS] = {};
  // The grid as it was when `cells` was made from it, so that rows that did
  // not change are not looked at again.
  TextScreen drawn = {};
  bool drawn_valid = false;
  // Where the terminal's cursor stands (1-based), 0 when unknown.
  int cursor_row = 0;
  int cursor_column = 0;
  int style = -1;       // the SGR state last sent; -1 unknown
  bool colours = true;  // see render_use_colours
  // See render_use_terminal.
  bool back_colour_erase = true;
  bool block_moves = true;
  // The terminal's saved cursor (ESC 7): where ESC 8 goes back to and the
  // style it brings back; valid only while nothing else can have saved one.
  bool saved_valid = false;
  int saved_row = 0;
  int saved_column = 0;
  int saved_style = -1;
  // While a frame is drawn: where in its bytes the next save goes, and what
  // the terminal will hold then.
  bool save_pending = false;
  std::size_t save_offset = 0;
  int save_row = 0;
  int save_column = 0;
  int save_style = -1;

  // Glyph conversion cache: every single byte, and the double-byte
  // characters met.
  CachedGlyph single_glyphs[256] = {};
  CachedDoubleGlyph double_glyphs[RENDER_DOUBLE_SLOTS] = {};
  int double_count = 0;
  CachedGlyph uncached = {};  // the glyph just converted, when it has no slot above
  std::string geta;           // "〓" in the locale's code set, or "??"
};
