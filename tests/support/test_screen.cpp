// Reads the program's grid through view_screen_row, as the terminal
// renderer does, so that the tests see what a user would.
#include "tests/support/test_screen.h"

#include <string_view>

#include "base/cell_grid.h"
#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/console.h"
#include "screen/text_screen.h"

namespace {

char attr_letter(const CellGlyph& cell) {
  // Visibility comes first: an invisible cell reads as a space whatever attribute it carries.
  if (!cell.visible) return ' ';
  switch (cell.attr) {
    case ATTR_BLANK:
      return ' ';
    case ATTR_WHITE:
      return 'W';
    case ATTR_YELLOW:
      return 'Y';
    case ATTR_CYAN_REVERSE:
      return 'C';
    case ATTR_WHITE_REVERSE:
      return 'R';
    case ATTR_GREEN:
      return 'g';
    case ATTR_CYAN:
      return 'c';
    default:
      return '?';
  }
}

}  // namespace

void test_host_reset() {
  test_host_clear();
  reset_text_screen();
  console_reset();
}

std::string test_screen_row(int row) {
  CellGlyph cells[SCREEN_COLUMNS];
  view_screen_row(text_screen(), row, cells);
  std::string text;
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    const CellGlyph& cell = cells[column];
    std::string utf8;
    switch (cell.kind) {
      case GLYPH_BLANK:
        text += ' ';
        break;
      case GLYPH_SINGLE:
        // One CP932 byte can become up to three bytes of UTF-8, so the row's length in bytes is
        // not its width in cells.
        if (cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(cell.bytes), 1), utf8)) text += utf8;
        else text += '?';
        break;
      case GLYPH_DOUBLE:
        // Lead bytes from 0xF0 up are not converted at all; they show as 〓, as does a pair that
        // cp932_to_utf8 refuses.
        if (cell.bytes[0] < 0xF0 && cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(cell.bytes), 2), utf8))
          text += utf8;
        else text += "〓";
        break;
      // The left half has already added the whole character, so a row with one double-byte
      // character holds 79 characters, not 80.
      case GLYPH_DOUBLE_RIGHT:
        break;
    }
  }
  return text;
}

std::string test_screen_attrs(int row) {
  CellGlyph cells[SCREEN_COLUMNS];
  view_screen_row(text_screen(), row, cells);
  std::string letters;
  for (const CellGlyph& cell : cells) letters += attr_letter(cell);
  return letters;
}

std::string test_screen_text() {
  std::string all;
  // Rows count from 1, and the last gets no line feed, so 25 rows are joined by 24 of them even
  // when all are blank.
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string line = test_screen_row(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    all += line;
    if (row < SCREEN_ROWS) all += '\n';
  }
  return all;
}

void put_attribute(int row, int column, int attr) { grid_put_attribute(text_screen(), row, column, attr); }
