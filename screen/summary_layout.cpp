// The summary screen: where every text and amount stands on the 80 x 25
// grid, and the highlight over one month cell. Everything is drawn with
// direct cell writes, so the console cursor plays no part.
//
// Rows 1..6 and 25 hold the frame and the totals; rows 7..23 show a window
// of 17 entries of the row list. Each amount has a 12-cell field starting at
// column 16 + 12k (months) or 64 (the total column); the highlight covers the
// 12 cells one column to the right of a field, where its digits stand.
#include "screen/summary_layout.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "screen/amount_format.h"
#include "screen/text_screen.h"

namespace {

constexpr int WINDOW_FIRST_ROW = 7;
constexpr int WINDOW_ROWS = 17;
constexpr int MONTH_COLUMNS = 4;
constexpr int RULE_COLUMNS = 75;
constexpr int FIELD_CELLS = 12;
constexpr int TOTAL_FIELD_COLUMN = 64;
// The total column is the last field of its row; a longer text may use the
// blank cells after it up to the screen's edge.
constexpr int TOTAL_FIELD_ROOM = SCREEN_COLUMNS - TOTAL_FIELD_COLUMN + 1;

int month_field_column(int k) { return 16 + 12 * k; }

// A category's own row is a cyan bar; every other row is white.
int row_attribute(int code) { return code > 0 && code % 100 == 0 ? ATTR_CYAN_REVERSE : ATTR_WHITE; }

// A text longer than its room would lose its last digits under the next
// field (or the screen's edge) and read as another number; it is shown as a
// field of "*" instead.
void put_field(int row, int column, const char* text, std::size_t room, int attr) {
  static constexpr char OVERFLOW_FIELD[] = "************";
  static_assert(sizeof OVERFLOW_FIELD - 1 == FIELD_CELLS);
  put_text(row, column, std::strlen(text) > room ? OVERFLOW_FIELD : text, attr);
}

std::size_t field_room(int column) { return column == TOTAL_FIELD_COLUMN ? TOTAL_FIELD_ROOM : FIELD_CELLS; }

void put_amount(int row, int column, int64_t value, int attr) {
  char text[AMOUNT_TEXT_BYTES];
  format_amount(value, text);
  put_field(row, column, text, field_room(column), attr);
}

// Category rows show magnitudes. Taking the signed text and dropping its
// minus gives the text of the absolute value for every int64_t, INT64_MIN
// included, which has no int64_t absolute value.
void put_magnitude(int row, int column, int64_t value, int attr) {
  char text[AMOUNT_TEXT_BYTES];
  format_amount(value, text);
  char* minus = std::strchr(text, '-');
  if (minus != nullptr) {
    std::memmove(minus, minus + 1, std::strlen(minus + 1) + 1);
    // A text that only reached the field's width through its sign gets its
    // leading space back, as format_amount pads the positive value.
    std::size_t length = std::strlen(text);
    if (length < FIELD_CELLS) {
      std::memmove(text + 1, text, length + 1);
      text[0] = ' ';
    }
  }
  put_field(row, column, text, field_room(column), attr);
}

// Month columns of slots first_month .. first_month + 3, then slot 0.
void put_signed_row(int row, const AmountRow& amounts, int first_month, int attr) {
  for (int k = 0; k < MONTH_COLUMNS; ++k) put_amount(row, month_field_column(k), amounts[first_month + k], attr);
  put_amount(row, TOTAL_FIELD_COLUMN, amounts[0], attr);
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

void draw_category_row(int row, int code, int first_month, const SummaryMatrix& matrix,
                       const CategoryNames& names) {
  if (code == 0) {
    clear_rows(row, row);
    return;
  }
  int major = code / 100;
  int sub = code % 100;
  int attr = row_attribute(code);
  const CategoryName& name = names[major][sub];
  // A name fills its 10 bytes at most; should a name lack its NUL, only its
  // own bytes are read. The first amount field starts on column 16 and cuts
  // anything longer.
  int name_length = static_cast<int>(strnlen(name.data(), name.size()));
  char head[4 + 1 + NAME_BYTES + 1 + 1 + 8];
  std::snprintf(head, sizeof head, "%04d %-10.*s ", code, name_length, name.data());
  put_text(row, 1, head, attr);
  const AmountRow& amounts = matrix[major][sub];
  for (int k = 0; k < MONTH_COLUMNS; ++k) put_magnitude(row, month_field_column(k), amounts[first_month + k], attr);
  put_magnitude(row, TOTAL_FIELD_COLUMN, amounts[0], attr);
}

}  // namespace

void draw_summary_frame() {
  clear_rows(1, 25);
  put_text(1, 29, "\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x89\xc6\x8c\x76\x95\xeb.\x8f\x57\x8c\x76",
           ATTR_WHITE);                                       // こもれびやの家計簿.集計
  put_text(2, 1, "code   \x8d\x80  \x96\xda", ATTR_WHITE);   // code   項  目
  // "**** [選択収支]" in yellow, then "++++ [選択収入]" and "---- [選択支出]".
  for (int i = 0; i < 3; ++i) {
    char heading[48];
    std::snprintf(heading, sizeof heading, "%s [%s]", SELECTED_ROW_NAMES[i].code, SELECTED_ROW_NAMES[i].name);
    put_text(3 + i, 1, heading, i == 0 ? ATTR_YELLOW : ATTR_WHITE);
  }
  for (int column = 1; column <= RULE_COLUMNS; ++column) put_text(6, column, "-", ATTR_WHITE);
  // 終了_<esc>: ﾋﾞｭﾜｰ_<cr>: 集計変更_<space>: 年度変更_<roll..>: 預貯金_<tab>
  put_text(25, 1,
           "\x8f\x49\x97\xb9_<esc>: \xcb\xde\xad\xdc\xb0_<cr>: \x8f\x57\x8c\x76\x95\xcf\x8d\x58_<space>: "
           "\x94\x4e\x93\x78\x95\xcf\x8d\x58_<roll..>: \x97\x61\x92\x99\x8b\xe0_<tab>",
           ATTR_WHITE);
}

void draw_summary_body(int first_month, int top, const MonthLabels& labels, const RowCodes& row_codes,
                       const SummaryMatrix& matrix, const SelectedTotals& totals,
                       const CategoryNames& names) {
  for (int k = 0; k < MONTH_COLUMNS; ++k) {
    char label[16];
    std::snprintf(label, sizeof label, "%6ld", static_cast<long>(labels[first_month + k]));
    put_text(2, 20 + 12 * k, label, ATTR_WHITE);
  }
  put_signed_row(3, matrix[0][0], first_month, ATTR_YELLOW);
  put_signed_row(4, totals[0], first_month, ATTR_WHITE);
  put_signed_row(5, totals[1], first_month, ATTR_WHITE);
  for (int i = 0; i < WINDOW_ROWS; ++i) {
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
