/*
 * Brings expected text and the test host's screen into the same trimmed or padded form, so that
 * tests can compare them as strings.
 */
#include "tests/support/screen_text.h"

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string trimmed(int row) { return trimmed(test_screen_row(row)); }

std::string screen_of(const std::vector<std::string>& rows) {
  std::string all;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    all += trimmed(row < static_cast<int>(rows.size()) ? rows[row] : "");
    if (row < SCREEN_ROWS - 1) all += '\n';
  }
  return all;
}

// `cells` must be at least the text's Shift-JIS length, as the subtraction is unsigned. Two kanji
// take 4 bytes, so 10 cells add 6 spaces.
std::string padded(const char* utf8, std::size_t cells) { return utf8 + std::string(cells - sjis(utf8).size(), ' '); }

std::string cells(int row, int column, int count) {
  // The byte of each single-byte character, whatever its attribute; 0 for
  // half of a double-byte character or a cell outside the grid.
  const TextScreen& grid = text_screen();
  std::string text;
  for (int c = column; c < column + count; ++c) {
    // Row and column count from 1, the grid's arrays from 0. Cells outside still add a character,
    // so the result has `count` characters.
    const bool inside = row >= 1 && row <= SCREEN_ROWS && c >= 1 && c <= SCREEN_COLUMNS;
    const uint16_t code = inside ? grid.code[row - 1][c - 1] : 0;
    text += static_cast<char>((code >> 8) == 0 ? code : 0);
  }
  return text;
}
