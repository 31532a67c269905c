// The switch between year totals and monthly averages in the summary's
// total column. Slot 13 keeps every row's year total, so slot 0 can be
// rewritten either way and switching twice restores the totals exactly.
#include "ledger/display_mode.h"

#include "screen/text_screen.h"

namespace {

// Both labels are 10 bytes of Shift-JIS, so each fully covers the other.
constexpr const char YEAR_TOTAL_LABEL[] =
    "-\x94"
    "N\x8A\xD4\x8D\x87\x8C"
    "v-";                                                                       // -年間合計-
constexpr const char MONTHLY_AVERAGE_LABEL[] = "- \x8C\x8E\x95\xBD\x8B\xCF -";  // - 月平均 -
static_assert(sizeof YEAR_TOTAL_LABEL == 11 && sizeof MONTHLY_AVERAGE_LABEL == 11);

constexpr int LABEL_ROW = 2;
constexpr int LABEL_COLUMN = 66;

// Slot 0 of one row: the year total, or the average over months_read
// (truncated toward zero).
void show_row(AmountRow& row, bool averages, int months_read) {
  row[0] = averages ? row[YEAR_TOTAL_SLOT] / months_read : row[YEAR_TOTAL_SLOT];
}

}  // namespace

int16_t toggle_display_mode(SummaryMatrix& matrix, SelectedTotals& totals, const CategoryInfo& info, int months_read,
                            int16_t display_mode) {
  bool averages = display_mode == 0;
  // Without a month read there is no average: the totals stay on show.
  if (averages && months_read < 1) return 0;

  for (int j = 1; j <= info[0].count; ++j) {
    for (int s = 0; s <= info[j].count; ++s) show_row(matrix[j][s], averages, months_read);
  }
  // The balance row averages its own total, not the averaged rows above.
  show_row(matrix[0][0], averages, months_read);
  show_row(totals[0], averages, months_read);
  show_row(totals[1], averages, months_read);
  return averages ? 1 : 0;
}

void draw_mode_label(int16_t display_mode) {
  put_text(LABEL_ROW, LABEL_COLUMN, display_mode != 0 ? MONTHLY_AVERAGE_LABEL : YEAR_TOTAL_LABEL, ATTR_WHITE);
}
