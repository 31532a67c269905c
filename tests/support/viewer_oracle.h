// The same program on the test host as the oracle of the end-to-end tests:
// run in-process in the same data directory with the same keys, it gives
// every screen a real terminal must show, one per key. And the driver that
// plays a list of keys into a real terminal, step by step, waiting after
// each key for the screen the oracle says (the program drops keys typed
// ahead of its redraw, so a key is only sent once the one before has acted).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

class ViewerPane;

using Screen = TmuxSession::Screen;

struct OracleRun {
  // [0] the first screen, [i] the screen after key i; after the last key
  // the screen the program left when it ended.
  std::vector<Screen> screens;
  bool ended = false;  // the program returned or called host_exit
  int exit_status = -1;
  std::size_t keys_read = 0;
  std::string output;  // what it printed to standard output, in Shift-JIS
};

// Runs the program on the test host in `directory` (LEDGRIX unset, today
// the local month) with `arguments` after its name and the keys in the
// test host's names ("DOWN", "C-RETURN", ...).
OracleRun run_oracle(const std::string& directory, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& host_keys);

// The test host's grid as a terminal shows it, in TmuxSession's form: a
// double-byte character that the terminal draws one column wide is followed
// by the blank cell the renderer leaves, and takes its left half's colours.
Screen terminal_screen_of_grid();

// The cells of one row of such a screen (UTF-8 text), each the character
// that starts there, "" for the second cell of a double-byte character; 80
// of them.
std::vector<std::string> screen_row_cells(const std::string& row);

// One key: tmux's name for it and the test host's.
struct KeyStep {
  std::string tmux;
  std::string host;
};
std::vector<std::string> host_keys_of(const std::vector<KeyStep>& steps);

// Through every view and with every key each view knows: the summary's
// moves (plain, SHIFT, CTRL), SPACE, ROLL UP and DOWN; the detail viewer by
// RETURN, SHIFT+RETURN and CTRL+RETURN with its scrolling keys; the pop-up
// by DEL and SHIFT+CTRL+DEL with its window moves; the savings list by TAB.
// Starts on the summary's first row, first month; ends in the summary,
// without ESC. Every key that closes a sub-view is that view's own, and no
// key before the last can quit the program.
std::vector<KeyStep> every_view_steps();

// Sends steps[from..] one by one; after each waits until the program has
// read it and the terminal shows oracle.screens[i + 1]. "" on success, else
// which step failed and both screens.
std::string play_steps(ViewerPane& pane, const std::vector<KeyStep>& steps, const OracleRun& oracle,
                       std::size_t from = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The screen with its text and looks, for failure messages.
std::string describe(const Screen& screen);
// The first `rows` rows of a screen.
Screen top_rows(const Screen& screen, int rows);
