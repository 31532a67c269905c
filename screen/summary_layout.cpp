// The summary screen: where every text and amount stands on the 80 x 25
// grid, and the highlight over one month cell. Everything is drawn with
// direct cell writes, so the console cursor plays no part.
//
// Rows 1..6 and 25 hold the frame and the totals; rows 7..23 show a window
// of 17 entries of the row list. Each amount has a 12-cell field starting at
// column 16 + 12k (months) or 64 (the total column); the highlight covers the
// 12 cells one column to the right of a field, where its digits stand. A
// field's first column stays blank, so a figure never touches the one on
// its left; what would not fit shows as twelve stars.
#include "screen/summary_layout.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "screen/amount_format.h"
#include "screen/text_screen.h"

namespace {

constexpr int WINDOW_FIRST_ROW = 7;
constexpr int RULE_COLUMNS = 75;
constexpr int FIELD_CELLS = 12;
constexpr int TOTAL_FIELD_COLUMN = 64;
// Every amount field is twelve columns beside the next; the last one ends on
// column 75, and columns 76..80 stay blank.
constexpr FigureField AMOUNT_FIELD = ADJOINING_FIELD;
static_assert(AMOUNT_FIELD.width == FIELD_CELLS && TOTAL_FIELD_COLUMN + FIELD_CELLS - 1 <= SCREEN_COLUMNS);

int month_field_column(int k) { return 16 + 12 * k; }

// A category's own row is a cyan bar; every other row is white.
int row_attribute(int code) { return code > 0 && code % 100 == 0 ? ATTR_CYAN_REVERSE : ATTR_WHITE; }

// Rows 3..5 show signs; category rows show magnitudes.
void put_amount(int row, int column, int64_t value, FigureSign sign, int attr) {
  char text[AMOUNT_TEXT_BYTES];
  format_figure(value, sign, AMOUNT_FIELD, text);
  put_text(row, column, text, attr);
}

// Month columns of slots first_month .. first_month + 3, then slot 0.
void put_signed_row(int row, const AmountRow& amounts, int first_month, int attr) {
  for (int k = 0; k < SUMMARY_WINDOW_MONTHS; ++k) {
    put_amount(row, month_field_column(k), amounts[first_month + k], FigureSign::SIGNED, attr);
  }
  put_amount(row, TOTAL_FIELD_COLUMN, amounts[0], FigureSign::SIGNED, attr);
}

// The row code at list index `index`, or 0 (a blank row) past either end
// of the list or for a code whose category or sub-category has no table row.
int window_code(const RowCodes& row_codes, int index) {
  int n = row_codes[0];
  if (n > ROW_CODE_SLOTS - 1) n = ROW_CODE_SLOTS - 1;
  if (index < 1 || index > n) return 0;
  int code = row_codes[index];
  if (code <= 0 || code / 100 >= CATEGORY_SLOTS || code % 100 >= CATEGORY_SLOTS) return 0;
  return code;
}

void draw_category_row(int row, int code, int first_month, const SummaryMatrix& matrix, const CategoryNames& names) {
  if (code == 0) {
    clear_rows(row, row);
    return;
  }
  int major = code / 100;
  int sub = code % 100;
  int attr = row_attribute(code);
  char heading[ROW_HEADING_BYTES];
  format_row_heading(code, names[major][sub], heading);
  // The first amount field starts on column 16, over the heading's last space.
  put_text(row, 1, heading, attr);
  const AmountRow& amounts = matrix[major][sub];
  for (int k = 0; k < SUMMARY_WINDOW_MONTHS; ++k) {
    put_amount(row, month_field_column(k), amounts[first_month + k], FigureSign::MAGNITUDE, attr);
  }
  put_amount(row, TOTAL_FIELD_COLUMN, amounts[0], FigureSign::MAGNITUDE, attr);
}

}  // namespace

void format_row_heading(int code, const CategoryName& name, char (&heading)[ROW_HEADING_BYTES]) {
  // A name holds at most NAME_BYTES - 1 bytes before its NUL; should one
  // lack the NUL, no byte past them is read.
  int name_length = static_cast<int>(strnlen(name.data(), NAME_BYTES - 1));
  std::snprintf(heading, sizeof heading, "%04d %-10.*s ", code, name_length, name.data());
}

void draw_summary_frame() {
  clear_rows(1, 25);
  put_text(1, 29, "\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x89\xc6\x8c\x76\x95\xeb.\x8f\x57\x8c\x76",
           ATTR_WHITE);                                     // こもれびやの家計簿.集計
  put_text(2, 1, "code   \x8d\x80  \x96\xda", ATTR_WHITE);  // code   項  目
  // "**** [選択収支]" in yellow, then "++++ [選択収入]" and "---- [選択支出]".
  for (int i = 0; i < 3; ++i) {
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s [%s]", SELECTED_ROW_NAMES[i].code, SELECTED_ROW_NAMES[i].name);
    put_text(3 + i, 1, heading, i == 0 ? ATTR_YELLOW : ATTR_WHITE);
  }
  for (int column = 1; column <= RULE_COLUMNS; ++column) put_text(6, column, "-", ATTR_WHITE);
  draw_summary_key_line();
}

void draw_summary_key_line() {
  clear_rows(25, 25);
  // 終了_<esc>: ﾋﾞｭﾜｰ_<cr>: 集計変更_<space>: 年度変更_<roll..>: 預貯金_<tab>
  put_text(25, 1,
           "\x8f\x49\x97\xb9_<esc>: \xcb\xde\xad\xdc\xb0_<cr>: \x8f\x57\x8c\x76\x95\xcf\x8d\x58_<space>: "
           "\x94\x4e\x93\x78\x95\xcf\x8d\x58_<roll..>: \x97\x61\x92\x99\x8b\xe0_<tab>",
           ATTR_WHITE);
}

void draw_summary_body(int first_month, int top, const MonthLabels& labels, const RowCodes& row_codes,
                       const SummaryMatrix& matrix, const SelectedTotals& totals, const CategoryNames& names) {
  for (int k = 0; k < SUMMARY_WINDOW_MONTHS; ++k) {
    char label[16];
    std::snprintf(label, sizeof label, "%6ld", static_cast<long>(labels[first_month + k]));
    put_text(2, 20 + 12 * k, label, ATTR_WHITE);
  }
  put_signed_row(3, matrix[0][0], first_month, ATTR_YELLOW);
  put_signed_row(4, totals[0], first_month, ATTR_WHITE);
  put_signed_row(5, totals[1], first_month, ATTR_WHITE);
  for (int i = 0; i < SUMMARY_WINDOW_ROWS; ++i) {
    draw_category_row(WINDOW_FIRST_ROW + i, window_code(row_codes, top + i), first_month, matrix, names);
  }
}

void move_highlight(int previous, int previous_column, int previous_row, int column, int row) {
  if (previous != 0) {
    // A blank separator (code 0, passed as 1) is repainted white, which
    // shows no difference on its blank cells.
    fill_attributes(previous_row + WINDOW_FIRST_ROW, 17 + 12 * previous_column, FIELD_CELLS,
                    row_attribute(previous - 1));
  }
  fill_attributes(row + WINDOW_FIRST_ROW, 17 + 12 * column, FIELD_CELLS, ATTR_WHITE_REVERSE);
}
