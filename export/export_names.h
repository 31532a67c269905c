// The category and sub-category names as the exports write them, and how
// the journal and the Beancount ledger book each category, made once per
// run from the tables the category reader, the summary profile and the
// stiff codes filled, so that writing an entry only copies them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ledger_types.h"
#include "export/csv.h"
#include "export/short_text.h"

// The three classes of account a booking uses. A category the profile
// counts into the selected rows is income or an expense; one it leaves out
// is money moving between the family's own pockets, an asset.
enum AccountClass : int { ASSETS_CLASS, INCOME_CLASS, EXPENSES_CLASS };
inline constexpr int ACCOUNT_CLASSES = 3;

// An entry of amount a (as stored: income positive, spending negative)
// posts -share[c] * a to its account of class c, and +a to the cash account,
// so each transaction balances (the shares add up to 1). The shares are
// those that make the income statement's revenues, expenses and net the
// viewer's 選択収入, -選択支出 and 選択収支: a stiff code moves its
// category's month total out of the selected expenses into the selected
// income once for each time it is named, whether or not the profile counts
// the category.
struct CategoryBooking {
  int64_t share[ACCOUNT_CLASSES];
};

struct ExportNames {
  // [category][sub-category]: the name as a CSV field (UTF-8, trailing
  // spaces removed, guarded as asked, quoted where needed). Slot [j][0] is
  // category j's own name, as the viewer holds it.
  ShortText csv[CATEGORY_SLOTS][CATEGORY_SLOTS];
  CsvText csv_text = CsvText::GUARDED;  // and the notes of the entries CSV so
  CategoryBooking booking[CATEGORY_SLOTS];
  // The journal account of class c for these codes: "assets:", "income:"
  // or "expenses:", then the category's and the sub-category's names as
  // account_component makes them; a name that two categories (or two
  // sub-categories of one category) would share ends in the code, as
  // "住居費 (03)". Entries whose codes have no slot go to
  // "assets:unknown:" and the codes ("assets:unknown:2501").
  ShortText account[ACCOUNT_CLASSES][CATEGORY_SLOTS][CATEGORY_SLOTS];
  // The same for Beancount, whose components begin with a capital letter
  // or a digit: the codes lead, "Expenses:0200-食費:0201-主食".
  ShortText bean_account[ACCOUNT_CLASSES][CATEGORY_SLOTS][CATEGORY_SLOTS];
  // One line for each group of names that would have been shared, for
  // standard error (without the program's name).
  std::vector<std::string> shared_names;
};

// `info` as the summary profile and the stiff codes left it.
void build_export_names(const CategoryNames& names, const CategoryInfo& info, CsvText csv_text, ExportNames& out);
