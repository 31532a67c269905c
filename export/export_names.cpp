// Names in the forms the exports write them, and the booking of each
// category.
#include "export/export_names.h"

#include <cstdio>
#include <string>

#include "export/export_text.h"

namespace {

constexpr const char* JOURNAL_ROOTS[ACCOUNT_CLASSES] = {"assets:", "income:", "expenses:"};
constexpr const char* BEAN_ROOTS[ACCOUNT_CLASSES] = {"Assets:", "Income:", "Expenses:"};

// How the viewer's yearly aggregation counts a category's entries into the
// selected rows, as shares of the amount posted to each class.
CategoryBooking booking_of(int j, const CategoryInfo& info) {
  int64_t stiff = 0;  // how many times a stiff code names this category
  for (int k = 1; k <= info[0].selected; ++k) stiff += info[k].selected == j ? 1 : 0;
  CategoryBooking booking{};
  const bool counted = info[j].in_summary != 0;
  // Anything but an expense category reads as income, as the aggregation
  // reads the zero-filled entries of unused codes.
  const bool expense = info[j].sign == 1;
  booking.share[counted ? (expense ? EXPENSES_CLASS : INCOME_CLASS) : ASSETS_CLASS] = 1;
  // Each naming moves the category's spending from the expenses to the
  // income: posted once more to income, and taken back from the expenses.
  booking.share[INCOME_CLASS] += stiff;
  booking.share[EXPENSES_CLASS] -= stiff;
  return booking;
}

std::string two_digits(int code) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", code);
  return digits;
}

// Each component that two or more codes would share gets its code, as
// "住居費 (03)"; what was shared is said once for each group. `codes`
// names the entries as the message gives them ("03", "0301").
void keep_apart(std::string (&components)[CATEGORY_SLOTS], const std::string (&codes)[CATEGORY_SLOTS], const char* what,
                std::vector<std::string>& shared_names) {
  bool done[CATEGORY_SLOTS] = {};
  std::string parted[CATEGORY_SLOTS];
  for (int a = 0; a < CATEGORY_SLOTS; ++a) {
    parted[a] = components[a];
    if (done[a]) continue;
    std::string sharing;
    int count = 1;
    for (int b = a + 1; b < CATEGORY_SLOTS; ++b) {
      if (components[b] != components[a]) continue;
      done[b] = true;
      sharing += ", " + codes[b];
      ++count;
    }
    if (count == 1) continue;
    shared_names.push_back(std::string("the ") + what + " " + codes[a] + sharing + " would share the account name \"" +
                           components[a] + "\": each account name ends in its code, as \"" + components[a] + " (" +
                           two_digits(a) + ")\"");
    done[a] = true;
  }
  for (int a = 0; a < CATEGORY_SLOTS; ++a) {
    if (done[a]) parted[a] += " (" + two_digits(a) + ")";
  }
  for (int a = 0; a < CATEGORY_SLOTS; ++a) components[a] = parted[a];
}

// "0201-主食": the code, so that every component begins with a digit and
// none can be shared, then the name as Beancount takes it.
std::string bean_component(const std::string& code, const std::string& name) {
  const std::string text = bean_component_text(name);
  return text.empty() ? code : code + "-" + text;
}

}  // namespace

void build_export_names(const CategoryNames& names, const CategoryInfo& info, CsvText csv_text, ExportNames& out) {
  out.shared_names.clear();
  out.csv_text = csv_text;
  std::string categories[CATEGORY_SLOTS];
  std::string category_codes[CATEGORY_SLOTS];
  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    categories[j] = account_component(name_text(names[j][0]), j);
    category_codes[j] = two_digits(j);
    out.booking[j] = booking_of(j, info);
  }
  keep_apart(categories, category_codes, "categories", out.shared_names);

  for (int j = 0; j < CATEGORY_SLOTS; ++j) {
    std::string subcategories[CATEGORY_SLOTS];
    std::string subcategory_codes[CATEGORY_SLOTS];
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      subcategories[s] = account_component(name_text(names[j][s]), s);
      subcategory_codes[s] = two_digits(j) + two_digits(s);
    }
    keep_apart(subcategories, subcategory_codes, "sub-categories", out.shared_names);
    const std::string bean_category = bean_component(two_digits(j) + "00", name_text(names[j][0]));
    for (int s = 0; s < CATEGORY_SLOTS; ++s) {
      const std::string text = name_text(names[j][s]);
      char field[2 * SHORT_TEXT_BYTES];
      // All fit: a name is at most 10 bytes of Shift-JIS.
      set_short_text(out.csv[j][s],
                     std::string_view(field, static_cast<std::size_t>(put_csv_text(field, text, csv_text) - field)));
      const std::string bean_subcategory = bean_component(subcategory_codes[s], text);
      for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
        set_short_text(out.account[c][j][s], JOURNAL_ROOTS[c] + categories[j] + ":" + subcategories[s]);
        set_short_text(out.bean_account[c][j][s], BEAN_ROOTS[c] + bean_category + ":" + bean_subcategory);
      }
    }
  }
}
