// The tables one run of the viewer works on: the category dictionary read at
// start-up and the figures of one accounting year. They are plain fixed-size
// arrays, owned by the function that creates them and passed by reference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Category codes 0..20: index 0 is the header entry (counts) and the balance
// row; 1..20 are the categories of the category file, in file order.
inline constexpr int CATEGORY_SLOTS = 21;
inline constexpr int MAX_CATEGORIES = 20;
inline constexpr int MAX_SUBCATEGORIES = 20;

// A name is at most 10 bytes of Shift-JIS and its NUL.
inline constexpr int NAME_BYTES = 11;

// A code read from a file names a row of the tables (0..20). Entries whose
// codes do not are left out of every table, and no name slot is read for one.
inline constexpr bool has_table_slot(int code) { return code >= 0 && code < CATEGORY_SLOTS; }

// Every file name is built in a buffer of this size. The host ledger wrote
// DOS paths of at most 80 bytes; real paths need room, and a name that does
// not fit is an error of the file it names, never a cut.
inline constexpr std::size_t PATH_BUFFER_BYTES = 4096;
using PathBuffer = std::array<char, PATH_BUFFER_BYTES>;

// The selected ("stiff") codes borrow the `selected` fields of entries 1..8.
inline constexpr int MAX_SELECTED_CODES = 8;

// The counts and codes below are held in range once, by the readers that
// fill the table (read_category_file, build_selection_list): every consumer
// loops and indexes with them as they are and never checks them again.
struct CategoryRecord {
  int16_t sign;  // entry j: 0 income ("+"), 1 expense ("-")
  // Entry 0: the number of categories, 1..MAX_CATEGORIES once the file is
  // read. Entry j (1..that number): its sub-categories, 1..MAX_SUBCATEGORIES.
  // Every other entry: 0.
  int16_t count;
  int16_t in_summary;  // entry j: 1 = counted into the selected totals, else 0
  // Entry 0: the number of selected codes, 0..MAX_SELECTED_CODES. Entries
  // 1..that number: the codes, each an expense category of 5..MAX_CATEGORIES.
  int16_t selected;
};
using CategoryInfo = std::array<CategoryRecord, CATEGORY_SLOTS>;

// [category][sub-category]; sub-category 0 holds the category's own name.
using CategoryName = std::array<char, NAME_BYTES>;
using CategoryNames = std::array<std::array<CategoryName, CATEGORY_SLOTS>, CATEGORY_SLOTS>;

// Slots of every summary row: 0 the value shown in the total column (year
// total or monthly average), 1..12 the months from the start month on, 13 the
// year total. Sums of 32-bit amounts are held in 64 bits so that they cannot
// overflow.
inline constexpr int MONTH_SLOTS = 14;
inline constexpr int FIRST_MONTH_SLOT = 1;
inline constexpr int LAST_MONTH_SLOT = 12;
inline constexpr int YEAR_TOTAL_SLOT = 13;
using AmountRow = std::array<int64_t, MONTH_SLOTS>;
using SummaryMatrix = std::array<std::array<AmountRow, CATEGORY_SLOTS>, CATEGORY_SLOTS>;
using SelectedTotals = std::array<AmountRow, 2>;  // 0 selected income, 1 selected expenses

// The three rows of selected totals at the head of every summary, in this
// order, as the screen and the export name them: the balance (matrix[0][0]),
// the selected income (totals[0]) and the selected expenses (totals[1]).
struct SelectedRowName {
  char code[5];  // "****", "++++", "----"
  char name[9];  // Shift-JIS
};
inline constexpr SelectedRowName SELECTED_ROW_NAMES[3] = {
    {"****", "\x91\x49\x91\xf0\x8e\xfb\x8e\x78"},  // 選択収支
    {"++++", "\x91\x49\x91\xf0\x8e\xfb\x93\xfc"},  // 選択収入
    {"----", "\x91\x49\x91\xf0\x8e\x78\x8f\x6f"},  // 選択支出
};

// Element i (1..12): calendar year * 100 + month of slot i, e.g. 199804.
using MonthLabels = std::array<int32_t, 13>;

// Element j: the spending threshold of category j. Element 0 holds the
// category pop-up's highlight switch, set by the browser.
using OutlierThresholds = std::array<int64_t, CATEGORY_SLOTS>;

// The summary's row list: element 0 the number of rows n, elements 1..n the
// row codes (0 a blank separator, j*100 a category, j*100+s a sub-category).
// 20 categories of 20 sub-categories give at most 440 rows.
inline constexpr int ROW_CODE_SLOTS = 441;
using RowCodes = std::array<int16_t, ROW_CODE_SLOTS>;
