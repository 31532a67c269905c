#include "views/category_popup.h"

int show_category_popup(int, const MonthLabels&, const CategoryInfo&, const SummaryMatrix&,
                        const SelectedTotals&, const CategoryNames&, const OutlierThresholds&) {
  return 0;
}
