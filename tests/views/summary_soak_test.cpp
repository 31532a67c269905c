// A long random session on the test host: 100,000 random keys (every scan
// code with every shift state) over a random ledger, through the summary
// and all its sub-views. Each time the summary waits for a key: the window
// lies inside the row list and the year, the highlight lies inside the
// window and on the list, it is the only highlighted cell, and the screen
// equals what a full redraw from the browser's state draws - so no move,
// scroll, sub-view or year step leaves a stale cell behind.
//
// LEDGRIX_SOAK_KEYS sets the number of keys (the sanitizer build runs fewer),
// LEDGRIX_SOAK_SEED repeats a run whose seed the test printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/cell_grid.h"
#include "host/test/test_host.h"
#include "ledger/display_mode.h"
#include "screen/summary_layout.h"
#include "screen/text_screen.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "views/summary_browser.h"

namespace {

constexpr int TODAY_YEAR = 126;  // December 2026
constexpr int TODAY_MONTH = 12;

unsigned long from_environment(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

// A ledger of random shape: 1 to 20 categories of 1 to 20 sub-categories,
// three years of months of which some are missing, entries mostly valid,
// some out of range, some with amounts as large as the field holds. This
// month has an income entry, so that the savings list always shows.
void write_random_ledger(const TempDir& dir, std::mt19937& random) {
  auto below = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  const int categories = below(4) == 0 ? below(4) + 1 : below(20) + 1;
  std::vector<int> counts;
  std::string file;
  std::string profile;
  for (int j = 1; j <= categories; ++j) {
    counts.push_back(below(3) == 0 ? below(20) + 1 : below(4) + 1);
    file += (j == 1 || below(4) == 0 ? "+" : "-") + std::string(j % 3 == 0 ? sjis("食費") : "C") + std::to_string(j) +
            "\r\n";
    for (int s = 1; s <= counts.back(); ++s) file += (s > 1 ? "," : "") + std::string("s") + std::to_string(s);
    file += "\r\n";
    profile += below(3) == 0 ? "1," : "0,";
  }
  dir.write("LEDGRIX.DAT", file + "\r\n");
  dir.write("HIMOKSUM.PRF", profile + "\r\n");
  for (int back = 0; back < 36; ++back) {
    const int index = TODAY_YEAR * 12 + TODAY_MONTH - 1 - back;
    const int year = index / 12;
    const int month = index % 12 + 1;
    if (back > 0 && below(4) == 0) continue;  // a month without a file
    std::string entries;
    if (back == 0) entries += ledger_record(month, 1, 1, 1, 100000);
    const int count = below(3) == 0 ? below(200) : below(30);
    for (int e = 0; e < count; ++e) {
      int category = below(categories) + 1;
      int subcategory = below(counts[static_cast<std::size_t>(category - 1)]) + 1;
      if (below(40) == 0) category = below(30);
      if (below(40) == 0) subcategory = below(30);
      int32_t amount = below(100) == 0 ? 999999999 : below(3000000) - 1500000;
      entries += ledger_record(month, below(28) + 1, category, subcategory, amount);
    }
    dir.write(month_file_name(year, month), entries);
  }
}

std::string key_name(int scan, int shift) {
  static const char* const names[] = {"ESC", "TAB", "RETURN", "SPACE", "ROLLUP", "ROLLDOWN",
                                      "DEL", "UP",  "DOWN",   "LEFT",  "RIGHT"};
  static const char* const shifts[] = {"", "S-", "C-", "C-S-"};
  return std::string(shifts[shift]) + names[scan];
}

struct SoakFailure {
  std::string what;
};

// The summary as a full redraw from the browser's state draws it, on the
// one grid; the grid as it was is handed back.
TextScreen full_redraw(const SummaryBrowserView& view) {
  const TextScreen shown = text_screen();
  draw_summary_frame();
  draw_mode_label(view.display_mode);
  draw_summary_body(view.first_month, view.top, *view.labels, *view.row_codes, *view.matrix, *view.totals, *view.names);
  move_highlight(0, 0, 0, view.cursor_column, view.cursor_row);
  const TextScreen redrawn = text_screen();
  text_screen() = shown;
  return redrawn;
}

// A cell shows nothing but the background: a blank, or a space, without
// reverse video.
bool looks_blank(const CellGlyph& cell) {
  const bool space = cell.kind == GLYPH_BLANK || (cell.kind == GLYPH_SINGLE && cell.bytes[0] == ' ');
  return space && (cell.shows_nothing || !cell.reverse);
}

// Two grids show the same row (a blank is a blank whatever its attribute:
// the highlight leaves a separator row in white, a redraw draws it blank).
bool same_looking_row(const TextScreen& a, const TextScreen& b, int row) {
  CellGlyph left[SCREEN_COLUMNS];
  CellGlyph right[SCREEN_COLUMNS];
  view_screen_row(a, row, left);
  view_screen_row(b, row, right);
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    const CellGlyph& x = left[c];
    const CellGlyph& y = right[c];
    if (looks_blank(x) && looks_blank(y)) continue;
    if (x.kind != y.kind || x.bytes[0] != y.bytes[0] || x.bytes[1] != y.bytes[1] || x.colour != y.colour ||
        x.reverse != y.reverse || x.shows_nothing != y.shows_nothing) {
      return false;
    }
  }
  return true;
}

// What is wrong with the summary as it waits for a key; "" when nothing is.
std::string summary_fault(const SummaryBrowserView& view) {
  const int n = (*view.row_codes)[0];
  const int last_top = n > 16 ? n - 16 : 1;
  char text[200];
  std::snprintf(text, sizeof text, "top %d, first month %d, highlight row %d column %d, %d rows", view.top,
                view.first_month, view.cursor_row, view.cursor_column, n);
  const std::string state = text;
  if (view.top < 1 || view.top > last_top) return "the window leaves the row list: " + state;
  if (view.first_month < 1 || view.first_month > 9) return "the window leaves the year: " + state;
  if (view.cursor_row < 0 || view.cursor_row > 16 || view.cursor_column < 0 || view.cursor_column > 3) {
    return "the highlight leaves the window: " + state;
  }
  if (view.top + view.cursor_row > n) return "the highlight lies past the row list: " + state;
  // Exactly the twelve cells of the highlight are white reverse.
  for (int row = 7; row <= 23; ++row) {
    const std::string looks = test_screen_attrs(row);
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const bool highlighted =
          row == 7 + view.cursor_row && column >= 17 + 12 * view.cursor_column && column < 29 + 12 * view.cursor_column;
      if ((looks[static_cast<std::size_t>(column - 1)] == 'R') != highlighted) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) +
               (highlighted ? " is not highlighted: " : " is highlighted too: ") + state;
      }
    }
  }
  const TextScreen redrawn = full_redraw(view);
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    if (!same_looking_row(text_screen(), redrawn, row)) {
      const TextScreen shown = text_screen();
      text_screen() = redrawn;
      const std::string expected = test_screen_row(row);
      const std::string expected_looks = test_screen_attrs(row);
      text_screen() = shown;
      return "row " + std::to_string(row) + " differs from a full redraw (" + state + "):\n  shows  \"" +
             test_screen_row(row) + "\"\n         \"" + test_screen_attrs(row) + "\"\n  redraw \"" + expected +
             "\"\n         \"" + expected_looks + "\"";
    }
  }
  return "";
}

TEST(SummarySoak, RandomKeysKeepTheHighlightInsideAndTheScreenAsAFullRedraw) {
  const unsigned long keys = from_environment("LEDGRIX_SOAK_KEYS", 100000);
  const unsigned seed = static_cast<unsigned>(from_environment("LEDGRIX_SOAK_SEED", std::random_device{}()));
  std::cout << "soak seed " << seed << ", " << keys << " keys (LEDGRIX_SOAK_SEED=" << seed << " repeats this run)"
            << std::endl;
  RecordProperty("soak_seed", static_cast<int>(seed));
  std::mt19937 random(seed);
  TempDir dir;
  write_random_ledger(dir, random);
  const std::string start_month = std::to_string(random() % 12 + 1);

  test_host_reset();
  test_set_today(TODAY_YEAR, TODAY_MONTH);
  ScopedVariable no_ledgrix("LEDGRIX", nullptr);
  ScopedCurrentDirectory in_data(dir.path());
  unsigned long sent = 0;
  unsigned long summary_checks = 0;
  std::string last_keys;  // the last few, for the report
  test_on_key_wait([&] {
    if (sent == keys) return;  // no key left: the run ends
    const std::string help = test_screen_row(SCREEN_ROWS);
    const bool in_summary = help.rfind("終了_<esc>:", 0) == 0;
    if (in_summary) {
      SummaryBrowserView view{};
      if (!running_summary_browser(view)) throw SoakFailure{"the summary shows but no browser runs"};
      const std::string fault = summary_fault(view);
      ++summary_checks;
      if (!fault.empty()) throw SoakFailure{fault};
    }
    int scan = static_cast<int>(random() % 11);
    // ESC would quit the summary; elsewhere it is one more key.
    while (in_summary && scan == 0) scan = static_cast<int>(random() % 11);
    const std::string key = key_name(scan, static_cast<int>(random() % 4));
    test_push_keys(key.c_str());
    ++sent;
    last_keys = (last_keys.size() > 120 ? last_keys.substr(last_keys.find(' ', 40) + 1) : last_keys) + key + " ";
  });
  try {
    run_viewer({"ledgrix-summary", start_month});
    ADD_FAILURE() << "the program ended after " << sent << " keys";
  } catch (const KeyScriptExhausted&) {
    // every key sent and acted on
  } catch (const SoakFailure& failure) {
    ADD_FAILURE() << failure.what << "\nafter key " << sent << " (seed " << seed << ", start month " << start_month
                  << "); the last keys: " << last_keys << "\n"
                  << test_screen_text();
  }
  test_on_key_wait({});
  EXPECT_EQ(sent, keys);
  EXPECT_GT(summary_checks, keys / 4) << "the session hardly stayed in the summary";
}

}  // namespace
