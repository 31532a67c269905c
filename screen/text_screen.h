// The one text screen of the program (the machine had one) and the direct
// cell writes the views draw with. The grid's type and its cell encoding
// are base/cell_grid.h.
#pragma once

#include "base/cell_grid.h"

// The one grid of the program.
TextScreen& text_screen();

// A writer that holds part of the grid back for a while (the console keeps
// the lines it scrolls up on the bottom row aside, instead of moving the
// whole grid for each) registers here how to put them in place; null when
// it holds nothing back. Every function of this file, text_screen()
// included, puts them in place first, so that nobody sees the grid without
// them.
void text_screen_hold_back(void (*put_in_place)());

// A blank grid: spaces with ATTR_BLANK everywhere.
void reset_text_screen();

// Direct cell writes: they never move the console cursor, never scroll and
// never change the console's colour. Cells outside the grid are ignored.
void fill_attributes(int row, int column, int count, int attr);
void put_text(int row, int column, const char* text, int attr);
void clear_rows(int first, int last);
