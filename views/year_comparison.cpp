// The year comparison: both years are read into their own tables when the
// view opens and at each step of the years; the screen is then drawn from
// them. The window over the row list and its highlight move as the
// summary's do, with the same keys.
#include "views/year_comparison.h"

#include <cstdio>
#include <cstring>

#include "ledger/display_mode.h"
#include "ledger/year_comparison.h"
#include "screen/amount_format.h"
#include "screen/keyboard.h"
#include "screen/summary_layout.h"
#include "screen/text_screen.h"
#include "views/help_pages.h"
#include "views/window_paging.h"

namespace {

constexpr int TITLE_ROW = 1;
constexpr int HEADER_ROW = 2;
constexpr int FIRST_SELECTED_ROW = 3;
constexpr int RULE_ROW = 6;
constexpr int WINDOW_FIRST_ROW = 7;
constexpr int KEYS_ROW = 25;
constexpr int RULE_COLUMNS = 75;

// The figures: three amounts side by side, as the summary's, then the
// percentage right after the change.
constexpr int LAST_YEAR_COLUMN = 16;
constexpr int THIS_YEAR_COLUMN = 28;
constexpr int CHANGE_COLUMN = 40;
constexpr int PERCENT_COLUMN = 52;
constexpr FigureField AMOUNT_FIELD = ADJOINING_FIELD;
constexpr int PERCENT_WIDTH = 9;
constexpr int ROW_END_COLUMN = PERCENT_COLUMN + PERCENT_WIDTH - 1;
static_assert(LAST_YEAR_COLUMN + AMOUNT_FIELD.width == THIS_YEAR_COLUMN);
static_assert(THIS_YEAR_COLUMN + AMOUNT_FIELD.width == CHANGE_COLUMN);
static_assert(CHANGE_COLUMN + AMOUNT_FIELD.width == PERCENT_COLUMN);
// The highlight covers this year's figure as the summary's covers a month:
// the twelve cells one column right of the field, where its digits stand.
constexpr int HIGHLIGHT_COLUMN = THIS_YEAR_COLUMN + 1;
constexpr int HIGHLIGHT_CELLS = 12;

// 前年比較
constexpr char TITLE[] = "\x91\x4f\x94\x4e\x94\xe4\x8a\x72";
constexpr int TITLE_TEXT_COLUMN = 10;
// 前年度は集計できる年度の外です。比較はありません
constexpr char NO_YEAR_BEFORE[] =
    "\x91\x4f\x94\x4e\x93\x78\x82\xcd\x8f\x57\x8c\x76\x82\xc5\x82\xab\x82\xe9\x94\x4e\x93\x78\x82\xcc\x8a\x4f\x82\xc5"
    "\x82\xb7\x81\x42\x94\xe4\x8a\x72\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
// 両年度にデータのある月がありません
constexpr char NO_COMMON_MONTH[] =
    "\x97\xbc\x94\x4e\x93\x78\x82\xc9\x83\x66\x81\x5b\x83\x5e\x82\xcc\x82\xa0\x82\xe9\x8c\x8e\x82\xaa\x82\xa0\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1";
constexpr char MONTH[] = "\x8c\x8e";                        // 月
constexpr char FROM_TO[] = "\x81\x60";                      // 〜
constexpr char OF[] = "\x82\xcc";                           // の
constexpr char MONTHS[] = "\x82\xa9\x8c\x8e";               // か月
constexpr char COMMA[] = "\x81\x41";                        // 、
constexpr char AND[] = "\x82\xc6";                          // と
constexpr char LEAVING_OUT[] = "\x82\xf0\x8f\x9c\x82\xad";  // を除く
// code   項  目
constexpr char CODE_HEADING[] = "code   \x8d\x80  \x96\xda";
constexpr char YEAR_FORMAT[] = "%4d\x94\x4e\x93\x78";           // %4d年度
constexpr char CHANGE_HEADING[] = "\x91\x9d\x8c\xb8";           // 増減
constexpr char PERCENT_HEADING[] = "\x91\x9d\x8c\xb8\x97\xa6";  // 増減率
// 戻る_<esc>,<f2>: 年度変更_<roll..>
constexpr char KEYS[] = "\x96\xdf\x82\xe9_<esc>,<f2>: \x94\x4e\x93\x78\x95\xcf\x8d\x58_<roll..>";

struct Comparison {
  const ComparisonSetting& setting;
  ComparisonPlace& place;
  YearComparison& figures;
  bool year_before_shown = false;  // the year before lies among the years the summary may show
  int row_count() const {
    const int n = setting.row_codes[0];
    return n > ROW_CODE_SLOTS - 1 ? ROW_CODE_SLOTS - 1 : n;
  }
};

// Both years' figures for the year in place.
void read_years(Comparison& c) {
  c.year_before_shown = c.place.year - 1 >= c.setting.earliest_year;
  c.figures.common.fill(false);
  c.figures.months = 0;
  c.figures.current_read = 0;
  if (!c.year_before_shown) return;
  compare_years(c.place.year, c.setting.start_month, c.setting.file_prefix, c.setting.info, c.setting.display_mode != 0,
                c.figures);
}

// The calendar month of slot 1..12.
int month_of(const Comparison& c, int slot) { return static_cast<int>(c.figures.labels[slot] % 100); }

void append(char* text, std::size_t size, const char* part) {
  const std::size_t length = strnlen(text, size);
  if (length + 1 >= size) return;
  std::snprintf(text + length, size - length, "%s", part);
}

void append_month(char* text, std::size_t size, int month) {
  char part[16];
  std::snprintf(part, sizeof part, "%d%s", month, MONTH);
  append(text, size, part);
}

// Which months count: "4月〜1月の10か月" when they follow each other,
// "10か月、8月と9月を除く" when some between or around them are left out.
void months_text(const Comparison& c, char* text, std::size_t size) {
  text[0] = '\0';
  const MonthsRead& common = c.figures.common;
  int first = 0;
  int last = 0;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    if (!common[slot]) continue;
    if (first == 0) first = slot;
    last = slot;
  }
  char count[16];
  std::snprintf(count, sizeof count, "%d%s", c.figures.months, MONTHS);
  if (last - first + 1 == c.figures.months) {
    append_month(text, size, month_of(c, first));
    if (last != first) {
      append(text, size, FROM_TO);
      append_month(text, size, month_of(c, last));
    }
    append(text, size, OF);
    append(text, size, count);
    return;
  }
  append(text, size, count);
  int left_out = LAST_MONTH_SLOT - c.figures.months;
  for (int slot = FIRST_MONTH_SLOT; slot <= LAST_MONTH_SLOT; ++slot) {
    if (common[slot]) continue;
    // "、" before each month but the last, which follows "と".
    append(text, size, left_out == 1 && LAST_MONTH_SLOT - c.figures.months > 1 ? AND : COMMA);
    append_month(text, size, month_of(c, slot));
    --left_out;
  }
  append(text, size, LEAVING_OUT);
}

void draw_title(const Comparison& c) {
  clear_rows(TITLE_ROW, TITLE_ROW);
  put_text(TITLE_ROW, 1, TITLE, ATTR_WHITE);
  char text[160];
  if (!c.year_before_shown) {
    put_text(TITLE_ROW, TITLE_TEXT_COLUMN, NO_YEAR_BEFORE, ATTR_WHITE);
  } else if (c.figures.months == 0) {
    put_text(TITLE_ROW, TITLE_TEXT_COLUMN, NO_COMMON_MONTH, ATTR_WHITE);
  } else {
    months_text(c, text, sizeof text);
    put_text(TITLE_ROW, TITLE_TEXT_COLUMN, text, ATTR_WHITE);
  }
}

// `text` right-aligned so that it ends on column `end`.
void put_right_aligned(int row, int end, const char* text, int attr) {
  put_text(row, end - static_cast<int>(std::strlen(text)) + 1, text, attr);
}

void draw_header(const Comparison& c) {
  clear_rows(HEADER_ROW, HEADER_ROW);
  put_text(HEADER_ROW, 1, CODE_HEADING, ATTR_WHITE);
  char year[32];
  std::snprintf(year, sizeof year, YEAR_FORMAT, 1900 + c.place.year - 1);
  put_right_aligned(HEADER_ROW, THIS_YEAR_COLUMN - 1, year, ATTR_WHITE);
  std::snprintf(year, sizeof year, YEAR_FORMAT, 1900 + c.place.year);
  put_right_aligned(HEADER_ROW, CHANGE_COLUMN - 1, year, ATTR_WHITE);
  put_right_aligned(HEADER_ROW, PERCENT_COLUMN - 1, CHANGE_HEADING, ATTR_WHITE);
  put_right_aligned(HEADER_ROW, ROW_END_COLUMN, PERCENT_HEADING, ATTR_WHITE);
  draw_mode_label(c.setting.display_mode);
}

// The change in percent, "+12.5%", right-aligned in its field after a
// blank column; blank without a figure last year, stars when too long.
void format_percent(int64_t last, int64_t current, char (&text)[PERCENT_WIDTH + 1]) {
  std::memset(text, ' ', PERCENT_WIDTH);
  text[PERCENT_WIDTH] = '\0';
  int64_t tenths = 0;
  if (!change_in_tenths_of_percent(last, current, tenths)) {
    if (last != 0) std::memset(text, '*', PERCENT_WIDTH);
    return;
  }
  const uint64_t magnitude = tenths < 0 ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
  char figure[32];
  const char* sign = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  const int length =
      std::snprintf(figure, sizeof figure, "%s%llu.%llu%%", sign, static_cast<unsigned long long>(magnitude / 10),
                    static_cast<unsigned long long>(magnitude % 10));
  if (length < 0 || length + 1 > PERCENT_WIDTH) {
    std::memset(text, '*', PERCENT_WIDTH);
    return;
  }
  std::memcpy(text + PERCENT_WIDTH - length, figure, static_cast<std::size_t>(length));
}

int64_t magnitude_of(int64_t value) { return value == INT64_MIN ? INT64_MAX : value < 0 ? -value : value; }

void put_amount(int row, int column, int64_t value, int attr) {
  char text[AMOUNT_TEXT_BYTES];
  format_figure(value, FigureSign::SIGNED, AMOUNT_FIELD, text);
  put_text(row, column, text, attr);
}

// The four figures of one row. The selected rows compare signed figures,
// the category rows the magnitudes the summary shows for them.
void draw_figures(const Comparison& c, int row, const AmountRow& last, const AmountRow& current, bool signs, int attr) {
  char blank[ROW_END_COLUMN - LAST_YEAR_COLUMN + 2];
  std::memset(blank, ' ', sizeof blank - 1);
  blank[sizeof blank - 1] = '\0';
  put_text(row, LAST_YEAR_COLUMN, blank, attr);
  if (!c.year_before_shown || c.figures.months == 0) return;
  const int64_t before = signs ? last[0] : magnitude_of(last[0]);
  const int64_t now = signs ? current[0] : magnitude_of(current[0]);
  put_amount(row, LAST_YEAR_COLUMN, before, attr);
  put_amount(row, THIS_YEAR_COLUMN, now, attr);
  put_amount(row, CHANGE_COLUMN, figure_change(before, now), attr);
  char percent[PERCENT_WIDTH + 1];
  format_percent(before, now, percent);
  put_text(row, PERCENT_COLUMN, percent, attr);
}

void draw_selected_rows(const Comparison& c) {
  const AmountRow* last[3] = {&c.figures.last[0][0], &c.figures.last_totals[0], &c.figures.last_totals[1]};
  const AmountRow* current[3] = {&c.figures.current[0][0], &c.figures.current_totals[0], &c.figures.current_totals[1]};
  for (int i = 0; i < 3; ++i) {
    const int row = FIRST_SELECTED_ROW + i;
    const int attr = i == 0 ? ATTR_YELLOW : ATTR_WHITE;
    clear_rows(row, row);
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s [%s]", SELECTED_ROW_NAMES[i].code, SELECTED_ROW_NAMES[i].name);
    put_text(row, 1, heading, attr);
    draw_figures(c, row, *last[i], *current[i], true, attr);
  }
}

// The row code at list index `index`, or 0 for a blank row (past the list,
// or a code without a row of the tables).
int window_code(const Comparison& c, int index) {
  if (index < 1 || index > c.row_count()) return 0;
  const int code = c.setting.row_codes[index];
  if (code <= 0 || code / 100 >= CATEGORY_SLOTS || code % 100 >= CATEGORY_SLOTS) return 0;
  return code;
}

void draw_window(const Comparison& c) {
  for (int i = 0; i < SUMMARY_WINDOW_ROWS; ++i) {
    const int row = WINDOW_FIRST_ROW + i;
    clear_rows(row, row);
    const int code = window_code(c, c.place.top + i);
    if (code != 0) {
      const int major = code / 100;
      const int sub = code % 100;
      // A category's own row is a cyan bar, as on the summary.
      const int attr = sub == 0 ? ATTR_CYAN_REVERSE : ATTR_WHITE;
      char heading[ROW_HEADING_BYTES];
      format_row_heading(code, c.setting.names[major][sub], heading);
      put_text(row, 1, heading, attr);
      draw_figures(c, row, c.figures.last[major][sub], c.figures.current[major][sub], false, attr);
    }
    if (i == c.place.cursor_row) fill_attributes(row, HIGHLIGHT_COLUMN, HIGHLIGHT_CELLS, ATTR_WHITE_REVERSE);
  }
}

void draw_all(const Comparison& c) {
  clear_rows(1, 25);
  draw_title(c);
  draw_header(c);
  draw_selected_rows(c);
  for (int column = 1; column <= RULE_COLUMNS; ++column) put_text(RULE_ROW, column, "-", ATTR_WHITE);
  draw_window(c);
  put_text(KEYS_ROW, 1, KEYS, ATTR_WHITE);
}

void move_rows(Comparison& c, ScanCode key, bool shift, bool ctrl) {
  Axis axis{c.place.top, c.place.cursor_row, SUMMARY_WINDOW_ROWS, c.row_count()};
  const Step step = key == SCAN_UP ? step_back(axis, shift, ctrl) : step_on(axis, shift, ctrl);
  if (step == Step::BLOCKED) return;
  c.place.top = axis.start;
  c.place.cursor_row = axis.cursor;
  draw_window(c);
}

// ROLL UP and ROLL DOWN: both years one on or back, within the years the
// summary may show; a year none of whose files can be read is passed
// over as the summary passes over it.
void step_years(Comparison& c, int step) {
  const int16_t year = c.place.year;
  const int target = year + step;
  if (target < c.setting.earliest_year || target > c.setting.latest_year) return;
  c.place.year = static_cast<int16_t>(target);
  read_years(c);
  if (c.year_before_shown && c.figures.current_read == 0) {
    c.place.year = year;
    read_years(c);
  }
  draw_all(c);
}

}  // namespace

void run_year_comparison(const ComparisonSetting& setting, ComparisonPlace& place) {
  // Two years' tables, about 100 KB: kept off the stack.
  static YearComparison figures;
  Comparison c{setting, place, figures};
  read_years(c);
  draw_all(c);
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift_state = read_shift_state();
    flush_key_buffer();
    const bool shift = (shift_state & SHIFT_BIT) != 0;
    const bool ctrl = (shift_state & CTRL_BIT) != 0;
    switch (key) {
      case SCAN_ESC:
      case SCAN_F2:
        return;
      case SCAN_UP:
      case SCAN_DOWN:
        move_rows(c, key, shift, ctrl);
        break;
      case SCAN_ROLL_UP:
        step_years(c, 1);
        break;
      case SCAN_ROLL_DOWN:
        step_years(c, -1);
        break;
      case SCAN_F1:
      case SCAN_QUESTION_MARK:
        show_help_window(YEAR_COMPARISON_HELP);
        break;
      default:
        break;
    }
  }
}
