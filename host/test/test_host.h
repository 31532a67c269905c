// Controls of the in-memory test host (host/test), linked into the tests in
// place of the terminal host: a scripted keyboard, a settable "today" and
// the captured standard output. The screen as a user would see it, and the
// reset of the whole program state, are tests/support/test_screen.h.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// host_exit() in the test host throws this, so that a test can run the
// program's own entry and check its exit status.
struct HostExit {
  int status;
};

// host_wait_key() throws this when the script has no key left, so that a
// test whose script forgets its final key fails instead of hanging.
struct KeyScriptExhausted {};

// No keys, empty captures, a terminal present, allocation working, not in
// full-screen mode, no flushes, today December 2026.
void test_host_clear();

// The clock's month; LEDGRIX_TODAY, when it holds a month, still wins.
void test_set_today(int year_since_1900, int month);

// Appends keys to the script, separated by spaces: ESC TAB RETURN SPACE
// ROLLUP ROLLDOWN DEL UP DOWN LEFT RIGHT F1 ?, each optionally prefixed by "S-"
// (SHIFT), "C-" (CTRL) or "C-S-" (both), e.g. "DOWN S-RIGHT C-RETURN ESC".
void test_push_keys(const char* script);
std::size_t test_pending_keys();
// Called each time the program waits for a key, before it takes one, with
// the grid as a terminal would show it at that moment; it may push the next
// keys. Tests that look at every screen of a long session use it instead of
// replaying the session key by key. An empty function removes it.
void test_on_key_wait(std::function<void()> observer);
// How many times the program flushed the type-ahead buffer.
int test_flush_count();

// Shift-JIS bytes the program wrote to standard output and standard error.
const std::string& test_stdout();
const std::string& test_stderr();
void test_clear_output();

// Ctrl+C "typed" during a read: the first host_poll_interrupt() in
// full-screen mode after `keys_taken` more keys have been taken from the
// script ends the program as Ctrl+C does (HostExit with status 130).
void test_interrupt_read_after_keys(int keys_taken);
// How many times the reading code called host_poll_interrupt().
long test_poll_count();

void test_set_terminal(bool present);
void test_fail_allocation(bool fail);
bool test_in_fullscreen();
