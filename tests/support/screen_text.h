// Small helpers for tests that compare screens: expected screens written as
// rows of UTF-8 text, in the form test_screen_text() gives the real one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text without its trailing spaces.
std::string trimmed(std::string text);
// Row `row` (1..25) of the test host's screen without its trailing spaces.
std::string trimmed(int row);

// Up to 25 expected rows (missing rows blank), trailing spaces removed,
// joined by "\n": comparable with test_screen_text().
std::string screen_of(const std::vector<std::string>& rows);

// UTF-8 text padded with spaces to `cells` screen cells (its Shift-JIS bytes).
std::string padded(const char* utf8, std::size_t cells);

// The characters of `count` single-byte cells of the grid from `column` on.
std::string cells(int row, int column, int count);
