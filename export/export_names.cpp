// Names in the forms the exports write them.
#include "export/export_names.h"

#include <string>

#include "export/csv.h"
#include "export/export_text.h"

void build_export_names(const CategoryNames& names, const CategoryInfo& info, ExportNames& out) {
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    // Codes without a category of their own read as income, as the yearly
    // aggregation reads them.
    const char* root = info[j].sign == 1 ? "expenses:" : "income:";
    const std::string category = account_component(name_text(names[j][0]), j);
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      const std::string text = name_text(names[j][s]);
      std::string field;
      append_csv_field(field, text);
      // Both fit: a name is at most 10 bytes of Shift-JIS.
      set_short_text(out.csv[j][s], field);
      set_short_text(out.account[j][s], root + category + ":" + account_component(text, s));
    }
  }
}


