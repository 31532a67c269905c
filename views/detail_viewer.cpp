#include "views/detail_viewer.h"

int run_detail_viewer(int32_t, int16_t, const char*, const CategoryNames&, int64_t, const CategoryInfo&) {
  return 0;
}
