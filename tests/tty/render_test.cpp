// The renderer's bytes: exact output for the cases that matter (a changed
// cell, double-byte and ambiguous-width characters, colours, invisible
// cells, control bytes and untranslatable bytes in the grid, the small
// window notice), and a model terminal that replays the output of a long run
// of random edits and highlight moves and must always show exactly the
// grid, whether it draws ambiguous-width characters one or two columns wide
// and whatever happened to it while the renderer was told to forget it.
#include "tty/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"
#include "views/category_popup.h"

namespace {

const std::string SYNC_BEGIN = "\x1b[?2026h";
const std::string SYNC_END = "\x1b[?2026l";
const std::string CLEAR = "\x1b[0;37;40m\x1b[H\x1b[2J";
// The cursor saved (DECSC) where a reversed field starts.
const std::string SAVE =
    "\x1b"
    "7";

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    test_host_reset();
    state = std::make_unique<RenderState>();
  }

  std::string render() {
    std::string out;
    render_frame(*state, text_screen(), out);
    return out;
  }

  // The terminal shows the blank grid.
  void show_blank() { ASSERT_EQ(render(), CLEAR); }

  std::unique_ptr<RenderState> state;
};

void put(int row, int column, const std::string& cp932, int attr) { put_text(row, column, cp932.c_str(), attr); }

TEST_F(Renderer, FirstFrameClearsAndUnchangedGridSendsNothing) {
  show_blank();
  EXPECT_EQ(render(), "");
  put(1, 1, " ", ATTR_WHITE);  // a white space looks like a blank
  EXPECT_EQ(render(), "");
}

TEST_F(Renderer, LargeFrameIsOneSynchronizedUpdate) {
  for (int row = 1; row <= 5; ++row) put(row, 1, std::string(80, 'x'), ATTR_WHITE);
  const std::string out = render();
  ASSERT_GT(out.size(), RENDER_SYNCHRONIZED_MIN_BYTES);
  EXPECT_EQ(out.substr(0, SYNC_BEGIN.size() + CLEAR.size()), SYNC_BEGIN + CLEAR);
  EXPECT_EQ(out.substr(out.size() - SYNC_END.size()), SYNC_END);
  EXPECT_EQ(out.find(SYNC_BEGIN, 1), std::string::npos);
  put(1, 1, "y", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[Hy");
}

TEST_F(Renderer, OnlyTheChangedCellIsSent) {
  put(3, 10, "A", ATTR_WHITE);
  ASSERT_EQ(render(), CLEAR + "\x1b[3;10HA");
  // The cursor stands right of the cell: one step back is shortest.
  put(3, 10, "B", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[DB");
  put(3, 10, "B", ATTR_YELLOW);
  EXPECT_EQ(render(), "\x1b[D\x1b[33mB");
  put(3, 10, " ", ATTR_BLANK);
  EXPECT_EQ(render(), "\x1b[D ");
  // Up, down and back where they are shorter than a full position.
  put(1, 11, "u", ATTR_WHITE);
  put(3, 11, "d", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[2A\x1b[37mu\x1b[3;11Hd");
  put(13, 12, "e", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[10Be");
}

TEST_F(Renderer, CursorMovesBetweenChanges) {
  put(1, 1, "abcdefghijklmnopqrstuvwxyz", ATTR_WHITE);
  (void)render();
  // A short run of unchanged cells is written again, a long one skipped,
  // the next row reached by position.
  put(1, 1, "A", ATTR_WHITE);
  put(1, 5, "E", ATTR_WHITE);
  put(1, 20, "T", ATTR_WHITE);
  put(2, 1, "x", ATTR_WHITE);
  put(2, 80, "y", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[HAbcdE\x1b[14CT\x1b[2Hx\x1b[78Cy");
}

TEST_F(Renderer, CertainlyWideCharacterMovesTheCursorOnByTwo) {
  show_blank();
  put(2, 5, sjis("漢字") + "b", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[2;5H漢字b");
  // In the last two columns the cursor sticks at the edge: the next cell
  // is placed again.
  put(3, 79, sjis("字"), ATTR_WHITE);
  put(4, 1, "c", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[3;79H字\x1b[4Hc");
}

TEST_F(Renderer, AmbiguousWidthCharacterBlanksItsCellsFirst) {
  show_blank();
  // ○ and × may be drawn one column wide: both cells are blanked, then the
  // character drawn, then the cursor placed after the pair.
  put(4, 1, sjis("○×") + "x", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[4H  \x1b[4H○\x1b[4;3H  \x1b[4;3H×\x1b[4;5Hx");
}

TEST_F(Renderer, ColoursWithTheBlackBackgroundAndOnlyWhatChanges) {
  // After the clear (white on black) only the foreground and reverse that
  // change are sent; reverse goes with SGR 27, which keeps the background.
  // (A reversed cell is a field: the cursor is saved in its attributes.)
  const struct {
    int attr;
    const char* there;
    const char* back;
  } cases[] = {
      {ATTR_YELLOW, "\x1b[33m", "\x1b[37m"},
      {ATTR_CYAN_REVERSE,
       "\x1b[36;7m\x1b"
       "7",
       "\x1b[37;27m"},
      {ATTR_WHITE_REVERSE,
       "\x1b[7m\x1b"
       "7",
       "\x1b[27m"},
      {ATTR_GREEN, "\x1b[32m", "\x1b[37m"},
      {ATTR_CYAN, "\x1b[36m", "\x1b[37m"},
  };
  for (const auto& c : cases) {
    SetUp();
    show_blank();
    put(1, 1, "x", c.attr);
    put(1, 2, "y", ATTR_WHITE);
    EXPECT_EQ(render(), std::string(c.there) + "x" + c.back + "y") << c.there;
  }
  // From an unknown state (after a resize, say) everything is sent again.
  SetUp();
  put(1, 1, "x", ATTR_CYAN_REVERSE);
  ASSERT_EQ(render(), CLEAR + "\x1b[36;7m" + SAVE + "x");
  render_invalidate(*state);
  EXPECT_EQ(render(), CLEAR + "\x1b[36;7m" + SAVE + "x");
}

TEST_F(Renderer, WithoutColoursNoColourCodeAndReverseVideoAlone) {
  render_use_colours(*state, false);
  put(1, 1, "ab", ATTR_YELLOW);
  put(1, 3, "  ", ATTR_CYAN_REVERSE);
  put(1, 5, "c", ATTR_WHITE_REVERSE);
  put(1, 6, "d", ATTR_GREEN);
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  // Green text (the pop-up's marks) is bold and underlined instead.
  EXPECT_EQ(render(), clear + "ab\x1b[7m" + SAVE + "  c\x1b[27;1;4md");
  // The highlight leaves one field for another: the one it leaves reached
  // by the cursor saved there and redrawn in the terminal's colours, the one
  // it reaches by the same cursor, in reverse, and a step down and back.
  put(1, 3, "  ", ATTR_WHITE);
  put(2, 1, "xy", ATTR_WHITE_REVERSE);
  EXPECT_EQ(render(),
            "\x1b"
            "8\x1b[27m  \x1b"
            "8\x1b"
            "D\x1b[2D" +
                SAVE + "xy");
  // Back to colours: drawn again in full.
  render_use_colours(*state, true);
  EXPECT_EQ(render(), CLEAR + "\x1b[33mab  \x1b[37;7mc\x1b[32;27md\x1b[2H\x1b[37;7m" + SAVE + "xy");
}

TEST_F(Renderer, ReverseSpaceIsDrawnAndBlankCellsNeedNoColourChange) {
  show_blank();
  put(1, 1, "  ", ATTR_CYAN_REVERSE);
  put(1, 3, "a", ATTR_WHITE);
  put(1, 6, "b", ATTR_YELLOW);
  EXPECT_EQ(render(), "\x1b[36;7m" + SAVE + "  \x1b[37;27ma  \x1b[33mb");
}

TEST_F(Renderer, RowsThatMovedAsABlockAreMovedByTheTerminal) {
  auto label = [](int n) { return "entry" + std::to_string(100 + n).substr(1); };
  auto show_list = [&](int first, int reverse_row) {
    for (int r = 6; r <= 22; ++r) put(r, 1, label(first + r - 6), r == reverse_row ? ATTR_CYAN_REVERSE : ATTR_WHITE);
  };
  show_list(6, 0);
  (void)render();
  // The window moves down the list by one: a region around the block, a
  // line deleted at its top, the region reset (the cursor goes home), the
  // new row drawn.
  show_list(7, 0);
  EXPECT_EQ(render(), "\x1b[6;22r\x1b[6H\x1b[M\x1b[r\x1b[22H" + label(23));
  // And back up by two: lines inserted at the top.
  show_list(5, 0);
  EXPECT_EQ(render(), "\x1b[6;22r\x1b[6H\x1b[2L\x1b[r\x1b[6H" + label(5) + "\x1b[7H" + label(6));

  // Lines enter blank in the current background: reverse goes off first.
  SetUp();
  show_list(6, 22);
  (void)render();
  show_list(7, 21);
  EXPECT_EQ(render(), "\x1b[37;27m\x1b[6;22r\x1b[6H\x1b[M\x1b[r\x1b[22H" + label(23));
}

// Without back-colour erase (GNU screen, kitty's inserted lines) an erased
// cell shows the terminal's own background, white on a light theme: every
// cell the frame needs black is written, after the clear and after a block
// move alike, and no row is erased to its end. Colours off, the terminal's
// own background is what a blank shows, and erasing is trusted again.
TEST_F(Renderer, WithoutBackColourEraseEveryBlankIsWritten) {
  render_use_terminal(*state, false, true);
  put(2, 3, "ab", ATTR_WHITE);
  const std::string first = render();
  std::string expected = CLEAR + std::string(80, ' ') + "\x1b[2H  ab" + std::string(76, ' ');
  for (int row = 3; row <= SCREEN_ROWS; ++row) expected += "\x1b[" + std::to_string(row) + "H" + std::string(80, ' ');
  EXPECT_EQ(first, SYNC_BEGIN + expected + SYNC_END);
  // A row that turns blank from its middle on: spaces, not CSI K.
  put(5, 1, "abcdefghij", ATTR_WHITE);
  (void)render();
  put(5, 3, "        ", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[8D        ");

  auto label = [](int n) { return "entry" + std::to_string(100 + n).substr(1); };
  auto show_list = [&](int first_entry) {
    for (int r = 6; r <= 22; ++r) put(r, 1, label(first_entry + r - 6), ATTR_WHITE);
  };
  show_list(6);
  (void)render();
  // The row that the deleted line brings in is written whole.
  show_list(7);
  EXPECT_EQ(render(), "\x1b[6;22r\x1b[6H\x1b[M\x1b[r\x1b[22H" + label(23) + std::string(73, ' '));

  // The same terminal without colours: the blanks are the terminal's own.
  SetUp();
  render_use_terminal(*state, false, true);
  render_use_colours(*state, false);
  put(2, 3, "abcdef", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[0m\x1b[H\x1b[2J\x1b[2;3Habcdef");
  put(2, 3, "        ", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[6D\x1b[K");
}

// A terminal without scroll regions or line insertion and deletion (a
// VT100) gets the rows that moved drawn anew; a change of what the
// terminal can do repaints in full.
TEST_F(Renderer, WithoutLineInsertionRowsThatMovedAreDrawnAgain) {
  auto label = [](int n) { return "entry" + std::to_string(100 + n).substr(1); };
  auto show_list = [&](int first_entry) {
    for (int r = 6; r <= 22; ++r) put(r, 1, label(first_entry + r - 6), ATTR_WHITE);
  };
  show_list(6);
  (void)render();
  render_use_terminal(*state, true, false);
  std::string expected = CLEAR;
  for (int r = 6; r <= 22; ++r) expected += "\x1b[" + std::to_string(r) + "H" + label(r);
  EXPECT_EQ(render(), expected);
  show_list(7);
  const std::string moved = render();
  for (const char* sequence : {"\x1b[6;22r", "\x1b[M", "\x1b[L", "\x1b[r"}) {
    EXPECT_EQ(moved.find(sequence), std::string::npos) << ::testing::PrintToString(moved);
  }
  render_use_terminal(*state, true, false);  // no change: nothing to repaint
  EXPECT_EQ(render(), "");
}

// Where the rows at the bottom stop showing anything: the host erases the
// key help there in the terminal's own colours when it leaves.
TEST_F(Renderer, BlankRowsAtTheBottomAreFound) {
  EXPECT_EQ(render_blank_rows_from(*state, text_screen(), 24), 24);
  put(25, 1, "x", ATTR_BLANK);  // invisible: still blank
  put(24, 80, " ", ATTR_WHITE);
  EXPECT_EQ(render_blank_rows_from(*state, text_screen(), 24), 24);
  put(24, 1, "error", ATTR_WHITE);
  EXPECT_EQ(render_blank_rows_from(*state, text_screen(), 24), 25);
  put(25, 40, " ", ATTR_CYAN_REVERSE);  // a reversed space shows
  EXPECT_EQ(render_blank_rows_from(*state, text_screen(), 24), SCREEN_ROWS + 1);
}

TEST_F(Renderer, InvisibleAndBlackCellsShowAsSpaces) {
  put(1, 1, "abc" + sjis("漢"), ATTR_WHITE);
  (void)render();
  put_attribute(1, 2, ATTR_BLANK);       // invisible
  put_attribute(1, 3, 0x01);             // visible but black
  put_attribute(1, 5, ATTR_BLANK);       // half of 漢: the whole character goes
  EXPECT_EQ(render(), "\x1b[4D\x1b[K");  // the rest of the row is blank: erased to its end
  // Text written into invisible cells sends nothing.
  put(5, 1, "hidden", ATTR_BLANK);
  EXPECT_EQ(render(), "");
}

TEST_F(Renderer, ControlBytesInTheGridNeverReachTheTerminal) {
  show_blank();
  // A note from a data file holding an escape sequence, a bell, a
  // backspace and a lone 0x9B (the 8-bit CSI of some terminals).
  put(5, 1,
      "a\x1b[2Jb\x07\x08"
      "c\x9b",
      ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[5Ha [2Jb  c?");
}

TEST_F(Renderer, UntranslatableBytesShowAsReplacementMarks) {
  show_blank();
  put(1, 1, "\x80\xa0\xfd", ATTR_WHITE);  // no character in CP932
  put(2, 1,
      "\x85\x40"
      "\xf0\x40"
      "\xfc\xfc",
      ATTR_WHITE);  // unassigned, user-defined
  EXPECT_EQ(render(), "???\x1b[2H〓〓〓");
}

TEST_F(Renderer, OverwrittenHalfOfACharacterIsBlank) {
  put(1, 1, sjis("あ"), ATTR_WHITE);
  (void)render();
  put(1, 2, "x", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[H x");
}

TEST_F(Renderer, InvalidatedStateRepaintsInFull) {
  put(1, 1, "a", ATTR_WHITE);
  (void)render();
  render_invalidate(*state);
  EXPECT_EQ(render(), CLEAR + "a");
}

// A frame's glyphs are converted in one batch: what does not convert shows
// as it does alone ("?" for a byte, "〓" for a pair) however the others
// around it fare, and the glyphs converted stay known to the next frames.
TEST_F(Renderer, GlyphsThatDoNotConvertShowAsAloneAmongOthers) {
  // Unassigned pairs, bytes that start nothing, a byte that is half of a
  // character, between characters that convert.
  put(1, 1, "A" + sjis("漢") + "\x85\x40" + sjis("字") + "\xa0\xfd" + sjis("ｶ") + "\x86\x50" + "\x82", ATTR_WHITE);
  put(2, 1, "\x85\x41" + sjis("家計") + "\x80", ATTR_WHITE);
  const std::string frame = CLEAR + "A漢〓字??ｶ〓?\x1b[2H〓家計?";
  EXPECT_EQ(render(), frame);
  for (int repaint = 0; repaint < 2; ++repaint) {
    render_invalidate(*state);
    EXPECT_EQ(render(), frame);
  }
}

// The Shift-JIS pair of the n-th of 1410 kanji of JIS level 1 (lead bytes
// 0x89..0x97, trail bytes 0x9F..0xFC), all drawn two columns wide.
std::string kanji(int n) { return std::string{static_cast<char>(0x89 + n / 94), static_cast<char>(0x9F + n % 94)}; }

// A full screen of kanji, `first` on: what it shows, and the bytes the
// renderer must send for it from a blank terminal, each glyph converted alone.
std::string put_kanji_screen(int first) {
  std::string bytes;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string text;
    if (row > 1) bytes += "\x1b[" + std::to_string(row) + "H";
    for (int i = 0; i < SCREEN_COLUMNS / 2; ++i) {
      const std::string pair = kanji((first + (row - 1) * SCREEN_COLUMNS / 2 + i) % 1410);
      std::string utf8;
      EXPECT_TRUE(cp932_to_utf8(pair, utf8));
      text += pair;
      bytes += utf8;
    }
    put(row, 1, text, ATTR_WHITE);
  }
  return SYNC_BEGIN + CLEAR + bytes + SYNC_END;
}

TEST_F(Renderer, FramesOfMoreDoubleByteCharactersThanTheCacheKeeps) {
  // A thousand different characters a frame: more than the cache takes in
  // one frame, so some are converted alone; the next frame brings others
  // (the cache is emptied first), the third the first ones back.
  for (int first : {0, 1000, 0, 400}) {
    const std::string wanted = put_kanji_screen(first);
    render_invalidate(*state);
    EXPECT_EQ(render(), wanted) << "from kanji " << first;
  }
}

// --- a model terminal -------------------------------------------------------------

// Interprets exactly what the renderer may send, as a VT terminal with
// auto-wrap off does: cursor position, forward, back, up and down, one row
// down or up (IND, RI: scrolling the region on its margin), SGR (0, 7, 27, 30-37,
// 39, 40-47, 49), erase all and to the end of a row, the scroll region (DECSTBM) with line
// insertion and deletion and scrolling up and down inside it, the saved
// cursor (DECSC saves the position and every attribute, DECRC brings them
// back), and the synchronized update. Anything else fails the test, and so
// does any colour code when the renderer runs without colours, and a
// restore of a cursor the renderer did not save since the terminal was last
// disturbed. With back-colour erase, erased and inserted cells take the
// current background; without (GNU screen, kitty's inserted lines) they
// take the terminal's own, which shows as 'e' where the grid wants black.
class ModelTerminal {
 public:
  ModelTerminal(bool ambiguous_wide, bool colours, bool back_colour_erase = true)
      : ambiguous_wide_(ambiguous_wide), colours_(colours), back_colour_erase_(back_colour_erase) {
    for (auto& row : cells_) {
      for (auto& cell : row) cell = Cell{"#", false, 7, 0, false, false, false};  // garbage until cleared
    }
  }

  // What a resize or another program run while the viewer was stopped may
  // leave: the cursor elsewhere, other attributes, a cursor saved by
  // someone else.
  void disturb() {
    row_ = SCREEN_ROWS;
    column_ = 3;
    fg_ = 1;
    bg_ = 4;
    reverse_ = true;
    bold_ = true;
    underline_ = true;
    saved_ = Saved{};
    saved_.foreign = true;
  }

  // The renderer was told to use colours or not (it then repaints).
  void use_colours(bool colours) { colours_ = colours; }

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        i = sequence(bytes, i);
      } else if (byte < 0x20 || byte == 0x7f) {
        ADD_FAILURE() << "control byte " << int(byte) << " sent to the terminal";
        ++i;
      } else {
        i = character(bytes, i);
      }
    }
  }

  // The row as cells: text of the cell ("" for the right half of a wide
  // character) and a look letter (' ' for what shows as a blank).
  void row(int r, std::vector<std::string>& text, std::string& look) const {
    text.clear();
    look.clear();
    for (const Cell& cell : cells_[r - 1]) {
      text.push_back(cell.right_half ? "" : cell.text);
      look += look_of(cell);
    }
  }

 private:
  struct Cell {
    std::string text;
    bool right_half;
    int fg;  // -1: the terminal's own
    int bg;
    bool reverse;
    bool bold;
    bool underline;
  };

  // Without colours, 'm' is text bold and underlined (a mark); bold or
  // underline alone, or with colours, is no look the renderer draws.
  char look_of(const Cell& cell) const {
    // A blank in the terminal's own background where colours want black.
    if (cell.text == " " && !cell.reverse && !cell.underline) return colours_ && cell.bg != 0 ? 'e' : ' ';
    if (cell.bold || cell.underline) return !colours_ && cell.bold && cell.underline && !cell.reverse ? 'm' : '?';
    if (!colours_) return cell.reverse ? 'v' : 'W';
    if (cell.reverse) return cell.fg == 6 ? 'C' : cell.fg == 7 ? 'R' : '?';
    switch (cell.fg) {
      case 7:
        return 'W';
      case 3:
        return 'Y';
      case 2:
        return 'g';
      case 6:
        return 'c';
      default:
        return '?';
    }
  }

  Cell blank() const {
    return back_colour_erase_ ? Cell{" ", false, fg_, bg_, false, false, false}
                              : Cell{" ", false, -1, -1, false, false, false};
  }

  // What erasing and scrolling fill in: blanks in the current background,
  // which must be black (or the terminal's own without colours), with
  // reverse off, or the blanks would not look blank. Without back-colour
  // erase the current colours do not matter.
  void check_fill() const {
    if (!back_colour_erase_) return;
    if (colours_) {
      EXPECT_EQ(bg_, 0) << "cleared without the black background";
    } else {
      EXPECT_EQ(bg_, -1) << "a background colour without colours";
    }
    EXPECT_FALSE(reverse_) << "cleared in reverse video";
    EXPECT_FALSE(underline_) << "cleared underlined";
  }

  void scroll_up(int top, int bottom, int n) {
    check_fill();
    for (int k = 0; k < n; ++k) {
      for (int r = top; r < bottom; ++r)
        std::copy(std::begin(cells_[r]), std::end(cells_[r]), std::begin(cells_[r - 1]));
      for (Cell& cell : cells_[bottom - 1]) cell = blank();
    }
  }

  void scroll_down(int top, int bottom, int n) {
    check_fill();
    for (int k = 0; k < n; ++k) {
      for (int r = bottom; r > top; --r)
        std::copy(std::begin(cells_[r - 2]), std::end(cells_[r - 2]), std::begin(cells_[r - 1]));
      for (Cell& cell : cells_[top - 1]) cell = blank();
    }
  }

  void sgr(const std::vector<int>& params) {
    for (int v : params) {
      const bool mark_code = v == 1 || v == 4 || v == 22 || v == 24;
      if (!colours_ && v != 0 && v != 7 && v != 27 && !mark_code) {
        ADD_FAILURE() << "colour code SGR " << v << " without colours";
      }
      if (colours_ && mark_code) ADD_FAILURE() << "SGR " << v << " with colours: marks are green then";
      if (v == 0) {
        fg_ = -1;
        bg_ = -1;
        reverse_ = false;
        bold_ = false;
        underline_ = false;
      } else if (v == 1 || v == 22) {
        bold_ = v == 1;
      } else if (v == 4 || v == 24) {
        underline_ = v == 4;
      } else if (v >= 30 && v <= 37) {
        fg_ = v - 30;
      } else if (v == 39) {
        fg_ = -1;
      } else if (v >= 40 && v <= 47) {
        bg_ = v - 40;
      } else if (v == 49) {
        bg_ = -1;
      } else if (v == 7) {
        reverse_ = true;
      } else if (v == 27) {
        reverse_ = false;
      } else {
        ADD_FAILURE() << "SGR " << v;
      }
    }
  }

  std::size_t sequence(const std::string& bytes, std::size_t i) {
    std::size_t j = i + 1;
    if (j < bytes.size() && (bytes[j] == '7' || bytes[j] == '8' || bytes[j] == 'D' || bytes[j] == 'M')) {
      if (bytes[j] == '7') save_cursor();
      else if (bytes[j] == '8') restore_cursor();
      else index(bytes[j] == 'D');
      return j + 1;
    }
    if (j >= bytes.size() || bytes[j] != '[') {
      ADD_FAILURE() << "escape sequence other than CSI, DECSC, DECRC, IND and RI";
      return j;
    }
    ++j;
    std::string params;
    while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) params += bytes[j++];
    if (j >= bytes.size()) {
      ADD_FAILURE() << "sequence cut off";
      return j;
    }
    char final = bytes[j];
    std::vector<int> p;
    std::string number;
    for (char ch : params + ";") {
      if (ch == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (ch >= '0' && ch <= '9') {
        number += ch;
      }
    }
    auto arg = [&](std::size_t k, int fallback) { return k < p.size() && p[k] > 0 ? p[k] : fallback; };
    if (params == "?2026" && (final == 'h' || final == 'l')) return j + 1;
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) {
      ADD_FAILURE() << "unexpected sequence ESC[" << params << final;
      return j + 1;
    }
    switch (final) {
      case 'H':
        row_ = std::min(arg(0, 1), SCREEN_ROWS);
        column_ = std::min(arg(1, 1), SCREEN_COLUMNS);
        break;
      case 'C':
        column_ = std::min(column_ + arg(0, 1), SCREEN_COLUMNS);
        break;
      case 'D':
        column_ = std::max(column_ - arg(0, 1), 1);
        break;
      case 'A':
        // Up and down stop at the region's edge when they start inside it.
        row_ = std::max(row_ - arg(0, 1), row_ >= top_ ? top_ : 1);
        break;
      case 'B':
        row_ = std::min(row_ + arg(0, 1), row_ <= bottom_ ? bottom_ : SCREEN_ROWS);
        break;
      case 'K':
        // EL: from the cursor to the end of its row.
        if (!params.empty() && params != "0") ADD_FAILURE() << "erase in line other than to its end";
        check_fill();
        for (int c = column_; c <= SCREEN_COLUMNS; ++c) put(c, blank());
        break;
      case 'X': {
        // ECH: cells from the cursor on, the cursor where it is.
        check_fill();
        const int last = std::min(column_ + arg(0, 1) - 1, SCREEN_COLUMNS);
        for (int c = column_; c <= last; ++c) put(c, blank());
        break;
      }
      case 'J':
        if (params != "2") ADD_FAILURE() << "erase other than all";
        check_fill();
        for (auto& row : cells_) {
          for (auto& cell : row) cell = blank();
        }
        break;
      case 'm':
        sgr(p);
        break;
      case 'r': {
        // DECSTBM: a region of at least two rows, else ignored; the
        // cursor goes home either way on a valid one.
        const int top = arg(0, 1);
        const int bottom = std::min(arg(1, SCREEN_ROWS), SCREEN_ROWS);
        if (top < bottom) {
          top_ = top;
          bottom_ = bottom;
          row_ = 1;
          column_ = 1;
        }
        break;
      }
      case 'L':
      case 'M':
        // IL and DL act only with the cursor inside the region, from its
        // row down, and leave the cursor in column 1.
        if (row_ >= top_ && row_ <= bottom_) {
          const int n = std::min(arg(0, 1), bottom_ - row_ + 1);
          if (final == 'L') scroll_down(row_, bottom_, n);
          else scroll_up(row_, bottom_, n);
          column_ = 1;
        }
        break;
      case 'S':
        scroll_up(top_, bottom_, std::min(arg(0, 1), bottom_ - top_ + 1));
        break;
      case 'T':
        scroll_down(top_, bottom_, std::min(arg(0, 1), bottom_ - top_ + 1));
        break;
      default:
        ADD_FAILURE() << "unexpected sequence ESC[" << params << final;
        break;
    }
    return j + 1;
  }

  std::size_t character(const std::string& bytes, std::size_t i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string text = bytes.substr(i, length);
    wchar_t wide = 0;
    std::mbstate_t mb{};
    std::size_t used = std::mbrtowc(&wide, text.data(), text.size(), &mb);
    EXPECT_EQ(used, length) << "not UTF-8";
    int width = wcwidth(wide);
    EXPECT_GE(width, 1) << "zero-width or non-printing character U+" << std::hex << int(wide);
    // East Asian terminals draw the ambiguous characters wide.
    if (width == 1 && ambiguous_wide_ && wide >= 0xA0 && !(wide >= 0xFF61 && wide <= 0xFF9F)) width = 2;
    EXPECT_FALSE(width == 2 && column_ == 80) << "wide character in the last column";
    if (colours_) {
      EXPECT_EQ(bg_, 0) << "drawn without the black background";
    }
    put(column_, Cell{text, false, fg_, bg_, reverse_, bold_, underline_});
    if (width == 2 && column_ < 80) put(column_ + 1, Cell{"", true, fg_, bg_, reverse_, bold_, underline_});
    column_ += width;
    if (column_ > 80) column_ = 80;
    return i + length;
  }

  // Overwriting half of a wide character blanks its other half, as
  // terminals do.
  void put(int column, const Cell& cell) {
    auto& row = cells_[row_ - 1];
    Cell& old = row[column - 1];
    if (old.right_half && column > 1) row[column - 2] = Cell{" ", false, old.fg, old.bg, false, false, false};
    if (!old.right_half && column < 80 && row[column].right_half)
      row[column] = Cell{" ", false, old.fg, old.bg, false, false, false};
    old = cell;
  }

  // One row down (IND) or up (RI): on the region's margin the region
  // scrolls instead.
  void index(bool down) {
    if (down && row_ == bottom_) scroll_up(top_, bottom_, 1);
    else if (!down && row_ == top_) scroll_down(top_, bottom_, 1);
    else if (down && row_ < SCREEN_ROWS) ++row_;
    else if (!down && row_ > 1) --row_;
  }

  // ESC 7 and ESC 8: the position and the attributes.
  void save_cursor() { saved_ = Saved{true, false, row_, column_, fg_, bg_, reverse_, bold_, underline_}; }

  void restore_cursor() {
    if (!saved_.valid) {
      ADD_FAILURE() << (saved_.foreign ? "restored a cursor saved before the terminal was disturbed"
                                       : "restored a cursor never saved");
      return;
    }
    row_ = saved_.row;
    column_ = saved_.column;
    fg_ = saved_.fg;
    bg_ = saved_.bg;
    reverse_ = saved_.reverse;
    bold_ = saved_.bold;
    underline_ = saved_.underline;
  }

  struct Saved {
    bool valid = false;
    bool foreign = false;  // saved, but not by the renderer
    int row = 1;
    int column = 1;
    int fg = -1;
    int bg = -1;
    bool reverse = false;
    bool bold = false;
    bool underline = false;
  };

  bool ambiguous_wide_;
  bool colours_;
  bool back_colour_erase_;
  Saved saved_;
  Cell cells_[SCREEN_ROWS][SCREEN_COLUMNS];
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = SCREEN_ROWS;
  int fg_ = -1;
  int bg_ = -1;
  bool reverse_ = false;
  bool bold_ = false;
  bool underline_ = false;
};

// What the user must see, from the test host's view of the grid: the text
// of each cell and its look (without colours: 'W' for text, 'v' for
// reverse video, 'm' for green text, which is marked instead).
void expected_row(int r, bool colours, std::vector<std::string>& text, std::string& look) {
  CellGlyph glyphs[SCREEN_COLUMNS];
  view_screen_row(text_screen(), r, glyphs);
  const std::string utf8 = test_screen_row(r);
  const std::string attrs = test_screen_attrs(r);
  text.clear();
  look.clear();
  std::size_t at = 0;
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    if (glyphs[c].kind == GLYPH_DOUBLE_RIGHT) {
      text.push_back("");
      look += look.back();
      continue;
    }
    auto lead = static_cast<unsigned char>(utf8[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    text.push_back(utf8.substr(at, length));
    at += length;
    char letter = attrs[static_cast<std::size_t>(c)];
    const bool reverse = letter == 'C' || letter == 'R';
    if (!colours && letter != ' ') letter = reverse ? 'v' : letter == 'g' ? 'm' : 'W';
    look += (text.back() == " " && !reverse) ? ' ' : letter;
  }
}

void expect_terminal_shows_grid(const ModelTerminal& terminal, bool ambiguous_wide, bool colours, int step) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    std::vector<std::string> want_text, got_text;
    std::string want_look, got_look;
    expected_row(r, colours, want_text, want_look);
    terminal.row(r, got_text, got_look);
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      // Drawn one column wide, an ambiguous character leaves its second
      // cell as the blank the renderer wrote there first.
      if (!ambiguous_wide && want_text[c].empty() && got_text[c] == " " &&
          (got_look[c] == ' ' || got_look[c] == want_look[c])) {
        got_text[c] = "";
        got_look[c] = want_look[c];
      }
    }
    ASSERT_EQ(got_text, want_text) << "row " << r << " after step " << step;
    ASSERT_EQ(got_look, want_look) << "row " << r << " after step " << step << ": " << test_screen_row(r);
  }
}

// A full cursor position (CUP) anywhere in the bytes.
bool holds_position(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end < bytes.size() && bytes[end] == 'H') return true;
  }
  return false;
}

// A summary's body: category bars, rows of figures, an empty row; the
// highlight, a field of 12 cells, walks down across all of them, back up,
// right and left. Each move goes back to the cursor the frame before saved
// (it stands where the highlight was), or along the row steps from where
// the frame before left the cursor, instead of placing the cursor anew,
// and the terminal shows the grid after each, also after a disturbance.
TEST(RenderModel, HighlightMoveGoesBackToTheSavedCursor) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (bool colours : {true, false}) {
    test_host_reset();
    auto state = std::make_unique<RenderState>();
    render_use_colours(*state, colours);
    ModelTerminal terminal(false, colours);
    auto row_attr = [](int row) { return row == 8 || row == 16 ? ATTR_CYAN_REVERSE : ATTR_WHITE; };
    for (int row = 7; row <= 17; ++row) {
      if (row == 7 || row == 15) continue;
      std::string line = "0" + std::to_string(row) + "00 " + sjis("食費");
      for (int month = 0; month < 5; ++month) line += "     " + std::to_string(row * 1000 + month) + ",000";
      put_text(row, 1, line.c_str(), row_attr(row));
    }
    int row = 7;
    int column = 17;
    auto highlight = [&](int attr) {
      for (int c = column; c < column + 12; ++c) put_attribute(row, c, attr == 0 ? row_attr(row) : attr);
    };
    auto show = [&](const std::string& step) {
      SCOPED_TRACE(step);
      std::string out;
      render_frame(*state, text_screen(), out);
      terminal.feed(out);
      expect_terminal_shows_grid(terminal, false, colours, 0);
      return out;
    };
    auto move = [&](int rows, int columns, const std::string& step) {
      highlight(0);
      row += rows;
      column += columns;
      highlight(ATTR_WHITE_REVERSE);
      const std::string out = show(step);
      if (rows != 0) {
        EXPECT_EQ(out.substr(0, 2),
                  "\x1b"
                  "8")
            << step << (colours ? "" : " without colours");
      } else {
        // Along the row, the cursor the frame before left after the
        // highlight is as good a start: a restore or a step from there.
        EXPECT_TRUE(out.substr(0, 2) ==
                        "\x1b"
                        "8" ||
                    out.substr(0, 2) == "\x1b[")
            << step << ": " << ::testing::PrintToString(out);
      }
      EXPECT_FALSE(holds_position(out)) << step << ": " << ::testing::PrintToString(out);
    };
    highlight(ATTR_WHITE_REVERSE);
    show("first frame");
    for (int n = 0; n < 10; ++n) move(1, 0, "down to row " + std::to_string(row + 1));
    for (int n = 0; n < 10; ++n) move(-1, 0, "up to row " + std::to_string(row - 1));
    render_invalidate(*state);
    terminal.disturb();
    show("repaint");
    for (int n = 0; n < 3; ++n) move(0, 12, "right");
    for (int n = 0; n < 3; ++n) move(0, -12, "left");
    if (::testing::Test::HasFailure()) return;
  }
}

struct Random {
  uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

// A block of grid rows moved up or down by a few rows, as a view's window
// scrolls, the rows it leaves written anew or left as they were.
void move_grid_rows(Random& random, const std::vector<std::string>& pieces, const int* attrs) {
  const int top = 1 + random.below(SCREEN_ROWS - 1);
  const int bottom = top + 1 + random.below(SCREEN_ROWS - top);
  const int span = bottom - top + 1;
  const int shift = (1 + random.below(std::min(span - 1, 4))) * (random.below(2) == 0 ? 1 : -1);
  TextScreen& grid = text_screen();
  if (shift > 0) {
    for (int r = top; r + shift <= bottom; ++r) grid_copy_row(grid, r, grid, r + shift);
  } else {
    for (int r = bottom; r + shift >= top; --r) grid_copy_row(grid, r, grid, r + shift);
  }
  const int fresh_first = shift > 0 ? bottom - shift + 1 : top;
  for (int r = fresh_first; r < fresh_first + (shift > 0 ? shift : -shift); ++r) {
    if (random.below(3) == 0) continue;
    std::string text;
    for (int n = random.below(30); n >= 0; --n)
      text += pieces[static_cast<std::size_t>(random.below(static_cast<int>(pieces.size())))];
    clear_rows(r, r);
    put_text(r, 1 + random.below(10), text.c_str(), attrs[random.below(9)]);
  }
}

// A highlight as a view draws one: a field of 12 cells in white reverse
// over text that keeps its place, on rows of their own colours (bars in
// cyan reverse among them). It moves a row up or down, a field left or
// right, or jumps, and the cells it leaves get their row's colour back.
class Highlight {
 public:
  static constexpr int WIDTH = 12;

  void move(Random& random) {
    const int how = random.below(8);
    restore_row_colour();
    if (how < 3) row_ = std::max(1, row_ - 1);
    else if (how < 6) row_ = std::min(SCREEN_ROWS, row_ + 1);
    else if (how == 6) column_ = column_ > WIDTH ? column_ - WIDTH : column_ + WIDTH;
    else {
      row_ = 1 + random.below(SCREEN_ROWS);
      column_ = 1 + random.below(SCREEN_COLUMNS - WIDTH + 1);
    }
    for (int c = column_; c < column_ + WIDTH; ++c) put_attribute(row_, c, ATTR_WHITE_REVERSE);
  }

  static int row_colour(int row) {
    static const int colours[] = {ATTR_WHITE, ATTR_CYAN_REVERSE, ATTR_WHITE, ATTR_YELLOW, ATTR_WHITE, ATTR_GREEN};
    return colours[row % 6];
  }

 private:
  void restore_row_colour() {
    for (int c = column_; c < column_ + WIDTH; ++c) put_attribute(row_, c, row_colour(row_));
  }

  int row_ = 12;
  int column_ = 17;
};

bool holds(const std::string& bytes, const char* sequence) { return bytes.find(sequence) != std::string::npos; }

TEST(RenderModel, TerminalAlwaysShowsTheGrid) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::vector<std::string> pieces = {
      "a",        "Z",        "7",       " ",       "  ",      "-",        sjis("ｱ"),  sjis("ﾞ"),
      sjis("漢"), sjis("あ"), sjis("○"), sjis("×"), sjis("─"), sjis("Ω"),  sjis("Я"),  sjis("１"),
      "\x1b",     "\x07",     "\x7f",    "\x80",    "\xfd",    "\xf0\x40", "\x85\x40",
  };
  const int attrs[] = {ATTR_WHITE, ATTR_WHITE, ATTR_YELLOW, ATTR_CYAN_REVERSE, ATTR_WHITE_REVERSE, ATTR_BLANK,
                       ATTR_GREEN, ATTR_CYAN,  0x01};
  // As the terminfo entries of xterm, GNU screen and the VT100 describe
  // their terminals.
  const struct {
    const char* name;
    bool back_colour_erase;
    bool block_moves;
  } kinds[] = {{"back-colour erase", true, true},
               {"erasing in the terminal's own background", false, true},
               {"no line insertion and deletion", true, false}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    int moves_sent = 0;
    int restores_sent = 0;
    int restores_after_disturbance = 0;
    int steps_sent = 0;  // IND or RI
    for (bool start_with_colours : {true, false}) {
      for (bool ambiguous_wide : {false, true}) {
        test_host_reset();
        bool colours = start_with_colours;
        auto state = std::make_unique<RenderState>();
        render_use_colours(*state, colours);
        render_use_terminal(*state, kind.back_colour_erase, kind.block_moves);
        ModelTerminal terminal(ambiguous_wide, colours, kind.back_colour_erase);
        Random random{(ambiguous_wide ? 7u : 11u) + (colours ? 0u : 100u)};
        Highlight highlight;
        bool disturbed = false;
        for (int step = 0; step < 1000; ++step) {
          if (random.below(5) < 2) {
            // A key that only moves the highlight.
            highlight.move(random);
          } else {
            const int edits = 1 + random.below(4);
            for (int e = 0; e < edits; ++e) {
              const int what = random.below(26);
              const int row = 1 + random.below(SCREEN_ROWS);
              const int column = 1 + random.below(SCREEN_COLUMNS);
              if (what == 0) {
                clear_rows(row, row + random.below(3));
              } else if (what < 4) {
                put_attribute(row, column, attrs[random.below(9)]);
              } else if (what < 8) {
                move_grid_rows(random, pieces, attrs);
              } else if (what < 10) {
                highlight.move(random);
              } else {
                std::string text;
                for (int n = random.below(12); n >= 0; --n) text += pieces[static_cast<std::size_t>(random.below(23))];
                put_text(
                    row, column, text.c_str(),
                    Highlight::row_colour(row) == ATTR_WHITE ? attrs[random.below(9)] : Highlight::row_colour(row));
              }
            }
          }
          if (random.below(50) == 0) {
            // A resize or a resume: the terminal may show and hold anything.
            render_invalidate(*state);
            terminal.disturb();
            disturbed = true;
          } else if (random.below(150) == 0) {
            colours = !colours;
            render_use_colours(*state, colours);
            terminal.use_colours(colours);
          }
          std::string out;
          render_frame(*state, text_screen(), out);
          if (holds(out, "\x1b[r")) ++moves_sent;
          if (holds(out,
                    "\x1b"
                    "8")) {
            ++restores_sent;
            restores_after_disturbance += disturbed;
            disturbed = false;
          }
          if (holds(out,
                    "\x1b"
                    "D") ||
              holds(out,
                    "\x1b"
                    "M"))
            ++steps_sent;
          terminal.feed(out);
          expect_terminal_shows_grid(terminal, ambiguous_wide, colours, step);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
    // The run is only worth as much as the block moves, restores of the saved
    // cursor (also the first after each disturbance) and one-row steps it made
    // the renderer send; a terminal that cannot move rows gets none.
    if (kind.block_moves) {
      EXPECT_GT(moves_sent, 100);
    } else {
      EXPECT_EQ(moves_sent, 0);
    }
    EXPECT_GT(restores_sent, 1000);
    EXPECT_GT(restores_after_disturbance, 50);
    EXPECT_GT(steps_sent, 500);
  }
}

// The pop-up opened with its marks and without, each drawn by the renderer
// on the model terminal: with colours the marked months are green, without
// colours bold and underlined, and the two screens differ at exactly the
// marked figures (their digits and commas, not the blanks around them).
TEST(RenderModel, PopupMarksShowWithAndWithoutColours) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  MonthLabels labels{};
  CategoryInfo info{};
  CategoryNames names{};
  SummaryMatrix matrix{};
  SelectedTotals totals{};
  OutlierThresholds thresholds{};
  info[0].count = 6;
  for (int k = 1; k <= 6; ++k) {
    info[k].sign = k >= 2 ? 1 : 0;
    std::snprintf(names[k][0].data(), NAME_BYTES, "cat%d", k);
  }
  for (int slot = 1; slot <= 12; ++slot) labels[slot] = 202600 + slot;
  // Category 5: months 2 and 4 far above its spending; category 6: month 3.
  // Category 3 spends as much but is below 5, so never marked.
  const int64_t spent[7][5] = {{},
                               {},
                               {},
                               {0, -1000, -90000, -1000, -90000},
                               {},
                               {0, -1000, -90000, -1000, -123456},
                               {0, -500, -400, -77000, -300}};
  for (int k = 3; k <= 6; ++k) {
    for (int slot = 1; slot <= 4; ++slot) matrix[k][0][slot] = static_cast<int32_t>(spent[k][slot]);
    thresholds[k] = -20000;
  }
  struct Run {
    std::vector<std::string> text;
    std::vector<std::string> looks;
  };
  auto run = [&](bool colours, bool marks) {
    test_host_reset();
    auto state = std::make_unique<RenderState>();
    render_use_colours(*state, colours);
    ModelTerminal terminal(false, colours);
    Run result;
    test_on_key_wait([&] {
      std::string out;
      render_frame(*state, text_screen(), out);
      terminal.feed(out);
      expect_terminal_shows_grid(terminal, false, colours, 0);
      for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::vector<std::string> cells;
        std::string look;
        terminal.row(r, cells, look);
        std::string text;
        for (const std::string& cell : cells) text += cell;
        result.text.push_back(text);
        result.looks.push_back(look);
      }
    });
    test_push_keys("DEL");
    thresholds[0] = marks ? 1 : 0;
    show_category_popup(1, labels, info, matrix, totals, names, thresholds);
    test_on_key_wait({});
    return result;
  };
  for (bool colours : {true, false}) {
    SCOPED_TRACE(colours ? "with colours" : "without colours");
    const Run plain = run(colours, false);
    const Run marked = run(colours, true);
    ASSERT_EQ(plain.looks.size(), static_cast<std::size_t>(SCREEN_ROWS));
    ASSERT_EQ(marked.looks.size(), static_cast<std::size_t>(SCREEN_ROWS));
    EXPECT_EQ(plain.text, marked.text);
    // The marked months: category k on row 4 + k, month slot t in the cell
    // of columns 17 + 12 (t - 1) .. +10, its figure right-aligned there.
    const char* const figures[7][5] = {
        {}, {}, {}, {}, {}, {"", "", "90,000", "", "123,456"}, {"", "", "", "77,000", ""}};
    const char mark = colours ? 'g' : 'm';
    const char other = colours ? 'c' : 'W';
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
      std::string want = plain.looks[static_cast<std::size_t>(r - 1)];
      const int k = r - 4;
      if (k >= 5 && k <= 6) {
        for (int t = 1; t <= 4; ++t) {
          const std::string figure = figures[k][t];
          const int end = 17 + 12 * (t - 1) + 10;  // last column of the figure
          for (std::size_t i = 0; i < figure.size(); ++i) {
            const auto c = static_cast<std::size_t>(end - 1 - static_cast<int>(figure.size() - 1 - i));
            ASSERT_EQ(want[c], other) << "row " << r << " column " << c + 1;
            want[c] = mark;
          }
        }
      }
      EXPECT_EQ(marked.looks[static_cast<std::size_t>(r - 1)], want) << "row " << r << ": " << marked.text[r - 1];
    }
  }
}

}  // namespace
