// Names in the forms the exports write them.
#include "export/export_names.h"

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
      out.csv[j][s].clear();
      append_csv_field(out.csv[j][s], text);
      out.account[j][s] = root + category + ":" + account_component(text, s);
    }
  }
}


