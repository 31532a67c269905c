// The renderer's bytes: exact output for the cases that matter (a changed
// cell, double-byte and ambiguous-width characters, colours, invisible
// cells, control bytes and untranslatable bytes in the grid, the small
// window notice), and a model terminal that replays the output of a long run
// of random edits and must always show exactly the grid, whether it draws
// ambiguous-width characters one or two columns wide.
#include "host/render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "host/encoding.h"
#include "host/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

const std::string SYNC_BEGIN = "\x1b[?2026h";
const std::string SYNC_END = "\x1b[?2026l";
const std::string CLEAR = "\x1b[0;37;40m\x1b[H\x1b[2J";


class RenderTest : public ::testing::Test {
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

TEST_F(RenderTest, FirstFrameClearsAndUnchangedGridSendsNothing) {
  show_blank();
  EXPECT_EQ(render(), "");
  put(1, 1, " ", ATTR_WHITE);  // a white space looks like a blank
  EXPECT_EQ(render(), "");
}

TEST_F(RenderTest, LargeFrameIsOneSynchronizedUpdate) {
  for (int row = 1; row <= 5; ++row) put(row, 1, std::string(80, 'x'), ATTR_WHITE);
  const std::string out = render();
  ASSERT_GT(out.size(), RENDER_SYNCHRONIZED_MIN_BYTES);
  EXPECT_EQ(out.substr(0, SYNC_BEGIN.size() + CLEAR.size()), SYNC_BEGIN + CLEAR);
  EXPECT_EQ(out.substr(out.size() - SYNC_END.size()), SYNC_END);
  EXPECT_EQ(out.find(SYNC_BEGIN, 1), std::string::npos);
  put(1, 1, "y", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[Hy");
}

TEST_F(RenderTest, OnlyTheChangedCellIsSent) {
  put(3, 10, "A", ATTR_WHITE);
  ASSERT_EQ(render(), CLEAR + "\x1b[3;10HA");
  put(3, 10, "B", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[3;10HB");
  put(3, 10, "B", ATTR_YELLOW);
  EXPECT_EQ(render(), "\x1b[3;10H\x1b[0;33;40mB");
  put(3, 10, " ", ATTR_BLANK);
  EXPECT_EQ(render(), "\x1b[3;10H ");
}

TEST_F(RenderTest, CursorMovesBetweenChanges) {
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

TEST_F(RenderTest, DoubleByteCharacterIsFollowedByAnExplicitPosition) {
  show_blank();
  put(2, 5, sjis("漢字") + "b", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[2;5H漢\x1b[2;7H字\x1b[2;9Hb");
}

TEST_F(RenderTest, AmbiguousWidthCharacterBlanksItsCellsFirst) {
  show_blank();
  // ○ and × may be drawn one column wide: both cells are blanked, then the
  // character drawn, then the cursor placed after the pair.
  put(4, 1, sjis("○×") + "x", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[4H  \x1b[4H○\x1b[4;3H  \x1b[4;3H×\x1b[4;5Hx");
}

TEST_F(RenderTest, ColoursWithTheBlackBackground) {
  const struct {
    int attr;
    const char* sgr;
  } cases[] = {
      {ATTR_YELLOW, "\x1b[0;33;40m"},        {ATTR_CYAN_REVERSE, "\x1b[0;36;40;7m"},
      {ATTR_WHITE_REVERSE, "\x1b[0;37;40;7m"}, {ATTR_GREEN, "\x1b[0;32;40m"},
      {ATTR_CYAN, "\x1b[0;36;40m"},
  };
  for (const auto& c : cases) {
    SetUp();
    show_blank();
    put(1, 1, "x", c.attr);
    put(1, 2, "y", ATTR_WHITE);
    EXPECT_EQ(render(), std::string(c.sgr) + "x\x1b[0;37;40my") << c.sgr;
  }
}

TEST_F(RenderTest, ReverseSpaceIsDrawnAndBlankCellsNeedNoColourChange) {
  show_blank();
  put(1, 1, "  ", ATTR_CYAN_REVERSE);
  put(1, 3, "a", ATTR_WHITE);
  put(1, 6, "b", ATTR_YELLOW);
  EXPECT_EQ(render(), "\x1b[0;36;40;7m  \x1b[0;37;40ma  \x1b[0;33;40mb");
}

TEST_F(RenderTest, InvisibleAndBlackCellsShowAsSpaces) {
  put(1, 1, "abc" + sjis("漢"), ATTR_WHITE);
  (void)render();
  put_attribute(1, 2, ATTR_BLANK);  // invisible
  put_attribute(1, 3, 0x01);        // visible but black
  put_attribute(1, 5, ATTR_BLANK);  // half of 漢: the whole character goes
  EXPECT_EQ(render(), "\x1b[1;2H    ");
  // Text written into invisible cells sends nothing.
  put(5, 1, "hidden", ATTR_BLANK);
  EXPECT_EQ(render(), "");
}

TEST_F(RenderTest, ControlBytesInTheGridNeverReachTheTerminal) {
  show_blank();
  // A note from a data file holding an escape sequence, a bell, a
  // backspace and a lone 0x9B (the 8-bit CSI of some terminals).
  put(5, 1, "a\x1b[2Jb\x07\x08" "c\x9b", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[5Ha [2Jb  c?");
}

TEST_F(RenderTest, UntranslatableBytesShowAsReplacementMarks) {
  show_blank();
  put(1, 1, "\x80\xa0\xfd", ATTR_WHITE);         // no character in CP932
  put(2, 1, "\x85\x40" "\xf0\x40" "\xfc\xfc", ATTR_WHITE);  // unassigned, user-defined
  EXPECT_EQ(render(), "???\x1b[2H〓\x1b[2;3H〓\x1b[2;5H〓");
}

TEST_F(RenderTest, OverwrittenHalfOfACharacterIsBlank) {
  put(1, 1, sjis("あ"), ATTR_WHITE);
  (void)render();
  put(1, 2, "x", ATTR_WHITE);
  EXPECT_EQ(render(), "\x1b[H x");
}

TEST_F(RenderTest, InvalidatedStateRepaintsInFull) {
  put(1, 1, "a", ATTR_WHITE);
  (void)render();
  render_invalidate(*state);
  EXPECT_EQ(render(), CLEAR + "a");
}

// --- a model terminal -------------------------------------------------------------

// Interprets exactly what the renderer may send (cursor position and
// forward, colours, erase, the synchronized-update and nothing else) like a
// VT terminal with auto-wrap off. Anything else fails the test.
class ModelTerminal {
 public:
  explicit ModelTerminal(bool ambiguous_wide) : ambiguous_wide_(ambiguous_wide) {
    for (auto& row : cells_) {
      for (auto& cell : row) cell = Cell{"#", false, 7, false};  // garbage until cleared
    }
  }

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
  // character) and a look letter (' ' for what shows as a black blank).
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
    int fg;
    bool reverse;
  };

  static char look_of(const Cell& cell) {
    if (cell.text == " " && !cell.reverse) return ' ';
    if (cell.reverse) return cell.fg == 6 ? 'C' : cell.fg == 7 ? 'R' : '?';
    switch (cell.fg) {
      case 7: return 'W';
      case 3: return 'Y';
      case 2: return 'g';
      case 6: return 'c';
      default: return '?';
    }
  }

  std::size_t sequence(const std::string& bytes, std::size_t i) {
    std::size_t j = i + 1;
    if (j >= bytes.size() || bytes[j] != '[') {
      ADD_FAILURE() << "escape sequence other than CSI";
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
    if (params == "?2026" && (final == 'h' || final == 'l')) return j + 1;
    if (final == 'H') {
      row_ = p.size() > 0 && p[0] > 0 ? p[0] : 1;
      column_ = p.size() > 1 && p[1] > 0 ? p[1] : 1;
    } else if (final == 'C') {
      column_ += p[0] > 0 ? p[0] : 1;
      if (column_ > 80) column_ = 80;
    } else if (final == 'J' && params == "2") {
      for (auto& row : cells_) {
        for (auto& cell : row) cell = Cell{" ", false, fg_, false};
      }
      EXPECT_TRUE(black_background_) << "cleared without the black background";
    } else if (final == 'm') {
      for (int v : p) {
        if (v == 0) {
          fg_ = 7;
          reverse_ = false;
          black_background_ = false;
        } else if (v >= 30 && v <= 37) {
          fg_ = v - 30;
        } else if (v == 40) {
          black_background_ = true;
        } else if (v == 7) {
          reverse_ = true;
        } else {
          ADD_FAILURE() << "SGR " << v;
        }
      }
    } else {
      ADD_FAILURE() << "unexpected sequence ESC[" << params << final;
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
    EXPECT_TRUE(black_background_) << "drawn without the black background";
    put(column_, Cell{text, false, fg_, reverse_});
    if (width == 2 && column_ < 80) put(column_ + 1, Cell{"", true, fg_, reverse_});
    column_ += width;
    if (column_ > 80) column_ = 80;
    return i + length;
  }

  // Overwriting half of a wide character blanks its other half, as
  // terminals do.
  void put(int column, const Cell& cell) {
    auto& row = cells_[row_ - 1];
    Cell& old = row[column - 1];
    if (old.right_half && column > 1) row[column - 2] = Cell{" ", false, old.fg, false};
    if (!old.right_half && column < 80 && row[column].right_half) row[column] = Cell{" ", false, old.fg, false};
    old = cell;
  }

  bool ambiguous_wide_;
  Cell cells_[SCREEN_ROWS][SCREEN_COLUMNS];
  int row_ = 1;
  int column_ = 1;
  int fg_ = 7;
  bool reverse_ = false;
  bool black_background_ = false;
};

// What the user must see, from the test host's view of the grid: the text
// of each cell and its look.
void expected_row(int r, std::vector<std::string>& text, std::string& look) {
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
    const char letter = attrs[static_cast<std::size_t>(c)];
    look += (text.back() == " " && letter != 'C' && letter != 'R') ? ' ' : letter;
  }
}

void expect_terminal_shows_grid(const ModelTerminal& terminal, bool ambiguous_wide, int step) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    std::vector<std::string> want_text, got_text;
    std::string want_look, got_look;
    expected_row(r, want_text, want_look);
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

struct Random {
  uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

TEST(RenderModel, TerminalAlwaysShowsTheGrid) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::vector<std::string> pieces = {
      "a", "Z", "7", " ", "  ", "-", sjis("ｱ"), sjis("ﾞ"), sjis("漢"), sjis("あ"), sjis("○"), sjis("×"),
      sjis("─"), sjis("Ω"), sjis("Я"), sjis("１"), "\x1b", "\x07", "\x7f", "\x80", "\xfd", "\xf0\x40", "\x85\x40",
  };
  const int attrs[] = {ATTR_WHITE, ATTR_WHITE, ATTR_YELLOW, ATTR_CYAN_REVERSE, ATTR_WHITE_REVERSE,
                       ATTR_BLANK, ATTR_GREEN,  ATTR_CYAN,   0x01};
  for (bool ambiguous_wide : {false, true}) {
    test_host_reset();
    auto state = std::make_unique<RenderState>();
    ModelTerminal terminal(ambiguous_wide);
    Random random{ambiguous_wide ? 7u : 11u};
    for (int step = 0; step < 600; ++step) {
      const int edits = 1 + random.below(4);
      for (int e = 0; e < edits; ++e) {
        const int what = random.below(20);
        const int row = 1 + random.below(SCREEN_ROWS);
        const int column = 1 + random.below(SCREEN_COLUMNS);
        if (what == 0) {
          clear_rows(row, row + random.below(3));
        } else if (what < 4) {
          put_attribute(row, column, attrs[random.below(9)]);
        } else {
          std::string text;
          for (int n = random.below(12); n >= 0; --n) text += pieces[static_cast<std::size_t>(random.below(23))];
          put_text(row, column, text.c_str(), attrs[random.below(9)]);
        }
      }
      if (random.below(50) == 0) render_invalidate(*state);  // a resize or a resume
      std::string out;
      render_frame(*state, text_screen(), out);
      terminal.feed(out);
      expect_terminal_shows_grid(terminal, ambiguous_wide, step);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
