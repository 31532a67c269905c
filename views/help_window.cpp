// The help window is drawn with direct cell writes only, over a copy of the
// grid taken when it opens; closing it puts the copy back, so that the view
// underneath returns cell for cell, whatever it had drawn by the console or
// directly, without the view redrawing anything. Every row of the window is
// written whole, blanks included, so nothing of the view shows through it.
#include "views/help_window.h"

#include <cstring>

#include "base/sjis.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace {

// ヘルプ:
constexpr const char TITLE_HEAD[] = " \x83\x77\x83\x8b\x83\x76: ";
// 端末が送れないキーの代わり:
constexpr const char STAND_INS_HEADING[] =
    "\x92\x5b\x96\x96\x82\xaa\x91\x97\x82\xea\x82\xc8\x82\xa2\x83\x4c\x81\x5b\x82\xcc\x91\xe3\x82\xed\x82\xe8:";
// 説明: man ledgrix-summary と README.md（ソースの最上位）
constexpr const char MANUAL[] =
    "\x90\xe0\x96\xbe: man ledgrix-summary \x82\xc6 README.md\x81\x69\x83\x5c\x81\x5b\x83\x58\x82\xcc\x8d\xc5\x8f\xe3"
    "\x88\xca\x81\x6a";
//  何かキーを押すと戻ります
constexpr const char CLOSING[] =
    " \x89\xbd\x82\xa9\x83\x4c\x81\x5b\x82\xf0\x89\x9f\x82\xb7\x82\xc6\x96\xdf\x82\xe8\x82\xdc\x82\xb7 ";

using WindowRow = char[HELP_WINDOW_WIDTH + 1];

// A row of the window's width, all `fill`.
void blank_row(WindowRow& row, char fill) {
  std::memset(row, fill, HELP_WINDOW_WIDTH);
  row[HELP_WINDOW_WIDTH] = '\0';
}

// Copies `text` into `cells` cells from `at` on, as much of it as fits
// without splitting a double-byte character (the pages are checked to fit
// when they are compiled; this only keeps a wrong one inside its field).
void place(WindowRow& row, int at, const char* text, int cells) {
  int n = 0;
  while (text[n] != '\0') {
    const bool pair = is_lead_byte(static_cast<uint8_t>(text[n])) && text[n + 1] != '\0';
    const int size = pair ? 2 : 1;
    if (n + size > cells) break;
    n += size;
  }
  std::memcpy(row + at, text, static_cast<std::size_t>(n));
}

// "|", a blank, the text from the keys' column on, a blank, "|".
void put_framed_row(int screen_row, const char* keys, const char* meaning) {
  WindowRow row;
  blank_row(row, ' ');
  row[0] = '|';
  row[HELP_WINDOW_WIDTH - 1] = '|';
  const int keys_at = HELP_KEYS_COLUMN - HELP_WINDOW_LEFT;
  if (meaning == nullptr) {
    place(row, keys_at, keys, HELP_TEXT_CELLS);
  } else {
    place(row, keys_at, keys, HELP_KEYS_CELLS);
    place(row, HELP_MEANING_COLUMN - HELP_WINDOW_LEFT, meaning, HELP_MEANING_CELLS);
  }
  put_text(screen_row, HELP_WINDOW_LEFT, row, ATTR_WHITE);
}

}  // namespace

void draw_help_window(const HelpPage& page) {
  int screen_row = help_window_top(page);

  // The title bar, a reverse bar like a category's.
  WindowRow row;
  blank_row(row, ' ');
  place(row, 0, TITLE_HEAD, HELP_WINDOW_WIDTH);
  place(row, static_cast<int>(sizeof TITLE_HEAD - 1), page.title, HELP_TEXT_CELLS - 10);
  put_text(screen_row++, HELP_WINDOW_LEFT, row, ATTR_CYAN_REVERSE);

  for (const HelpLine& line : page.keys) put_framed_row(screen_row++, line.keys, line.meaning);
  if (!page.stand_ins.empty()) {
    put_framed_row(screen_row++, STAND_INS_HEADING, nullptr);
    for (const HelpLine& line : page.stand_ins) put_framed_row(screen_row++, line.keys, line.meaning);
  }
  put_framed_row(screen_row++, MANUAL, nullptr);

  // The closing rule, with the way out in its middle.
  blank_row(row, '-');
  row[0] = '+';
  row[HELP_WINDOW_WIDTH - 1] = '+';
  const int closing_cells = static_cast<int>(sizeof CLOSING - 1);
  place(row, (HELP_WINDOW_WIDTH - closing_cells) / 2, CLOSING, closing_cells);
  put_text(screen_row, HELP_WINDOW_LEFT, row, ATTR_WHITE);
}

void show_help_window(const HelpPage& page) {
  // About 6 KB: the whole grid, since a view may have drawn anywhere.
  const TextScreen under = text_screen();
  draw_help_window(page);
  read_scan_code();
  text_screen() = under;
}
