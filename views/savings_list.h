// Deposits minus withdrawals per sub-category, over the month files back from
// today.
#pragma once

#include "base/ledger_types.h"

// -1 after the list was shown and closed with TAB; 0 when nothing was found.
int show_savings_list(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names);
