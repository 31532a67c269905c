// The category pop-up. It does not clear the screen: it reshapes what the
// summary left there through the console, deleting the title row so that the
// month labels and total rows move up, writing one row per category over the
// summary's rows and pushing the rest of the summary down by two blank rows.
// Its month window moves on its own; the browser's window stays as it was.
#include "views/category_popup.h"

#include <cstring>

#include "ledger/accounting_year.h"
#include "screen/amount_format.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace {

constexpr int WINDOW_MONTHS = 4;
constexpr int LAST_FIRST_MONTH = 12 - WINDOW_MONTHS + 1;
constexpr int FIRST_CATEGORY_ROW = 5;

constexpr const char* COLOUR_HIGHLIGHT = "\x1b[20m";  // green
constexpr const char* COLOUR_BALANCE = "\x1b[21m";    // yellow
constexpr const char* COLOUR_CATEGORY = "\x1b[22m";   // cyan
constexpr const char* COLOUR_NORMAL = "\x1b[0m";
// 復帰_<del>:
constexpr const char* PROMPT = "\x1b[25;1H\x95\x9c\x8b\x41_<del>:";

// The category rows stand on rows 5..4+M; more than 20 would not fit.
int category_count(const CategoryInfo& info) {
  const int count = info[0].count;
  if (count < 1) return 1;
  return count > MAX_CATEGORIES ? MAX_CATEGORIES : count;
}

int clamp_window(int w) {
  if (w < 1) return 1;
  return w > LAST_FIRST_MONTH ? LAST_FIRST_MONTH : w;
}

// With the highlight switch on, the months of unusually high spending.
bool is_highlighted(int category, int slot, const CategoryInfo& info, const SummaryMatrix& matrix,
                    const OutlierThresholds& thresholds) {
  return thresholds[0] != 0 && is_unusual_month(category, slot, info, matrix, thresholds);
}

void print_category_cells(int category, int w, const CategoryInfo& info, const SummaryMatrix& matrix,
                          const OutlierThresholds& thresholds) {
  for (int slot = w; slot < w + WINDOW_MONTHS; ++slot) {
    console_printf("%s", is_highlighted(category, slot, info, matrix, thresholds) ? COLOUR_HIGHLIGHT
                                                                                   : COLOUR_CATEGORY);
    print_amount_magnitude(matrix[category][0][slot]);
    console_printf(" ");
  }
}

void print_total_cells(const AmountRow& row, int w) {
  for (int slot = w; slot < w + WINDOW_MONTHS; ++slot) {
    print_amount(row[slot]);
    console_printf(" ");
  }
}

// ScanCode and shift state to the new window, or 0 when the key does not
// move it.
int moved_window(ScanCode key, uint8_t shift, int w) {
  const bool ctrl = (shift & CTRL_BIT) != 0;
  const bool shifted = (shift & SHIFT_BIT) != 0;
  if (key == SCAN_RIGHT && w < LAST_FIRST_MONTH) {
    if (ctrl) return LAST_FIRST_MONTH;
    if (shifted) return w + WINDOW_MONTHS < LAST_FIRST_MONTH ? w + WINDOW_MONTHS : LAST_FIRST_MONTH;
    return w + 1;
  }
  if (key == SCAN_LEFT && w > 1) {
    if (ctrl) return 1;
    if (shifted) return w > WINDOW_MONTHS ? w - WINDOW_MONTHS : 1;
    return w - 1;
  }
  return 0;
}

}  // namespace

void redraw_popup_months(int w, const MonthLabels& labels, const CategoryInfo& info,
                         const SummaryMatrix& matrix, const SelectedTotals& totals,
                         const OutlierThresholds& thresholds) {
  w = clamp_window(w);
  console_printf("\x1b[1;17H");
  for (int slot = w; slot < w + WINDOW_MONTHS; ++slot) {
    console_printf("   %6ld   ", static_cast<long>(labels[slot]));
  }
  console_printf("%s\x1b[2;17H", COLOUR_BALANCE);
  print_total_cells(matrix[0][0], w);
  console_printf("%s\x1b[3;17H", COLOUR_NORMAL);
  print_total_cells(totals[0], w);
  console_printf("\x1b[4;17H");
  print_total_cells(totals[1], w);
  const int categories = category_count(info);
  for (int category = 1; category <= categories; ++category) {
    console_printf("\x1b[%d;17H", category + FIRST_CATEGORY_ROW - 1);
    print_category_cells(category, w, info, matrix, thresholds);
  }
  console_printf("%s", COLOUR_NORMAL);
}

int show_category_popup(int first_month, const MonthLabels& labels, const CategoryInfo& info,
                        const SummaryMatrix& matrix, const SelectedTotals& totals,
                        const CategoryNames& names, const OutlierThresholds& thresholds) {
  int w = clamp_window(first_month);
  const int categories = category_count(info);

  // The summary's title goes; its month labels and total rows move up to
  // rows 1..4, where they already show the window's months.
  console_printf("\x1b[1;1H\x1b[1M");
  for (int category = 1; category <= categories; ++category) {
    const CategoryName& name = names[category][0];
    console_printf("\x1b[%d;1H", category + FIRST_CATEGORY_ROW - 1);
    console_printf("%04d %-10.*s ", category * 100, static_cast<int>(strnlen(name.data(), NAME_BYTES - 1)),
                   name.data());
    print_category_cells(category, w, info, matrix, thresholds);
    console_printf("%s", COLOUR_NORMAL);
    print_amount_magnitude(matrix[category][0][0]);
    console_printf("\n");
  }
  // Two blank rows under the categories; the summary's rows below them move
  // down, and what passes the bottom row is lost.
  console_printf("%s\x1b[2L", COLOUR_NORMAL);
  console_printf("%s", PROMPT);

  // Keys typed ahead are all processed, each with its redraw.
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift = read_shift_state();
    if (key == SCAN_DEL) return 0;
    const int new_w = moved_window(key, shift, w);
    if (new_w != 0) {
      w = new_w;
      redraw_popup_months(w, labels, info, matrix, totals, thresholds);
    }
  }
}
