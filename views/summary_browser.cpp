#include "views/summary_browser.h"

int run_summary_browser(PathBuffer&, int16_t, int16_t, int16_t, const CategoryInfo&, const CategoryNames&) {
  return 0;
}
