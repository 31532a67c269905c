#include "ledger/accounting_year.h"

int read_accounting_year(int16_t, int16_t, MonthLabels&, const char*, const CategoryInfo&,
                         SummaryMatrix&, SelectedTotals&, OutlierThresholds&) {
  return 0;
}
