// Which accounts a journal or Beancount ledger has declared so far: each
// is declared once, before the first transaction that posts to it.
#pragma once

#include <bitset>
#include <set>
#include <utility>

#include "base/ledger_types.h"
#include "export/export_names.h"

class AccountsSeen {
 public:
  // True the first time it is asked about an account of these codes and
  // class (codes that have no slot are one account per pair of codes).
  bool first_use(int account_class, int category, int subcategory) {
    if (has_table_slot(category) && has_table_slot(subcategory)) {
      const std::size_t bit =
          (static_cast<std::size_t>(account_class) * CATEGORY_SLOTS + static_cast<std::size_t>(category)) *
              CATEGORY_SLOTS +
          static_cast<std::size_t>(subcategory);
      if (slots_.test(bit)) return false;
      slots_.set(bit);
      return true;
    }
    return unknown_.insert({category, subcategory}).second;
  }

 private:
  std::bitset<ACCOUNT_CLASSES * CATEGORY_SLOTS * CATEGORY_SLOTS> slots_;
  std::set<std::pair<int, int>> unknown_;  // only damaged data has any
};
