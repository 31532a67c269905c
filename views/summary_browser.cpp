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
#include "views/entry_search.h"
#include "views/help_pages.h"
#include "views/savings_list.h"
#include "views/window_paging.h"
#include "views/year_comparison.h"

namespace {

// Appends the month-file stem to the data directory, in place. False, with
// the buffer untouched, when the directory has no terminator or the stem
// and its NUL do not fit.
bool append_month_file_stem(PathBuffer& data_dir) {
  std::size_t length = strnlen(data_dir.data(), data_dir.size());
  if (length + sizeof MONTH_FILE_STEM > data_dir.size()) return false;
  std::memcpy(data_dir.data() + length, MONTH_FILE_STEM, sizeof MONTH_FILE_STEM);
  return true;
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
  bool key_line_pending = false;  // row 25 holds a message until the next key

  int row_count() const { return row_codes[0]; }

  int highlighted_code() const {
    int index = top + cursor_row;
    return index <= row_count() ? row_codes[index] : 0;
  }
};

void read_year(Browser& b) {
  int months =
      read_accounting_year(b.year_shown, b.start_month, b.labels, b.prefix, b.info, b.matrix, b.totals, b.thresholds);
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

// The cell the highlight leaves, for move_highlight to repaint.
void leave_cell(Browser& b) {
  b.previous_code = b.highlighted_code() + 1;
  b.previous_row = b.cursor_row;
  b.previous_column = b.cursor_column;
}

// The movement keys: UP and DOWN over the row list, LEFT and RIGHT over the
// months of the year.
void move(Browser& b, ScanCode key, bool shift, bool ctrl) {
  const bool rows = key == SCAN_UP || key == SCAN_DOWN;
  Axis axis = rows ? Axis{b.top, b.cursor_row, SUMMARY_WINDOW_ROWS, b.row_count()}
                   : Axis{b.first_month, b.cursor_column, SUMMARY_WINDOW_MONTHS, LAST_MONTH_SLOT};
  const Step step = key == SCAN_UP || key == SCAN_LEFT ? step_back(axis, shift, ctrl) : step_on(axis, shift, ctrl);
  if (step == Step::BLOCKED) return;
  if (step == Step::HIGHLIGHT) {
    // Only the cell the highlight leaves and the one it reaches repaint.
    leave_cell(b);
    (rows ? b.cursor_row : b.cursor_column) = axis.cursor;
  } else {
    // The window moved (possibly onto itself): the body repaints every
    // cell, and the highlight keeps its place on the screen.
    (rows ? b.top : b.first_month) = axis.start;
    redraw_body(b);
  }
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

// F2: the year on show beside the year before. The comparison may step
// the year and move the highlight over the rows; the summary then shows
// that year and that row.
void open_year_comparison(Browser& b) {
  ComparisonPlace place{b.year_shown, b.top, b.cursor_row};
  run_year_comparison(ComparisonSetting{b.prefix, b.info, b.names, b.row_codes, b.start_month, b.earliest_year,
                                        b.latest_year, b.display_mode},
                      place);
  b.top = place.top;
  b.cursor_row = place.cursor_row;
  if (place.year != b.year_shown) {
    // Read as a step of the years from the year the tables hold.
    b.year_step = place.year - b.year_shown;
    b.reload_pending = true;
  } else {
    b.redraw_pending = true;
  }
}

// "/": the search. Its prompt and a message that nothing matched stand on
// row 25 only; the keys' line comes back there with the next key.
void open_entry_search(Browser& b) {
  switch (run_entry_search(b.prefix, b.info, b.names)) {
    case SearchOutcome::CANCELLED:
      draw_summary_key_line();
      break;
    case SearchOutcome::NO_MATCH:
      b.key_line_pending = true;
      break;
    case SearchOutcome::SHOWN:
      b.redraw_pending = true;
      break;
  }
}

bool is_search_key() {
  char text[2];
  return read_key_text(text) == 1 && text[0] == '/';
}

// The browser that runs now, for running_summary_browser; cleared on every
// way out of the loop, exceptions included.
const Browser* running_browser = nullptr;

struct RunningBrowser {
  explicit RunningBrowser(const Browser& b) { running_browser = &b; }
  ~RunningBrowser() { running_browser = nullptr; }
  RunningBrowser(const RunningBrowser&) = delete;
  RunningBrowser& operator=(const RunningBrowser&) = delete;
};

}  // namespace

bool running_summary_browser(SummaryBrowserView& view) {
  const Browser* b = running_browser;
  if (b == nullptr) return false;
  view =
      SummaryBrowserView{b->top,        b->first_month, b->cursor_row, b->cursor_column, b->display_mode, b->year_shown,
                         &b->row_codes, &b->matrix,     &b->totals,    &b->labels,       &b->names};
  return true;
}

int run_summary_browser(PathBuffer& data_dir, int16_t latest_year, int16_t earliest_year, int16_t start_month,
                        const CategoryInfo& info, const CategoryNames& names) {
  // Without the stem no month file can be named; a directory that long never
  // gets past start-up, whose own file names are as long.
  if (!append_month_file_stem(data_dir)) return 0;

  Browser b{data_dir.data(), info, names, start_month, latest_year, earliest_year};
  const RunningBrowser running(b);
  build_row_codes(info, b.row_codes);
  b.year_shown = latest_year;
  // Until the first read succeeds the summary is an empty year, not
  // whatever the tables held.
  label_accounting_year(b.year_shown, start_month, b.labels);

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
    if (b.key_line_pending) {
      b.key_line_pending = false;
      draw_summary_key_line();
    }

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
      case SCAN_F1:
      case SCAN_QUESTION_MARK:
        show_help_window(SUMMARY_HELP);
        break;
      case SCAN_F2:
        open_year_comparison(b);
        break;
      case SCAN_TEXT:
        if (is_search_key()) open_entry_search(b);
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
