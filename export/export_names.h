// The category and sub-category names as the exports write them, made once
// per run from the tables the category reader filled, so that writing an
// entry only copies them.
#pragma once

#include "base/ledger_types.h"
#include "export/short_text.h"

struct ExportNames {
  // [category][sub-category]: the name as a CSV field (UTF-8, trailing
  // spaces removed, quoted where needed). Slot [j][0] is category j's own
  // name, as the viewer holds it.
  ShortText csv[CATEGORY_SLOTS][CATEGORY_SLOTS];
  // The journal account of an entry with these codes: "income:" or
  // "expenses:" by the category's sign, then the category's and the
  // sub-category's names as account_component makes them. (Entries whose
  // codes have no slot go to "unknown:" and the codes, "unknown:2501".)
  ShortText account[CATEGORY_SLOTS][CATEGORY_SLOTS];
};

void build_export_names(const CategoryNames& names, const CategoryInfo& info, ExportNames& out);
