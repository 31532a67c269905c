// A real terminal for end-to-end tests: a private tmux server (its own
// socket, no user configuration) with one window of a fixed size and
// extended keys on, running one command. The test sends keys by tmux's key
// names and reads the screen back as text, the way a user would see it.
// The server is killed when the object goes, also when the test fails.
//
// The pane's TERM is set by the test, never taken from where the tests run:
// tmux's own entry by default, which lacks back-colour erase (tmux itself
// erases in the current colours), so the viewer draws every blank cell;
// "xterm-256color" for a test that wants the erasing path.
//
// Needs tmux on the PATH; no terminal on standard input is needed (tmux
// provides the pseudo-terminal), so the tests run in CI as well. Reading the
// screen sets the test process's LC_CTYPE to a UTF-8 locale, to tell the
// width of the characters tmux reports.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"

// Polls `condition` every few milliseconds until it holds; false when
// `timeout` passed first.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The text as one word for /bin/sh, in single quotes.
std::string shell_quoted(const std::string& text);

// The rows of a captured screen ("\n"-separated), always 25 of them.
std::vector<std::string> screen_rows(const std::string& screen);
// The rows joined again by "\n".
std::string joined_rows(const std::vector<std::string>& rows);

inline constexpr const char* TMUX_TERM = "tmux-256color";

class TmuxSession {
 public:
  // Starts the server and runs `shell_command` with /bin/sh in `directory`,
  // with TERM set to `term`.
  TmuxSession(const std::string& shell_command, const std::string& directory, int columns = 80, int rows = 25,
              const std::string& term = TMUX_TERM);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The server runs and the pane was created; error() says why not.
  bool ok() const { return started_; }
  const std::string& error() const { return error_; }

  // Keys by tmux's names, each sent as one key: "Escape", "Enter", "C-c",
  // "Down", "S-Right", "C-S-Left", "PageDown", "DC", "BTab".
  bool send_keys(const std::vector<std::string>& keys);
  // Text typed as it stands.
  bool send_text(const std::string& text);
  // Text pasted as a terminal pastes it (tmux's paste buffer, any size,
  // line feeds sent as they are).
  bool paste_text(const std::string& text);
  // Bytes exactly as given, as if the terminal had sent them (a mouse
  // report, a key in a form tmux itself would not send).
  bool send_bytes(const std::string& bytes);

  // The pane as a user sees it: its rows as text (UTF-8, trailing spaces
  // removed) and as one letter per cell in the letters of the test host's
  // test_screen_attrs: ' ' where it shows as a black blank (a space without
  // reverse), 'W' white, 'Y' yellow, 'g' green, 'c' cyan, 'C' cyan reverse,
  // 'R' white reverse, 'd' and 'v' the terminal's own colours without and
  // with reverse, 'm' bold and underlined in the terminal's own colours (a
  // mark without colour), '?' anything else. Rows are joined by "\n".
  struct Screen {
    std::string text;
    std::string looks;
    bool operator==(const Screen&) const = default;
  };
  Screen capture();
  // The pane as tmux holds it: text with the SGR sequences of every cell's
  // attributes (capture-pane -e).
  std::string capture_with_escapes();
  // The background of every cell, one letter each, rows joined by "\n":
  // 'k' black (SGR 40), ' ' the terminal's own, '?' any other colour. A
  // cell that the pane holds as erased and unwritten at a row's end counts
  // as the terminal's own (tmux leaves such cells out of its capture), so
  // the letters tell the truth for a program that, like GNU screen on a
  // terminal without back-colour erase, writes every cell it wants black.
  std::string capture_backgrounds();
  std::string screen() { return capture().text; }

  // Waits until the screen contains `text`, or equals `expected` (text
  // only, or text and looks); false after the timeout, with the last screen
  // in last_screen().
  bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_screen(const std::string& expected, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_screen(const Screen& expected, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  const Screen& last_screen() const { return last_screen_; }

  // A display-message format about the pane, e.g. "#{cursor_flag}",
  // "#{pane_pid}", "#{pane_tty}".
  std::string query(const std::string& format);

  // Copies every byte the pane's programs write to the terminal to the
  // standard input of `shell_command` (run by the server).
  bool pipe_output(const std::string& shell_command);
  // Resets the pane's terminal state (modes, colours, keyboard protocols),
  // as a terminal's own reset does.
  bool reset_terminal();

  // Changes the window's size (the program sees SIGWINCH).
  bool resize(int columns, int rows);

  // Closes the pane as a user closing the terminal would: the program loses
  // its terminal (SIGHUP, and reads that find the other end gone).
  bool kill_pane();

 private:
  bool run(const std::vector<std::string>& arguments, std::string* output = nullptr);
  // The pane's cells with their SGR sequences ("capture-pane -e"), the
  // locale set so that the C library tells each character's width.
  bool read_pane(std::string& raw);

  TempDir scratch_;  // the configuration file
  std::string socket_;
  std::string config_;
  int columns_;
  int rows_;
  bool started_ = false;
  std::string error_;
  Screen last_screen_;
};
