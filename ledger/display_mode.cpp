#include "ledger/display_mode.h"

int16_t toggle_display_mode(SummaryMatrix&, SelectedTotals&, const CategoryInfo&, int, int16_t mode) {
  return mode;
}
void draw_mode_label(int16_t) {}
