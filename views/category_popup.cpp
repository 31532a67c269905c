// The category pop-up. It does not clear the screen: it reshapes what the
// summary left there through the console, deleting the title row so that the
// month labels and total rows move up, writing one row per category over the
// summary's rows and pushing the rest of the summary down by two blank rows.
// Its month window moves on its own; the browser's window stays as it was.
#include "views/category_popup.h"

#include "ledger/accounting_year.h"
#include "screen/amount_format.h"
#include "screen/console.h"
#include "screen/console_escapes.h"
#include "screen/keyboard.h"
#include "screen/summary_layout.h"
#include "views/help_pages.h"
#include "views/window_paging.h"

namespace {

// The pop-up's month columns stand where the summary's do.
constexpr int WINDOW_MONTHS = SUMMARY_WINDOW_MONTHS;
constexpr int LAST_FIRST_MONTH = last_window_start(LAST_MONTH_SLOT, WINDOW_MONTHS);  // 9
constexpr int FIRST_CATEGORY_ROW = 5;

constexpr const char* COLOUR_HIGHLIGHT = ESC_COLOUR_GREEN;
constexpr const char* COLOUR_BALANCE = ESC_COLOUR_YELLOW;
constexpr const char* COLOUR_CATEGORY = ESC_COLOUR_CYAN;
// 復帰_<del>:, on row 25
constexpr const char* PROMPT = "\x95\x9c\x8b\x41_<del>:";
constexpr int PROMPT_ROW = 25;
// The month columns start after the row heading. Every figure has eleven
// columns after a blank one (the heading's last column, or the space after
// the cell before), so that the slot-0 figure ends on column 75, where the
// summary's does.
constexpr int MONTHS_COLUMN = 17;
constexpr FigureField CELL_FIELD = SPACED_FIELD;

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
    console_escape(is_highlighted(category, slot, info, matrix, thresholds) ? COLOUR_HIGHLIGHT : COLOUR_CATEGORY);
    print_figure(matrix[category][0][slot], FigureSign::MAGNITUDE, CELL_FIELD);
    console_printf(" ");
  }
}

void print_total_cells(const AmountRow& row, int w) {
  for (int slot = w; slot < w + WINDOW_MONTHS; ++slot) {
    print_figure(row[slot], FigureSign::SIGNED, CELL_FIELD);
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
    if (shifted) return page_forward(w, WINDOW_MONTHS, LAST_FIRST_MONTH);
    return w + 1;
  }
  if (key == SCAN_LEFT && w > 1) {
    if (ctrl) return 1;
    if (shifted) return page_back(w, WINDOW_MONTHS);
    return w - 1;
  }
  return 0;
}

}  // namespace

void redraw_popup_months(int w, const MonthLabels& labels, const CategoryInfo& info, const SummaryMatrix& matrix,
                         const SelectedTotals& totals, const OutlierThresholds& thresholds) {
  w = clamp_window(w);
  console_cursor_to(1, MONTHS_COLUMN);
  for (int slot = w; slot < w + WINDOW_MONTHS; ++slot) {
    console_printf("   %6ld   ", static_cast<long>(labels[slot]));
  }
  // Rows 2..4 are the summary's own, moved up: a summary figure shown as
  // twelve "*" also covers the blank column before the pop-up's first cell,
  // so that column is cleared with them.
  console_escape(COLOUR_BALANCE);
  console_cursor_to(2, MONTHS_COLUMN - 1);
  console_printf(" ");
  print_total_cells(matrix[0][0], w);
  console_escape(ESC_COLOUR_NORMAL);
  console_cursor_to(3, MONTHS_COLUMN - 1);
  console_printf(" ");
  print_total_cells(totals[0], w);
  console_cursor_to(4, MONTHS_COLUMN - 1);
  console_printf(" ");
  print_total_cells(totals[1], w);
  for (int category = 1; category <= info[0].count; ++category) {
    console_cursor_to(category + FIRST_CATEGORY_ROW - 1, MONTHS_COLUMN);
    print_category_cells(category, w, info, matrix, thresholds);
  }
  console_escape(ESC_COLOUR_NORMAL);
}

int show_category_popup(int first_month, const MonthLabels& labels, const CategoryInfo& info,
                        const SummaryMatrix& matrix, const SelectedTotals& totals, const CategoryNames& names,
                        const OutlierThresholds& thresholds) {
  int w = clamp_window(first_month);

  // The summary's title goes; its month labels and total rows move up to
  // rows 1..4, where they already show the window's months.
  console_cursor_to(1, 1);
  console_delete_lines(1);
  // The category rows stand on rows 5..4+M: at most 20 of them, which the
  // category file's reader guarantees.
  for (int category = 1; category <= info[0].count; ++category) {
    char heading[ROW_HEADING_BYTES];
    format_row_heading(category * 100, names[category][0], heading);
    console_cursor_to(category + FIRST_CATEGORY_ROW - 1, 1);
    console_printf("%s", heading);
    print_category_cells(category, w, info, matrix, thresholds);
    console_escape(ESC_COLOUR_NORMAL);
    print_figure(matrix[category][0][0], FigureSign::MAGNITUDE, CELL_FIELD);
    console_printf("\n");
  }
  // Two blank rows under the categories; the summary's rows below them move
  // down, and what passes the bottom row is lost.
  console_escape(ESC_COLOUR_NORMAL);
  console_insert_lines(2);
  console_cursor_to(PROMPT_ROW, 1);
  console_printf("%s", PROMPT);

  // Keys typed ahead are all processed, each with its redraw.
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift = read_shift_state();
    if (key == SCAN_DEL) return 0;
    if (is_help_key(key)) {
      show_help_window(CATEGORY_POPUP_HELP);
      continue;
    }
    const int new_w = moved_window(key, shift, w);
    if (new_w != 0) {
      w = new_w;
      redraw_popup_months(w, labels, info, matrix, totals, thresholds);
    }
  }
}
