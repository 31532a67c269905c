// What goes into the three selected-total rows of the summary: the summary
// profile HIMOKSUM.PRF says which categories are counted at all, and the
// "stiff" codes of the command line name expense categories whose spending
// is moved from the selected expenses to the selected income.
#pragma once

#include <cstdint>

#include "base/ledger_types.h"

// Categories 1..4 (income, deposits and the like) can never be selected.
inline constexpr int FIRST_SELECTABLE_CATEGORY = 5;

// Sets in_summary of categories 1..info[0].count (as read_category_file
// left it) from DataDir + "HIMOKSUM.PRF": two bytes per category, the first
// "0" for counted, the second not looked at; categories past the end of the
// file are not counted. Returns 1, or 0 after "can't open" when the file
// does not open.
int read_summary_profile(const PathBuffer& data_dir, CategoryInfo& info);

// Accepts each code (decimal text) that names an expense category from 5 to
// 20, in order, into info[1..].selected, and stores their number in
// info[0].selected. Other codes are dropped silently. At most
// MAX_SELECTED_CODES codes are looked at. Returns the number accepted. This
// is the one place the selection is checked (see CategoryRecord).
int16_t build_selection_list(const char* const* codes, int code_count, CategoryInfo& info);
