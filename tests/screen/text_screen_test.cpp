// The grid's cell codes, the direct writes and their bounds, the Shift-JIS
// and JIS arithmetic, and what view_screen_row makes of the cells.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/sjis.h"
#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

class TextScreenWrites : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }
};

uint16_t code_at(int row, int column) { return text_screen().code[row - 1][column - 1]; }
uint8_t attr_at(int row, int column) { return text_screen().attr[row - 1][column - 1]; }

std::string padded(const std::string& utf8_text, int cells) { return utf8_text + std::string(80 - cells, ' '); }

// Letters of test_screen_attrs: `letter` for columns first..last, blank elsewhere.
std::string attrs_span(int first, int last, char letter) {
  std::string row(80, ' ');
  for (int c = first; c <= last; ++c) row[c - 1] = letter;
  return row;
}

void fill_screen_with(char ch, int attr) {
  std::string line(80, ch);
  for (int row = 1; row <= SCREEN_ROWS; ++row) put_text(row, 1, line.c_str(), attr);
}

bool grid_equals(const TextScreen& a, const TextScreen& b) {
  return std::memcmp(a.code, b.code, sizeof a.code) == 0 && std::memcmp(a.attr, b.attr, sizeof a.attr) == 0;
}

TEST_F(TextScreenWrites, ResetGivesSpacesInBlankAttributeEverywhere) {
  fill_screen_with('x', ATTR_WHITE);
  reset_text_screen();
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      ASSERT_EQ(code_at(row, column), 0x0020) << row << "," << column;
      ASSERT_EQ(attr_at(row, column), 0x01) << row << "," << column;
    }
  }
}

TEST_F(TextScreenWrites, WorkedExampleCellCodes) {
  std::string text = sjis("code   項  目");
  ASSERT_EQ(text.size(), 13u);
  put_text(2, 1, text.c_str(), ATTR_WHITE);

  const uint16_t expected[13] = {'c', 'o', 'd', 'e', ' ', ' ', ' ', 0x6019, 0xE019, ' ', ' ', 0x5C2C, 0xDC2C};
  for (int column = 1; column <= 80; ++column) {
    uint16_t want = column <= 13 ? expected[column - 1] : 0x0020;
    EXPECT_EQ(code_at(2, column), want) << "column " << column;
    EXPECT_EQ(attr_at(2, column), column <= 13 ? 0xE1 : 0x01) << "column " << column;
  }
  EXPECT_EQ(test_screen_row(2), padded("code   項  目", 13));
  EXPECT_EQ(test_screen_attrs(2), attrs_span(1, 13, 'W'));
  EXPECT_EQ(test_screen_text(), "\ncode   項  目" + std::string(23, '\n'));

  put_text(5, 40, sjis("あ").c_str(), ATTR_YELLOW);
  EXPECT_EQ(code_at(5, 40), 0x2204);
  EXPECT_EQ(code_at(5, 41), 0xA204);
  EXPECT_EQ(attr_at(5, 40), 0xC1);
  EXPECT_EQ(attr_at(5, 41), 0xC1);
  EXPECT_EQ(code_at(5, 42), 0x0020);
  EXPECT_EQ(attr_at(5, 42), 0x01);
}

TEST_F(TextScreenWrites, HalfWidthKatakanaTakeOneCellEach) {
  // ｶﾞ and ﾟ lie in 0xA1..0xDF: never lead bytes, even before a byte that
  // could be a trail byte.
  std::string text = sjis("ｶﾞｲｹｲﾟA");
  ASSERT_EQ(text.size(), 7u);
  put_text(3, 10, text.c_str(), ATTR_CYAN_REVERSE);
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(code_at(3, 10 + static_cast<int>(i)), static_cast<uint8_t>(text[i])) << i;
  }
  EXPECT_EQ(test_screen_row(3), std::string(9, ' ') + "ｶﾞｲｹｲﾟA" + std::string(64, ' '));
  EXPECT_EQ(test_screen_attrs(3), attrs_span(10, 16, 'C'));
}

TEST_F(TextScreenWrites, EmptyStringWritesNothing) {
  put_text(4, 1, "before", ATTR_WHITE);
  TextScreen before = text_screen();
  put_text(4, 1, "", ATTR_YELLOW);
  put_text(10, 20, "", ATTR_WHITE_REVERSE);
  EXPECT_TRUE(grid_equals(before, text_screen()));
}

TEST_F(TextScreenWrites, LaterWritesReplaceCharactersAndAttributes) {
  put_text(6, 1, "abcdef", ATTR_WHITE);
  put_text(6, 3, "XY", ATTR_WHITE_REVERSE);
  EXPECT_EQ(test_screen_row(6), padded("abXYef", 6));
  EXPECT_EQ(test_screen_attrs(6), "WWRRWW" + std::string(74, ' '));
}

TEST_F(TextScreenWrites, ClearRowsIsHeldToTheScreensRows) {
  const std::string full_row(80, 'x');
  const std::string blank_row(80, ' ');
  struct Case {
    int first;
    int last;
    int cleared_first;  // rows cleared_first..cleared_last end up blank
    int cleared_last;
  } cases[] = {{7, 7, 7, 7}, {1, 25, 1, 25}, {8, 7, 0, -1}, {24, 30, 24, 25}, {-5, 2, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clear_rows(" << c.first << ", " << c.last << ")");
    reset_text_screen();
    fill_screen_with('x', ATTR_WHITE);
    clear_rows(c.first, c.last);
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      bool cleared = row >= c.cleared_first && row <= c.cleared_last;
      ASSERT_EQ(test_screen_row(row), cleared ? blank_row : full_row) << "row " << row;
      ASSERT_EQ(test_screen_attrs(row), cleared ? blank_row : std::string(80, 'W')) << "row " << row;
    }
  }
  // Cleared cells are spaces with the stored blank attribute, exactly.
  clear_rows(7, 7);
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(code_at(7, column), 0x0020);
    ASSERT_EQ(attr_at(7, column), 0x01);
  }
}

TEST_F(TextScreenWrites, FillAttributesTouchesOnlyItsCells) {
  fill_screen_with('.', ATTR_WHITE);
  fill_attributes(9, 17, 12, ATTR_WHITE_REVERSE);
  EXPECT_EQ(test_screen_attrs(9), std::string(16, 'W') + std::string(12, 'R') + std::string(52, 'W'));
  EXPECT_EQ(test_screen_row(9), std::string(80, '.'));
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (row != 9) {
      ASSERT_EQ(test_screen_attrs(row), std::string(80, 'W')) << row;
    }
  }

  TextScreen after_fill = text_screen();
  fill_attributes(9, 17, 0, ATTR_YELLOW);
  fill_attributes(9, 17, -1, ATTR_YELLOW);
  fill_attributes(9, 17, INT32_MIN, ATTR_YELLOW);
  EXPECT_TRUE(grid_equals(after_fill, text_screen()));
}

TEST_F(TextScreenWrites, OnlyTheLowByteOfAnAttributeCounts) {
  put_attribute(1, 1, 0x1E0);
  fill_attributes(1, 2, 1, -0x20);  // low byte 0xE0
  EXPECT_EQ(attr_at(1, 1), 0xE1);
  EXPECT_EQ(attr_at(1, 2), 0xE1);
  EXPECT_EQ(code_at(1, 1), 0x0020);  // an attribute write leaves the character
}

TEST_F(TextScreenWrites, WritesPastTheGridEdgeAreIgnored) {
  fill_screen_with('.', ATTR_WHITE);
  TextScreen before = text_screen();
  put_text(0, 1, "row zero", ATTR_YELLOW);
  put_text(26, 1, "row 26", ATTR_YELLOW);
  put_text(-3, 1, "negative", ATTR_YELLOW);
  put_text(1, 81, "column 81", ATTR_YELLOW);
  put_attribute(0, 1, ATTR_YELLOW);
  put_attribute(26, 80, ATTR_YELLOW);
  put_attribute(1, 0, ATTR_YELLOW);
  put_attribute(1, 81, ATTR_YELLOW);
  fill_attributes(0, 1, 80, ATTR_YELLOW);
  fill_attributes(1, 81, 10, ATTR_YELLOW);
  fill_attributes(1, -20, 20, ATTR_YELLOW);  // columns -20..-1
  EXPECT_TRUE(grid_equals(before, text_screen()));

  // Partly outside: the inside part is written, nothing wraps to the next row.
  put_text(1, 75, "abcdefghij", ATTR_YELLOW);
  put_text(3, -2, "abcdef", ATTR_YELLOW);
  fill_attributes(5, 70, 100, ATTR_CYAN_REVERSE);
  fill_attributes(6, -5, 8, ATTR_CYAN_REVERSE);
  EXPECT_EQ(test_screen_row(1), std::string(74, '.') + "abcdef");
  EXPECT_EQ(test_screen_attrs(1), std::string(74, 'W') + "YYYYYY");
  EXPECT_EQ(test_screen_row(2), std::string(80, '.'));
  EXPECT_EQ(test_screen_attrs(2), std::string(80, 'W'));
  EXPECT_EQ(test_screen_row(3), "def" + std::string(77, '.'));
  EXPECT_EQ(test_screen_attrs(3), "YYY" + std::string(77, 'W'));
  EXPECT_EQ(test_screen_attrs(5), std::string(69, 'W') + std::string(11, 'C'));
  EXPECT_EQ(test_screen_attrs(6), "CC" + std::string(78, 'W'));
  EXPECT_EQ(test_screen_row(25), std::string(80, '.'));

  // A double-byte character at column 80 keeps its left half only: shown blank.
  put_text(4, 79, sjis("a項").c_str(), ATTR_WHITE);
  EXPECT_EQ(code_at(4, 80), 0x6019);
  EXPECT_EQ(code_at(5, 1), '.');
  EXPECT_EQ(test_screen_row(4), std::string(78, '.') + "a ");
}

TEST_F(TextScreenWrites, LoneLeadByteStandsAloneAndNothingPastTheNulIsTouched) {
  put_text(4, 1, "........", ATTR_WHITE);
  // The lead byte is the last byte before the NUL; what follows the NUL in
  // memory must be neither read as its trail byte nor written.
  const char text[] = {'a', 'b', '\x82', '\0', '\xA0', 'Z'};
  put_text(4, 1, text, ATTR_YELLOW);
  EXPECT_EQ(code_at(4, 1), 'a');
  EXPECT_EQ(code_at(4, 2), 'b');
  EXPECT_EQ(code_at(4, 3), 0x0082);
  EXPECT_EQ(code_at(4, 4), '.');
  EXPECT_EQ(test_screen_attrs(4), "YYYWWWWW" + std::string(72, ' '));
  EXPECT_EQ(test_screen_row(4), padded("ab?.....", 8));

  // A lead byte before a byte that cannot follow it (space, 0x7F, control)
  // is one cell too, and the next byte is a character of its own.
  put_text(5, 1,
           "\x82 x\x88\x7F"
           "y",
           ATTR_WHITE);
  const uint16_t expected[] = {0x0082, ' ', 'x', 0x0088, 0x007F, 'y', ' '};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(code_at(5, i + 1), expected[i]) << i;
  EXPECT_EQ(test_screen_row(5), padded("? x? y", 6));
}

TEST_F(TextScreenWrites, ConversionRoundTripsEveryLeadAndTrailByte) {
  struct Known {
    uint8_t s1, s2, j1, j2;
  } known[] = {
      {0x8D, 0x80, 0x39, 0x60},  // 項
      {0x96, 0xDA, 0x4C, 0x5C},  // 目
      {0x82, 0xA0, 0x24, 0x22},  // あ
      {0x81, 0x40, 0x21, 0x21},  // ideographic space, first of the table
      {0x81, 0xAC, 0x22, 0x2E},  // 〓
      {0xEA, 0xA4, 0x74, 0x26},  // 熙, last of JIS X 0208
      {0x9F, 0xFC, 0x5E, 0x7E}, {0xE0, 0x40, 0x5F, 0x21},
  };
  for (const Known& k : known) {
    uint8_t j1 = 0, j2 = 0, s1 = 0, s2 = 0;
    sjis_to_jis(k.s1, k.s2, j1, j2);
    EXPECT_EQ(j1, k.j1) << std::hex << int(k.s1) << ' ' << int(k.s2);
    EXPECT_EQ(j2, k.j2) << std::hex << int(k.s1) << ' ' << int(k.s2);
    jis_to_sjis(k.j1, k.j2, s1, s2);
    EXPECT_EQ(s1, k.s1);
    EXPECT_EQ(s2, k.s2);
  }
  for (int s1 = 0; s1 < 256; ++s1) {
    if (!is_lead_byte(static_cast<uint8_t>(s1))) continue;
    for (int s2 = 0x40; s2 <= 0xFC; ++s2) {
      if (s2 == 0x7F) continue;
      uint8_t j1 = 0, j2 = 0, b1 = 0, b2 = 0;
      sjis_to_jis(static_cast<uint8_t>(s1), static_cast<uint8_t>(s2), j1, j2);
      ASSERT_GE(j1, 0x21);
      ASSERT_LE(j1, 0x98);  // 0x7F and up: the user-defined rows 0xF0..0xFC
      ASSERT_GE(j2, 0x21);
      ASSERT_LE(j2, 0x7E);
      jis_to_sjis(j1, j2, b1, b2);
      ASSERT_EQ(b1, s1) << std::hex << s1 << ' ' << s2;
      ASSERT_EQ(b2, s2) << std::hex << s1 << ' ' << s2;
    }
  }
}

TEST_F(TextScreenWrites, LeadBytes0x81To0x9FAnd0xE0To0xFCOnly) {
  for (int b = 0; b < 256; ++b) {
    bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(is_lead_byte(static_cast<uint8_t>(b)), lead) << std::hex << b;
  }
}

TEST_F(TextScreenWrites, EveryDoubleByteCharacterReadsBackAsItsBytes) {
  // Every lead byte with a few trail bytes, user-defined 0xF0..0xFC included,
  // written through the grid and read back through view_screen_row.
  const uint8_t trails[] = {0x40, 0x7E, 0x80, 0x9E, 0x9F, 0xFC};
  for (int s1 = 0x81; s1 <= 0xFC; ++s1) {
    if (!is_lead_byte(static_cast<uint8_t>(s1))) continue;
    for (uint8_t s2 : trails) {
      const char text[] = {static_cast<char>(s1), static_cast<char>(s2), '\0'};
      put_text(1, 10, text, ATTR_WHITE);
      CellGlyph cells[SCREEN_COLUMNS];
      view_screen_row(text_screen(), 1, cells);
      ASSERT_EQ(cells[9].kind, GLYPH_DOUBLE) << std::hex << s1 << ' ' << int(s2);
      ASSERT_EQ(cells[9].bytes[0], s1);
      ASSERT_EQ(cells[9].bytes[1], s2);
      ASSERT_EQ(cells[10].kind, GLYPH_DOUBLE_RIGHT);
    }
  }
  put_text(2, 1, "\xF0\x40\xFC\xFC", ATTR_WHITE);
  EXPECT_EQ(test_screen_row(2), padded("〓〓", 4));
}

TEST_F(TextScreenWrites, ViewShowsBrokenPairsAsBlank) {
  put_text(1, 1, sjis("項目あ").c_str(), ATTR_WHITE);
  EXPECT_EQ(test_screen_row(1), padded("項目あ", 6));
  put_text(1, 2, "x", ATTR_WHITE);  // right half of 項 lost
  put_text(1, 5, "y", ATTR_WHITE);  // left half of あ lost
  EXPECT_EQ(test_screen_row(1), padded(" x目y ", 6));

  CellGlyph cells[SCREEN_COLUMNS];
  view_screen_row(text_screen(), 1, cells);
  const GlyphKind kinds[] = {GLYPH_BLANK, GLYPH_SINGLE, GLYPH_DOUBLE, GLYPH_DOUBLE_RIGHT, GLYPH_SINGLE, GLYPH_BLANK};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(cells[c].kind, kinds[c]) << c;
  EXPECT_EQ(cells[1].bytes[0], 'x');
  EXPECT_EQ(cells[2].bytes[0], 0x96);
  EXPECT_EQ(cells[2].bytes[1], 0xDA);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(cells[c].attr, ATTR_WHITE) << c;

  // Two left halves side by side are no pair either.
  put_text(2, 1, sjis("項").c_str(), ATTR_WHITE);
  put_text(2, 2, sjis("項").c_str(), ATTR_WHITE);
  EXPECT_EQ(test_screen_row(2), padded(" 項", 3));
}

TEST_F(TextScreenWrites, ViewBlanksHiddenBlackAndControlCells) {
  put_text(1, 1, "abcdef", ATTR_WHITE);
  put_attribute(1, 2, 0x01);         // stored 0x00: not visible
  put_attribute(1, 3, ATTR_BLANK);   // visible but black
  put_attribute(1, 4, 0x04 | 0x01);  // reverse, black, hidden
  put_text(1, 7,
           "\x01\x1B\x7F"
           "g",
           ATTR_WHITE);
  // A reversed space is a glyph of its own: the renderer draws a bar.
  put_text(1, 11, " ", ATTR_WHITE_REVERSE);
  EXPECT_EQ(test_screen_row(1), padded("a   ef   g ", 11));

  CellGlyph cells[SCREEN_COLUMNS];
  view_screen_row(text_screen(), 1, cells);
  const GlyphKind kinds[] = {GLYPH_SINGLE, GLYPH_BLANK, GLYPH_BLANK, GLYPH_BLANK,  GLYPH_SINGLE, GLYPH_SINGLE,
                             GLYPH_BLANK,  GLYPH_BLANK, GLYPH_BLANK, GLYPH_SINGLE, GLYPH_SINGLE};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(cells[c].kind, kinds[c]) << c;
  EXPECT_EQ(cells[10].bytes[0], ' ');
  EXPECT_EQ(cells[10].attr, ATTR_WHITE_REVERSE);
  EXPECT_EQ(cells[10].colour, 7);
  EXPECT_TRUE(cells[10].reverse);
  EXPECT_EQ(cells[1].attr, 0x01);
  EXPECT_FALSE(cells[1].visible);
  EXPECT_TRUE(cells[1].shows_nothing);
  EXPECT_TRUE(cells[2].visible);  // ATTR_BLANK is visible, but black
  EXPECT_TRUE(cells[2].shows_nothing);
  EXPECT_EQ(cells[11].kind, GLYPH_BLANK);  // ATTR_BLANK of the reset grid

  // A character is shown whole or not at all.
  put_text(2, 1, sjis("項目").c_str(), ATTR_WHITE);
  put_attribute(2, 2, ATTR_BLANK);
  put_attribute(2, 3, 0x01);
  EXPECT_EQ(test_screen_row(2), std::string(80, ' '));
}

TEST_F(TextScreenWrites, ViewOfARowOutsideTheGridIsBlank) {
  fill_screen_with('x', ATTR_WHITE);
  CellGlyph cells[SCREEN_COLUMNS];
  for (int row : {0, 26, -1}) {
    view_screen_row(text_screen(), row, cells);
    for (const CellGlyph& cell : cells) ASSERT_EQ(cell.kind, GLYPH_BLANK);
  }
}

}  // namespace
