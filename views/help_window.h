// The help window: opened by F1 or "?" over any view, it lists that view's
// keys and what they do, the keys that stand in for chords a terminal may
// not send, and where the manual is. Any key closes it, and the view
// underneath comes back cell for cell. Each view has a page of its own (the
// pages are views/help_pages.h), a plain table of lines.
#pragma once

#include <span>
#include <string>

#include "base/cell_grid.h"
#include "base/scan_codes.h"

// One line of a page: the keys and what they do, Shift-JIS. An empty keys
// text leaves its column blank (a note on the line above).
struct HelpLine {
  const char* keys;
  const char* meaning;
};

// A view's page: its name for the title bar, its keys, and the stand-ins
// that work in it (none: no such section).
struct HelpPage {
  const char* title;
  std::span<const HelpLine> keys;
  std::span<const HelpLine> stand_ins;
};

// The window stands in columns 3..78 of the 80 x 25 screen: a title bar,
// one row per line ("|", a blank, the keys in 19 cells, a blank, what they
// do in 52 cells, a blank, "|"), the stand-ins under a heading of their
// own, the manual's row, and a closing rule. It is centred on the rows;
// a page never has more lines than the screen holds.
inline constexpr int HELP_WINDOW_LEFT = 3;
inline constexpr int HELP_WINDOW_WIDTH = 76;
inline constexpr int HELP_KEYS_CELLS = 19;
inline constexpr int HELP_MEANING_CELLS = 52;
inline constexpr int HELP_TEXT_CELLS = HELP_KEYS_CELLS + 1 + HELP_MEANING_CELLS;  // 72
inline constexpr int HELP_KEYS_COLUMN = HELP_WINDOW_LEFT + 2;
inline constexpr int HELP_MEANING_COLUMN = HELP_KEYS_COLUMN + HELP_KEYS_CELLS + 1;

// Rows of the window for a page: the title bar, the lines, the heading of
// the stand-ins when there are any, the manual's row and the closing rule.
constexpr int help_window_rows(const HelpPage& page) {
  return 3 + static_cast<int>(page.keys.size()) +
         (page.stand_ins.empty() ? 0 : 1 + static_cast<int>(page.stand_ins.size()));
}

// The first screen row of the window: centred, rounded up.
constexpr int help_window_top(const HelpPage& page) { return (SCREEN_ROWS - help_window_rows(page)) / 2 + 1; }

// Every text of the page fits its field (Shift-JIS: a byte is a cell) and
// the window fits the screen. The pages check this when they are compiled.
constexpr bool help_page_fits(const HelpPage& page) {
  auto fits = [](std::span<const HelpLine> lines) {
    for (const HelpLine& line : lines) {
      if (std::char_traits<char>::length(line.keys) > HELP_KEYS_CELLS) return false;
      if (std::char_traits<char>::length(line.meaning) > HELP_MEANING_CELLS) return false;
    }
    return true;
  };
  return fits(page.keys) && fits(page.stand_ins) && help_window_rows(page) <= SCREEN_ROWS &&
         std::char_traits<char>::length(page.title) <= HELP_TEXT_CELLS - 10;
}

// F1, or the "?" character: the keys that open the window.
constexpr bool is_help_key(ScanCode key) { return key == SCAN_F1 || key == SCAN_QUESTION_MARK; }

// Draws the window over the grid with direct cell writes; the console (its
// cursor and colour) is not touched.
void draw_help_window(const HelpPage& page);

// The window over the view on screen until a key is pressed; that key does
// nothing else, and every cell the window covered is put back as it was.
// Ctrl+C and Ctrl+Z never reach here: the host ends or suspends the program
// on them, in the window as in every view.
void show_help_window(const HelpPage& page);
