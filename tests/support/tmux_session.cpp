// Each tmux command is its own client process, started with posix_spawn
// (no shell, so no quoting) against the session's private socket, with
// standard input from /dev/null and the output read back through pipes.
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// One fixed name is enough, since each TmuxSession has a server of its own behind its own socket.
constexpr const char* SESSION = "e2e";

// Reads both pipes to their end without letting either fill up.
void read_both(int out_fd, int err_fd, std::string& out, std::string& err) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) == -1) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not only POLLIN: a closed write end may report just a hang-up, and the
      // read below then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips an entry with a negative descriptor, so a finished pipe no longer wakes the
        // loop while the other one is still open.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

// The environment of the tmux clients: the test's own, without the
// variables that would tie them to a tmux the test itself may run in.
std::vector<std::string> client_environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The '=' belongs to the comparison, so that only these two variables go and others that
    // merely start with the same letters stay.
    if (std::strncmp(*entry, "TMUX=", 5) == 0 || std::strncmp(*entry, "TMUX_PANE=", 10) == 0) continue;
    variables.emplace_back(*entry);
  }
  return variables;
}

std::string trim_right(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tried before the clock is read, so it runs at least once even with a
    // timeout of zero. A slow condition can overrun the timeout, because it is never interrupted.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TmuxSession::TmuxSession(const std::string& shell_command, const std::string& directory, int columns, int rows,
                         const std::string& term)
    : columns_(columns), rows_(rows) {
  // The scratch directory's name is unique among all processes and of one
  // length: so is the server's socket.
  socket_ = "ledgrix-e2e-" + std::filesystem::path(scratch_.path()).filename().string();
  config_ = scratch_.file("tmux.conf");
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  // Read when the server starts, before the pane exists, so the program
  // never sees a status line or a size change it did not ask for.
  scratch_.write("tmux.conf",
                 "set -g default-shell /bin/sh\n"
                 "set -g status off\n"
                 "set -g default-terminal " +
                     shell_quoted(term) +
                     "\n"
                     "set -g extended-keys on\n"
                     "set -g default-size " +
                     size +
                     "\n"
                     "set -g remain-on-exit off\n"
                     "set -s escape-time 0\n");
  // run() puts socket_ and config_ on the command line, so both must be set and the file written
  // before this call. With -d the client does not attach and returns once the session exists; on
  // failure error_ holds the reason.
  started_ = run({"new-session", "-d", "-s", SESSION, "-x", std::to_string(columns), "-y", std::to_string(rows), "-c",
                  directory, shell_command});
}

// scratch_ is destroyed only after this body, so the configuration file named on the command line
// still exists for this last client.
TmuxSession::~TmuxSession() {
  // Ends the pane's processes (they get SIGHUP) and the server with them.
  run({"kill-server"});
}

// Runs one tmux client to its end and returns true only when it exits with status 0. The other
// methods go through here, so error_ describes the latest failure of any of them; a success does
// not clear it.
bool TmuxSession::run(const std::vector<std::string>& arguments, std::string* output) {
  std::vector<std::string> words = {"tmux", "-u", "-L", socket_, "-f", config_};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, as envp does into `environment`; neither vector may
  // change or go away before posix_spawnp returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = client_environment();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) == -1) {
    error_ = "pipe failed";
    return false;
  }
  if (pipe(err_pipe) == -1) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    error_ = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The actions run in the order they were added, so the originals are closed only after they were
  // copied to standard output and error. A write end left open in a process that lives on, such as
  // the server, would keep read_both from ever seeing the end.
  for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, which is why strerror below is
  // given `spawned`.
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's own write ends must be closed before reading, or the pipes would never reach
  // their end and read_both would wait forever.
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::string out;
  std::string err;
  if (spawned == 0) read_both(out_pipe[0], err_pipe[0], out, err);
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (spawned != 0) {
    error_ = std::string("cannot start tmux: ") + std::strerror(spawned);
    return false;
  }
  int status = 0;
  // Waiting comes after the reading: a child blocked on a full pipe would never exit.
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
  // The output is handed over even when the command then counts as failed, but it is left
  // untouched when tmux could not be started.
  if (output != nullptr) *output = out;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error_ = "tmux " + (arguments.empty() ? std::string() : arguments[0]) + " failed: " + err;
    return false;
  }
  return true;
}

bool TmuxSession::send_keys(const std::vector<std::string>& keys) {
  // One client per key keeps the keys in order. The first failure stops the loop, and the keys
  // before it stay sent.
  for (const std::string& key : keys) {
    if (!run({"send-keys", "-t", SESSION, key})) return false;
  }
  return true;
}

// With -l tmux does not look up key names, so "Enter" types five letters.
bool TmuxSession::send_text(const std::string& text) { return run({"send-keys", "-t", SESSION, "-l", text}); }

bool TmuxSession::paste_text(const std::string& text) {
  // The text travels through a file, so its size is not bound by the limit on command-line
  // arguments. -r keeps line feeds from being turned into carriage returns, and -d drops the
  // buffer after use. The file is removed whether or not the paste worked.
  const std::string file = scratch_.file("paste");
  scratch_.write("paste", text);
  const bool pasted =
      run({"load-buffer", "-b", "paste", file}) && run({"paste-buffer", "-r", "-d", "-b", "paste", "-t", SESSION});
  scratch_.remove("paste");
  return pasted;
}

bool TmuxSession::send_bytes(const std::string& bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", SESSION, "-H"};
  // The unsigned type matters: a negative char would be widened to a number of eight hex digits,
  // and "%02x" would no longer give two. Byte 0x1B becomes the argument "1b".
  for (unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    arguments.emplace_back(hex);
  }
  return run(arguments);
}

namespace {

// What one cell looks like, in the test host's letters.
char look_of(bool space, int foreground, bool reverse, bool bold, bool underline) {
  // A plain space shows no foreground, so its colour and boldness are ignored; reverse or
  // underline would make it visible. The background is not judged here but in capture_backgrounds.
  if (space && !reverse && !underline) return ' ';
  // Bold and underlined in the terminal's own colour: a mark without colour.
  if (bold || underline) return bold && underline && !reverse && foreground == -1 ? 'm' : '?';
  if (reverse) return foreground == 6 ? 'C' : foreground == 7 ? 'R' : foreground == -1 ? 'v' : '?';
  switch (foreground) {
    case 7:
      return 'W';
    case 3:
      return 'Y';
    case 2:
      return 'g';
    case 6:
      return 'c';
    case -1:
      return 'd';  // the terminal's own colour: only without colours (NO_COLOR)
    default:
      return '?';
  }
}

// Colours of "capture-pane -e" output: SGR sequences that change the state
// the cells after them are drawn in, carried from row to row.
struct Pen {
  // -1 is the terminal's own colour and 0 to 7 are the standard ones. Bright and extended colours
  // get values outside that range, so that look_of answers '?' for them.
  int foreground = -1;
  int background = -1;
  bool reverse = false;
  bool bold = false;
  bool underline = false;

  void apply(const std::string& parameters) {
    std::vector<int> values;
    std::string number;
    // The added ';' closes the last number. Empty parameters thus give a single 0, and "ESC [ m"
    // resets the pen just as "ESC [ 0 m" does.
    for (char ch : parameters + ";") {
      if (ch == ';' || ch == ':') {
        values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        number.clear();
      } else {
        number += ch;
      }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const int v = values[i];
      if (v == 0) {
        foreground = -1;
        background = -1;
        reverse = false;
        bold = false;
        underline = false;
      } else if (v == 1 || v == 22) {
        bold = v == 1;
      } else if (v == 4 || v == 24) {
        underline = v == 4;
      } else if (v == 7) {
        reverse = true;
      } else if (v == 27) {
        reverse = false;
      } else if (v >= 30 && v <= 37) {
        foreground = v - 30;
      } else if (v == 39 || (v >= 90 && v <= 97)) {
        // Bright colours land on 190 to 197 and so cannot be taken for the standard ones: 93 gives
        // 193, not yellow's 3.
        foreground = v == 39 ? -1 : 100 + v;
      } else if (v >= 40 && v <= 47) {
        background = v - 40;
      } else if (v == 49 || (v >= 100 && v <= 107)) {
        background = v == 49 ? -1 : 100 + v;
      } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
        // The colour's own arguments must be stepped over, or they would be read as attributes.
        // For "38;5;1" the skip is 2, so the final 1 does not switch bold on; the form with 2 has
        // three components and skips 4.
        const std::size_t skip = values[i + 1] == 5 ? 2 : values[i + 1] == 2 ? 4 : 1;
        if (v == 38) foreground = 1000;
        if (v == 48) background = 1000;
        i += skip;
      }
    }
  }
};

// Each cell of a "capture-pane -e" output in order: `cell` gets the row, the
// character (UTF-8), the columns the terminal gives it and the pen it is
// drawn with; `row_end` is called after each of the `rows` rows.
void walk_capture(const std::string& raw, int rows,
                  const std::function<void(int, const std::string&, int, const Pen&)>& cell,
                  const std::function<void(int)>& row_end) {
  // The pen lives outside the row loop, because a row may rely on colours set in an earlier one.
  Pen pen;
  std::size_t at = 0;
  for (int row = 0; row < rows; ++row) {
    while (at < raw.size() && raw[at] != '\n') {
      if (raw[at] == '\x1b' && at + 1 < raw.size() && raw[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < raw.size() && !(raw[end] >= 0x40 && raw[end] <= 0x7e)) ++end;
        // Only sequences ending in 'm' touch the pen; other CSI sequences are passed over without
        // producing a cell. An unfinished one moves `at` past the end, which ends the row.
        if (end < raw.size() && raw[end] == 'm') pen.apply(raw.substr(at + 2, end - at - 2));
        at = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(raw[at]);
      // The first byte alone gives the length: 0xE3 means three bytes. At the end of the capture
      // substr returns just what is left.
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string character = raw.substr(at, length);
      at += length;
      wchar_t wide = 0;
      std::mbstate_t state{};
      int width = 1;
      // Decoding depends on the LC_CTYPE that read_pane sets. A character that does not decode as
      // a whole counts as one column.
      if (std::mbrtowc(&wide, character.data(), character.size(), &state) == character.size()) {
        width = wcwidth(wide) == 2 ? 2 : 1;
      }
      cell(row, character, width, pen);
    }
    // Running past the end does no harm, since each read of `raw` is guarded by its size. Rows
    // that the capture lacks still get their row_end call and come out empty.
    ++at;  // the line's end
    row_end(row);
  }
}

}  // namespace

std::string TmuxSession::capture_with_escapes() {
  std::string raw;
  if (!read_pane(raw)) return "";
  return raw;
}

std::string TmuxSession::capture_backgrounds() {
  std::string raw;
  if (!read_pane(raw)) return "";
  std::string letters;
  std::string line;
  walk_capture(
      raw, rows_,
      [&](int, const std::string&, int width, const Pen& pen) {
        const char letter = pen.background == 0 ? 'k' : pen.background == -1 ? ' ' : '?';
        // A character two columns wide adds two letters, so that a letter's place in the line is
        // its screen column.
        line.append(static_cast<std::size_t>(width), letter);
      },
      [&](int row) {
        // Cells missing at the row's end are filled up with ' ', which gives every row exactly
        // columns_ letters.
        line.resize(static_cast<std::size_t>(columns_), ' ');
        letters += (row > 0 ? "\n" : "") + line;
        line.clear();
      });
  return letters;
}

// The locale is set once per process, at the first read, and must be in place before walk_capture
// measures widths. In the command, -e keeps the colours and -N the trailing spaces, without which
// coloured blanks at a row's end would be lost.
bool TmuxSession::read_pane(std::string& raw) {
  // Widths are told by the C library, in a UTF-8 locale.
  static const bool wide_aware = [] {
    const std::string name = utf8_locale_name();
    return !name.empty() && std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
  }();
  (void)wide_aware;
  return run({"capture-pane", "-p", "-e", "-N", "-t", SESSION}, &raw);
}

TmuxSession::Screen TmuxSession::capture() {
  std::string raw;
  // A failed read gives an empty Screen; the wait functions simply poll again, and error() tells
  // the cause.
  if (!read_pane(raw)) return Screen{};
  Screen screen;
  std::string text;
  std::string looks;
  walk_capture(
      raw, rows_,
      [&](int, const std::string& character, int width, const Pen& pen) {
        text += character;
        for (int i = 0; i < width; ++i)
          looks += look_of(character == " ", pen.foreground, pen.reverse, pen.bold, pen.underline);
      },
      [&](int row) {
        // The looks keep their full width while the text is trimmed, so a reversed blank at a
        // row's end still shows in the looks.
        looks.resize(static_cast<std::size_t>(columns_), ' ');
        screen.text += (row > 0 ? "\n" : "") + trim_right(text);
        screen.looks += (row > 0 ? "\n" : "") + looks;
        text.clear();
        looks.clear();
      });
  return screen;
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        // Each poll stores its capture, so after a timeout last_screen() shows the screen that was
        // last compared. The search runs over the joined rows: text that wraps is found only if
        // `text` holds the "\n" too.
        last_screen_ = capture();
        return last_screen_.text.find(text) != std::string::npos;
      },
      timeout);
}

bool TmuxSession::wait_for_screen(const std::string& expected, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        last_screen_ = capture();
        // The whole screen must match, blank rows included: a pane of 25 rows gives 24 line feeds,
        // and `expected` needs them all.
        return last_screen_.text == expected;
      },
      timeout);
}

bool TmuxSession::wait_for_screen(const Screen& expected, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        last_screen_ = capture();
        return last_screen_ == expected;
      },
      timeout);
}

std::string TmuxSession::query(const std::string& format) {
  std::string out;
  if (!run({"display-message", "-p", "-t", SESSION, format}, &out)) return "";
  // Only the first line counts. Without a line feed find gives npos, and substr then takes the
  // whole output.
  return trim_right(out.substr(0, out.find('\n')));
}

bool TmuxSession::pipe_output(const std::string& shell_command) {
  return run({"pipe-pane", "-O", "-t", SESSION, shell_command});
}

bool TmuxSession::reset_terminal() { return run({"send-keys", "-R", "-t", SESSION}); }

bool TmuxSession::resize(int columns, int rows) {
  // The new size is stored first, because later captures walk rows_ rows and pad to columns_
  // letters.
  columns_ = columns;
  rows_ = rows;
  return run({"resize-window", "-t", SESSION, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The pane is killed only if the second window could be made. -d keeps the new window in the
// background, and ":0" names the first window by its index.
bool TmuxSession::kill_pane() {
  // The server would end with its last pane; a second window keeps it
  // running, so that the test can still ask it things.
  return run({"new-window", "-d", "-t", SESSION, "sleep 60"}) && run({"kill-pane", "-t", std::string(SESSION) + ":0"});
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word opened again: it's becomes 'it'\''s'.
    if (ch == '\'') out += "'\\''";
    else out += ch;
  }
  return out + "'";
}

std::vector<std::string> screen_rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // getline yields no line for an empty last row, so a blank bottom row is restored here. Longer
  // screens are cut to 25 rows.
  rows.resize(25);
  return rows;
}

std::string joined_rows(const std::vector<std::string>& rows) {
  std::string text;
  // The line feed goes before each row but the first, so a captured screen of 25 rows comes back
  // unchanged from screen_rows and this.
  for (std::size_t i = 0; i < rows.size(); ++i) text += (i > 0 ? "\n" : "") + rows[i];
  return text;
}
