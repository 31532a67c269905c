// The one text screen of the program (the machine had one) and the direct
// cell writes the views draw with. The grid's type and its cell encoding
// are base/cell_grid.h.
#pragma once

#include "base/cell_grid.h"

// The one grid of the program.
TextScreen& text_screen();
// A blank grid: spaces with ATTR_BLANK everywhere.
void reset_text_screen();

// Direct cell writes: they never move the console cursor, never scroll and
// never change the console's colour. Cells outside the grid are ignored.
void put_attribute(int row, int column, int attr);
void fill_attributes(int row, int column, int count, int attr);
void put_text(int row, int column, const char* text, int attr);
void clear_rows(int first, int last);
