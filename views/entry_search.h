// The search from the summary ("/"): a prompt on row 25, then the entries
// of the ten years whose note or names hold the text, newest first, each
// of which opens the detail viewer of its month and sub-category.
#pragma once

#include "base/ledger_types.h"

enum class SearchOutcome {
  CANCELLED,  // ESC at the prompt: only row 25 was written
  NO_MATCH,   // row 25 says so; the rest of the screen is as it was
  SHOWN,      // the results were shown: the caller repaints
};

SearchOutcome run_entry_search(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names);
