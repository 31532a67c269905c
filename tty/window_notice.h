// What the terminal shows instead of the frame while its window is smaller
// than the 80 x 25 grid: a request for a larger window, wrapped to the
// window's width so that it is read whole in any window from 20 columns
// (and shortened when the window has too few rows for it). No I/O, like the
// renderer beside it.
#pragma once

#include <string>

// The notice's full text, as it reads when the window is wide enough.
inline constexpr char WINDOW_NOTICE_TEXT[] = "Please make the window at least 80 x 25 to show ledgrix-summary.";

// Appends the bytes that replace the terminal's contents by the notice in a
// window of `columns` x `rows`: colours reset, the screen cleared, then the
// notice's lines from row 1, none reaching the last column (some terminals
// scroll on it).
void window_notice(int columns, int rows, std::string& out);
