#include "screen/summary_layout.h"

void draw_summary_frame() {}
void draw_summary_body(int, int, const MonthLabels&, const RowCodes&, const SummaryMatrix&,
                       const SelectedTotals&, const CategoryNames&) {}
void move_highlight(int, int, int, int, int) {}
