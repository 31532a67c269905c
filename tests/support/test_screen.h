// The program's screen as the tests see it, read back through the grid's
// cell view, and the reset that puts the whole program state (test host,
// grid, console) back to a known start. The test host itself shows nothing:
// the grid belongs to the program, so the tests read it here.
#pragma once

#include <string>

// Test host cleared (see test_host_clear), blank grid, console at row 1
// column 1 in its normal colour.
void test_host_reset();

// Row 1..25 as a user sees it, in UTF-8: 80 cells, a double-byte character
// covering two of them, blank and invisible cells as spaces.
std::string test_screen_row(int row);
// Row 1..25 as one letter per cell (80 letters): ' ' blank or invisible,
// 'W' white, 'Y' yellow, 'C' cyan reverse, 'R' white reverse, 'g' green,
// 'c' cyan, '?' anything else.
std::string test_screen_attrs(int row);
// All 25 rows of test_screen_row joined by "\n", trailing spaces removed.
std::string test_screen_text();

// Sets one cell's attribute in the program's grid, as the views' own writes
// would, for tests that build a screen cell by cell.
void put_attribute(int row, int column, int attr);
