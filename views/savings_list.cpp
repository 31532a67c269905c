#include "views/savings_list.h"

int show_savings_list(const char*, const CategoryInfo&, const CategoryNames&) { return 0; }
