// The summary browser: the program's interactive loop. It owns the figures
// of the accounting year on show and the view of them (the 17-row window
// over the row list, the 4-month window over the year, the highlighted
// cell, totals or averages), reads one key at a time and either moves the
// view, steps to another year or opens one of the sub-views, after which
// it repaints the whole summary from the tables it holds.
#include "views/summary_browser.h"

#include <cstring>

#include "ledger/accounting_year.h"
#include "ledger/display_mode.h"
#include "ledger/month_file.h"
#include "ledger/summary_rows.h"
#include "screen/keyboard.h"
#include "screen/summary_layout.h"
#include "screen/text_screen.h"
#include "views/category_popup.h"
#include "views/detail_viewer.h"
#include "views/savings_list.h"

namespace {

constexpr int WINDOW_ROWS = 17;
constexpr int LAST_WINDOW_ROW = WINDOW_ROWS - 1;
constexpr int LAST_WINDOW_COLUMN = 3;
constexpr int LAST_FIRST_MONTH = 9;  // slots 9..12 are the year's last four months
constexpr int ROW_PAGE = 17;
constexpr int MONTH_PAGE = 4;

// Appends the month-file stem to the data directory, in place. False, with
// the buffer untouched, when the directory has no terminator or the stem
// and its NUL do not fit.
bool append_month_file_stem(PathBuffer& data_dir) {
  std::size_t length = strnlen(data_dir.data(), data_dir.size());
  if (length + sizeof MONTH_FILE_STEM > data_dir.size()) return false;
  std::memcpy(data_dir.data() + length, MONTH_FILE_STEM, sizeof MONTH_FILE_STEM);
  return true;
}

// The labels of a year that could not be read, so that even an empty
// summary names its months: slot i is the (i - 1)th month after the start.
void label_months(int16_t fiscal_year, int16_t start_month, MonthLabels& labels) {
  labels[0] = 0;
  for (int i = 1; i <= 12; ++i) {
    int k = start_month + i - 2;
    labels[i] = (1900 + fiscal_year + k / 12) * 100 + k % 12 + 1;
  }
}

struct Browser {
  const char* prefix;
  const CategoryInfo& info;
  const CategoryNames& names;
  int16_t start_month;
  int16_t latest_year;
  int16_t earliest_year;

  SummaryMatrix matrix{};
  SelectedTotals totals{};
  MonthLabels labels{};
  OutlierThresholds thresholds{};
  RowCodes row_codes{};
  int months_read = 0;  // 0 until a year has been read: nothing to average then
  int16_t display_mode = 0;

  int16_t year_shown = 0;
  int top = 1;
  int first_month = 1;
  int cursor_row = 0;
  int cursor_column = 0;
  int previous_code = 0;
  int previous_row = 0;
  int previous_column = 0;
  int year_step = 0;
  bool reload_pending = true;
  bool redraw_pending = false;
  bool highlight_pending = false;

  int row_count() const { return row_codes[0]; }

  // The window stops where its last row shows the list's last row; a list
  // shorter than the window never moves it from the first row.
  int last_top() const { return row_count() > LAST_WINDOW_ROW ? row_count() - LAST_WINDOW_ROW : 1; }

  int highlighted_code() const {
    int index = top + cursor_row;
    return index <= row_count() ? row_codes[index] : 0;
  }
};

void read_year(Browser& b) {
  int months = read_accounting_year(b.year_shown, b.start_month, b.labels, b.prefix, b.info, b.matrix,
                                    b.totals, b.thresholds);
  if (months != 0) {
    b.months_read = months;
    b.display_mode = 0;
  } else {
    // Nothing of the year could be read and the tables still describe the
    // year shown before the step: show that one again, and from now on it
    // is the earliest year that may be shown, whichever way the step went.
    b.year_shown = static_cast<int16_t>(b.year_shown - b.year_step);
    b.earliest_year = b.year_shown;
  }
  b.year_step = 0;
}

void full_redraw(Browser& b) {
  if (b.reload_pending) {
    b.reload_pending = false;
    read_year(b);
  }
  draw_summary_frame();
  draw_mode_label(b.display_mode);
  draw_summary_body(b.first_month, b.top, b.labels, b.row_codes, b.matrix, b.totals, b.names);
  b.highlight_pending = true;
}

void redraw_body(const Browser& b) {
  draw_summary_body(b.first_month, b.top, b.labels, b.row_codes, b.matrix, b.totals, b.names);
}

// A move inside the window only repaints the cell it leaves and the one it
// reaches.
void leave_cell(Browser& b) {
  b.previous_code = b.highlighted_code() + 1;
  b.previous_row = b.cursor_row;
  b.previous_column = b.cursor_column;
}

// The movement keys. CTRL jumps the window to its end, SHIFT pages it, the
// plain key moves the highlight and, at the window's edge, scrolls by one.
// A move past the list's or the year's end does nothing at all.
void move(Browser& b, ScanCode key, bool shift, bool ctrl) {
  int n = b.row_count();
  switch (key) {
    case SCAN_UP:
      if (b.top == 1 && b.cursor_row == 0) return;
      if (ctrl) {
        b.top = 1;
      } else if (shift) {
        b.top = b.top > ROW_PAGE ? b.top - ROW_PAGE : 1;
      } else if (b.cursor_row > 0) {
        leave_cell(b);
        --b.cursor_row;
        b.highlight_pending = true;
        return;
      } else {
        --b.top;
      }
      break;
    case SCAN_DOWN: {
      // The highlight may go down while the row below it is on the list.
      bool room_below = b.cursor_row < LAST_WINDOW_ROW && b.top + b.cursor_row < n;
      if (b.top >= b.last_top() && !room_below) return;
      if (ctrl) {
        b.top = b.last_top();
      } else if (shift) {
        // A full page while it ends at or before the last window; with fewer
        // than 33 rows n - 32 is below every top, so this goes to the end.
        b.top = b.top < n - 32 ? b.top + ROW_PAGE : b.last_top();
      } else if (room_below) {
        leave_cell(b);
        ++b.cursor_row;
        b.highlight_pending = true;
        return;
      } else {
        ++b.top;
      }
      break;
    }
    case SCAN_LEFT:
      if (b.first_month == 1 && b.cursor_column == 0) return;
      if (ctrl) {
        b.first_month = 1;
      } else if (shift) {
        b.first_month = b.first_month > MONTH_PAGE ? b.first_month - MONTH_PAGE : 1;
      } else if (b.cursor_column > 0) {
        leave_cell(b);
        --b.cursor_column;
        b.highlight_pending = true;
        return;
      } else {
        --b.first_month;
      }
      break;
    case SCAN_RIGHT:
      if (b.first_month == LAST_FIRST_MONTH && b.cursor_column == LAST_WINDOW_COLUMN) return;
      if (ctrl) {
        b.first_month = LAST_FIRST_MONTH;
      } else if (shift) {
        b.first_month = b.first_month < 6 ? b.first_month + MONTH_PAGE : LAST_FIRST_MONTH;
      } else if (b.cursor_column < LAST_WINDOW_COLUMN) {
        leave_cell(b);
        ++b.cursor_column;
        b.highlight_pending = true;
        return;
      } else {
        ++b.first_month;
      }
      break;
    default:
      return;
  }
  // The window moved (possibly onto itself): the body repaints every cell,
  // and the highlight keeps its place on the screen.
  redraw_body(b);
  b.highlight_pending = true;
}

// RETURN: CTRL lists every entry of the month, SHIFT the whole category of
// the row, the plain key the row itself; a separator row lists nothing.
void open_detail_viewer(Browser& b, bool shift, bool ctrl) {
  int code = b.highlighted_code();
  int slot = b.first_month + b.cursor_column;
  if (ctrl) {
    code = 1;
  } else if (shift) {
    code = code / 100 * 100;
  }
  if (code == 0) return;
  int64_t header_total = code == 1 ? 0 : b.matrix[code / 100][code % 100][slot];
  run_detail_viewer(b.labels[slot], static_cast<int16_t>(code), b.prefix, b.names, header_total, b.info);
  b.redraw_pending = true;
}

}  // namespace

int run_summary_browser(PathBuffer& data_dir, int16_t latest_year, int16_t earliest_year,
                        int16_t start_month, const CategoryInfo& info, const CategoryNames& names) {
  // Without the stem no month file can be named; a directory that long never
  // gets past start-up, whose own file names are as long.
  if (!append_month_file_stem(data_dir)) return 0;

  Browser b{data_dir.data(), info, names, start_month, latest_year, earliest_year};
  build_row_codes(info, b.row_codes);
  b.year_shown = latest_year;
  // Until the first read succeeds the summary is an empty year, not
  // whatever the tables held.
  label_months(b.year_shown, start_month, b.labels);

  full_redraw(b);
  for (;;) {
    if (b.highlight_pending) {
      move_highlight(b.previous_code, b.previous_column, b.previous_row, b.cursor_column, b.cursor_row);
      b.previous_code = 0;
      b.highlight_pending = false;
    }

    ScanCode key = read_scan_code();
    uint8_t shift_state = read_shift_state();
    flush_key_buffer();
    bool shift = (shift_state & SHIFT_BIT) != 0;
    bool ctrl = (shift_state & CTRL_BIT) != 0;

    switch (key) {
      case SCAN_ESC:
        return 0;
      case SCAN_TAB:
        if (show_savings_list(b.prefix, info, names) != 0) b.redraw_pending = true;
        break;
      case SCAN_RETURN:
        open_detail_viewer(b, shift, ctrl);
        break;
      case SCAN_SPACE:
        // With no year read there is nothing to average, and no divisor.
        if (b.months_read == 0) break;
        b.display_mode = toggle_display_mode(b.matrix, b.totals, info, b.months_read, b.display_mode);
        draw_mode_label(b.display_mode);
        redraw_body(b);
        b.highlight_pending = true;
        break;
      case SCAN_ROLL_UP:
        b.year_step = 1;
        b.reload_pending = true;
        break;
      case SCAN_ROLL_DOWN:
        b.year_step = -1;
        b.reload_pending = true;
        break;
      case SCAN_DEL:
        b.thresholds[0] = shift && ctrl ? 1 : 0;
        show_category_popup(b.first_month, b.labels, info, b.matrix, b.totals, names, b.thresholds);
        b.redraw_pending = true;
        break;
      case SCAN_UP:
      case SCAN_DOWN:
      case SCAN_LEFT:
      case SCAN_RIGHT:
        move(b, key, shift, ctrl);
        break;
      default:
        break;
    }

    if (b.reload_pending) {
      int target = b.year_shown + b.year_step;
      if (target >= b.earliest_year && target <= b.latest_year) {
        b.year_shown = static_cast<int16_t>(target);
        full_redraw(b);
        continue;
      }
      b.reload_pending = false;
      b.year_step = 0;
    }
    if (b.redraw_pending) {
      b.redraw_pending = false;
      full_redraw(b);
    }
  }
}
