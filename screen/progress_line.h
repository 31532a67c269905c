// The line a reader prints while it reads a file ("10/12 Read <name>"):
// written over the start of the cursor's row, it stays until the next full
// repaint. It must never reach column 80, since a wrap from the bottom row
// scrolls the whole screen and leaves it garbled.
#pragma once

// The last column a progress line may fill.
inline constexpr int PROGRESS_LINE_LAST_COLUMN = 79;

// "\r", head, the file name, tail to the console (all Shift-JIS, one cell a
// byte). When the line would pass PROGRESS_LINE_LAST_COLUMN, the name loses
// its beginning to "...", as much of it as needed and never half of a
// double-byte character, so that the end of the name still shows.
void console_progress_line(const char* head, const char* name, const char* tail);
