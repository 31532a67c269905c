#include "tests/support/viewer_oracle.h"

#include <clocale>
#include <cwchar>
#include <thread>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

// Columns the terminal gives a character (the same measure the capture of
// TmuxSession uses).
int terminal_width(const std::string& utf8) {
  static const bool wide_aware = [] {
    const std::string name = utf8_locale_name();
    return !name.empty() && std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
  }();
  (void)wide_aware;
  wchar_t wide = 0;
  std::mbstate_t state{};
  if (std::mbrtowc(&wide, utf8.data(), utf8.size(), &state) != utf8.size()) return 1;
  return wcwidth(wide) == 2 ? 2 : 1;
}

bool is_control_text(const std::string& utf8) {
  if (utf8.empty()) return true;
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  if (b0 < 0x20 || b0 == 0x7F) return true;
  // U+0080..U+009F are C2 80..C2 9F in UTF-8.
  return b0 == 0xC2 && utf8.size() >= 2 && static_cast<unsigned char>(utf8[1]) < 0xA0;
}

bool reverse_look(char look) { return look == 'C' || look == 'R'; }

std::string trim_right(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

Screen terminal_screen_of_grid() {
  Screen screen;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    CellGlyph cells[SCREEN_COLUMNS];
    view_screen_row(text_screen(), row, cells);
    const std::string letters = test_screen_attrs(row);
    std::string text;
    std::string looks(SCREEN_COLUMNS, ' ');
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      const CellGlyph& cell = cells[c];
      const char letter = letters[static_cast<std::size_t>(c)];
      switch (cell.kind) {
        case GLYPH_BLANK:
          // Drawn as a space: only a reverse bar shows.
          text += ' ';
          looks[static_cast<std::size_t>(c)] = reverse_look(letter) ? letter : ' ';
          break;
        case GLYPH_SINGLE: {
          std::string utf8;
          const bool converts = cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(cell.bytes), 1), utf8) &&
                                !is_control_text(utf8);
          text += converts ? utf8 : "?";
          looks[static_cast<std::size_t>(c)] = cell.bytes[0] == ' ' && !reverse_look(letter) ? ' ' : letter;
          break;
        }
        case GLYPH_DOUBLE: {
          std::string utf8;
          const bool converts = cell.bytes[0] < 0xF0 &&
                                cp932_to_utf8(std::string_view(reinterpret_cast<const char*>(cell.bytes), 2), utf8) &&
                                !is_control_text(utf8);
          if (!converts) utf8 = "〓";
          text += utf8;
          // The renderer draws both halves in the left half's colours; a
          // character the terminal draws one column wide leaves the second
          // cell a blank in those colours.
          looks[static_cast<std::size_t>(c)] = letter;
          if (c + 1 < SCREEN_COLUMNS) {
            if (terminal_width(utf8) == 2) {
              looks[static_cast<std::size_t>(c + 1)] = letter;
            } else {
              text += ' ';
              looks[static_cast<std::size_t>(c + 1)] = reverse_look(letter) ? letter : ' ';
            }
          }
          ++c;
          break;
        }
        case GLYPH_DOUBLE_RIGHT:
          // A right half without its left (the grid's first column): blank.
          text += ' ';
          break;
      }
    }
    screen.text += (row > 1 ? "\n" : "") + trim_right(text);
    screen.looks += (row > 1 ? "\n" : "") + looks;
  }
  return screen;
}

std::vector<std::string> screen_row_cells(const std::string& row) {
  std::vector<std::string> cells;
  for (std::size_t at = 0; at < row.size();) {
    const auto lead = static_cast<unsigned char>(row[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = row.substr(at, length);
    at += length;
    cells.push_back(character);
    std::string cp932;
    if (length == 1 || !utf8_to_cp932(character, cp932) || cp932.size() != 2) continue;
    // A double-byte character: its second cell, drawn by the terminal or
    // left blank beside it.
    if (terminal_width(character) == 1 && at < row.size() && row[at] == ' ') ++at;
    cells.emplace_back("");
  }
  cells.resize(SCREEN_COLUMNS, " ");
  return cells;
}

OracleRun run_oracle(const std::string& directory, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& host_keys) {
  OracleRun run;
  test_host_reset();
  const LocalMonth now = local_month_now();
  test_set_today(now.year_since_1900, now.month);
  ScopedVariable no_ledgrix("LEDGRIX", nullptr);
  ScopedCurrentDirectory in_data(directory);
  std::string script;
  for (const std::string& key : host_keys) script += (script.empty() ? "" : " ") + key;
  test_push_keys(script.c_str());
  test_on_key_wait([&run] { run.screens.push_back(terminal_screen_of_grid()); });
  std::vector<std::string> argv = {"ledgrix-summary"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  try {
    run.exit_status = run_viewer(argv);
    run.ended = true;
    run.screens.push_back(terminal_screen_of_grid());
  } catch (const KeyScriptExhausted&) {
    // waiting for a key after the last one: its screen is the last recorded
  }
  test_on_key_wait({});
  run.keys_read = host_keys.size() - test_pending_keys();
  run.output = test_stdout();
  return run;
}

std::vector<std::string> host_keys_of(const std::vector<KeyStep>& steps) {
  std::vector<std::string> keys;
  for (const KeyStep& step : steps) keys.push_back(step.host);
  return keys;
}

std::vector<KeyStep> every_view_steps() {
  return {
      // The highlight onto category 1's own row; its entries in the first
      // month, scrolled every way the viewer knows, then ESC.
      {"Down", "DOWN"},
      {"Enter", "RETURN"},
      {"Down", "DOWN"},
      {"S-Down", "S-DOWN"},
      {"C-Down", "C-DOWN"},
      {"PageUp", "ROLLDOWN"},
      {"PageDown", "ROLLUP"},
      {"Left", "LEFT"},
      {"Right", "RIGHT"},
      {"Up", "UP"},
      {"S-Up", "S-UP"},
      {"C-Up", "C-UP"},
      {"Space", "SPACE"},
      {"Tab", "TAB"},
      {"DC", "DEL"},
      {"Escape", "ESC"},
      // A sub-category's entries, closed by RETURN; SHIFT+RETURN on it lists
      // the whole category.
      {"Down", "DOWN"},
      {"Enter", "RETURN"},
      {"Down", "DOWN"},
      {"Enter", "RETURN"},
      {"S-Enter", "S-RETURN"},
      {"C-Down", "C-DOWN"},
      {"Enter", "RETURN"},
      // Every entry of the month (CTRL+RETURN opens on any row).
      {"C-Enter", "C-RETURN"},
      {"Down", "DOWN"},
      {"Right", "RIGHT"},
      {"C-Down", "C-DOWN"},
      {"S-Up", "S-UP"},
      {"Left", "LEFT"},
      {"PageUp", "ROLLDOWN"},
      {"PageDown", "ROLLUP"},
      {"C-Up", "C-UP"},
      {"Escape", "ESC"},
      // The next month's entries.
      {"Right", "RIGHT"},
      {"C-Enter", "C-RETURN"},
      {"Down", "DOWN"},
      {"Escape", "ESC"},
      {"Left", "LEFT"},
      // The pop-up and its window; only DEL closes it.
      {"DC", "DEL"},
      {"Right", "RIGHT"},
      {"S-Right", "S-RIGHT"},
      {"C-Right", "C-RIGHT"},
      {"Right", "RIGHT"},
      {"S-Left", "S-LEFT"},
      {"Escape", "ESC"},
      {"Enter", "RETURN"},
      {"Up", "UP"},
      {"C-Left", "C-LEFT"},
      {"Left", "LEFT"},
      {"DC", "DEL"},
      // With the months of unusual spending marked.
      {"C-S-DC", "C-S-DEL"},
      {"Right", "RIGHT"},
      {"C-Right", "C-RIGHT"},
      {"DC", "DEL"},
      // The savings list (or, when nothing is found, only its search); keys
      // that are harmless in the summary too.
      {"Tab", "TAB"},
      {"Space", "SPACE"},
      {"Down", "DOWN"},
      {"Tab", "TAB"},
      // The summary's own moves, with averages and then totals again.
      {"Space", "SPACE"},
      {"S-Down", "S-DOWN"},
      {"C-Down", "C-DOWN"},
      {"S-Right", "S-RIGHT"},
      {"C-Right", "C-RIGHT"},
      {"Right", "RIGHT"},
      {"Down", "DOWN"},
      {"Up", "UP"},
      {"S-Up", "S-UP"},
      {"C-Up", "C-UP"},
      {"S-Left", "S-LEFT"},
      {"C-Left", "C-LEFT"},
      {"Left", "LEFT"},
      {"Space", "SPACE"},
      // The year before and its first month's entries, then back; there is
      // no later year.
      {"PageUp", "ROLLDOWN"},
      {"C-Enter", "C-RETURN"},
      {"Escape", "ESC"},
      {"PageDown", "ROLLUP"},
      {"PageDown", "ROLLUP"},
  };
}

std::string play_steps(ViewerPane& pane, const std::vector<KeyStep>& steps, const OracleRun& oracle, std::size_t from,
                       std::chrono::milliseconds timeout) {
  if (oracle.screens.size() < steps.size() + 1) {
    return "the oracle read " + std::to_string(oracle.keys_read) + " of " + std::to_string(steps.size()) +
           " keys: the steps do not fit this ledger";
  }
  for (std::size_t i = from; i < steps.size(); ++i) {
    const Screen& expected = oracle.screens[i + 1];
    const bool changes_nothing = expected == oracle.screens[i];
    const long long read_calls = changes_nothing ? pane.read_calls() : -1;
    if (!pane.tmux().send_keys({steps[i].tmux})) return "cannot send " + steps[i].tmux + ": " + pane.tmux().error();
    if (!pane.wait_input_read(timeout))
      return "step " + std::to_string(i) + " (" + steps[i].tmux + "): the program did not read it";
    // A key that changes nothing cannot be seen to have acted: the next
    // one is sent only once the program has handled it and waits again,
    // so that it is not dropped as typed ahead.
    if (changes_nothing && !wait_for_key_wait(pane.program_pid(), read_calls, timeout)) {
      return "step " + std::to_string(i) + " (" + steps[i].tmux + "): the program did not come back to its key wait";
    }
    if (!pane.tmux().wait_for_screen(expected, timeout)) {
      return "step " + std::to_string(i) + " (" + steps[i].tmux + "): the terminal shows\n" +
             describe(pane.tmux().last_screen()) + "\nexpected\n" + describe(expected);
    }
  }
  return "";
}

std::string describe(const Screen& screen) { return screen.text + "\n" + screen.looks; }

Screen top_rows(const Screen& screen, int rows) {
  std::vector<std::string> text = screen_rows(screen.text);
  std::vector<std::string> looks = screen_rows(screen.looks);
  text.resize(static_cast<std::size_t>(rows));
  looks.resize(static_cast<std::size_t>(rows));
  return Screen{joined_rows(text), joined_rows(looks)};
}
