// The program's grid and the direct writes on it; the cell encoding itself
// is base/cell_grid.cpp.
#include "screen/text_screen.h"

namespace {

TextScreen screen_grid;
void (*held_back)() = nullptr;

TextScreen& grid() {
  if (held_back != nullptr) {
    void (*put_in_place)() = held_back;
    held_back = nullptr;
    put_in_place();
  }
  return screen_grid;
}

}  // namespace

TextScreen& text_screen() { return grid(); }

void text_screen_hold_back(void (*put_in_place)()) { held_back = put_in_place; }

void reset_text_screen() { grid_reset(grid()); }

void fill_attributes(int row, int column, int count, int attr) {
  grid_fill_attributes(grid(), row, column, count, attr);
}

void put_text(int row, int column, const char* text, int attr) { grid_put_text(grid(), row, column, text, attr); }

void clear_rows(int first, int last) {
  static const char spaces[SCREEN_COLUMNS + 1] =
      "                                                                                ";
  // Rows outside the grid are ignored anyway; clamping keeps the loop short.
  if (first < 1) first = 1;
  if (last > SCREEN_ROWS) last = SCREEN_ROWS;
  for (int row = first; row <= last; ++row) put_text(row, 1, spaces, ATTR_BLANK);
}
