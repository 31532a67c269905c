// Controls of the in-memory test host (host/test), linked into the tests in
// place of the terminal host: a scripted keyboard, a settable "today", the
// captured standard output and the screen as text a user would see.
#pragma once

#include <cstddef>
#include <string>

// host_exit() in the test host throws this, so that a test can run the
// program's own entry and check its exit status.
struct HostExit {
  int status;
};

// host_wait_key() throws this when the script has no key left, so that a
// test whose script forgets its final key fails instead of hanging.
struct KeyScriptExhausted {};

// Blank grid, console at row 1 column 1, no keys, empty captures, a terminal
// present, allocation working, today December 2026.
void test_host_reset();

// The clock's month; LEDGRIX_TODAY, when it holds a month, still wins.
void test_set_today(int year_since_1900, int month);

// Appends keys to the script, separated by spaces: ESC TAB RETURN SPACE
// ROLLUP ROLLDOWN DEL UP DOWN LEFT RIGHT, each optionally prefixed by "S-"
// (SHIFT), "C-" (CTRL) or "C-S-" (both), e.g. "DOWN S-RIGHT C-RETURN ESC".
void test_push_keys(const char* script);
std::size_t test_pending_keys();
// How many times the program flushed the type-ahead buffer.
int test_flush_count();

// Shift-JIS bytes the program wrote to standard output and standard error.
const std::string& test_stdout();
const std::string& test_stderr();
void test_clear_output();

void test_set_terminal(bool present);
void test_fail_allocation(bool fail);
bool test_in_fullscreen();

// Row 1..25 as a user sees it, in UTF-8: 80 cells, a double-byte character
// covering two of them, blank and invisible cells as spaces.
std::string test_screen_row(int row);
// Row 1..25 as one letter per cell (80 letters): ' ' blank or invisible,
// 'W' white, 'Y' yellow, 'C' cyan reverse, 'R' white reverse, 'g' green,
// 'c' cyan, '?' anything else.
std::string test_screen_attrs(int row);
// All 25 rows of test_screen_row joined by "\n", trailing spaces removed.
std::string test_screen_text();
