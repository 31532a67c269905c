// Where the parts of an entry stand in a listed row, the same in the detail
// viewer and in the search's results, which look alike on purpose: a page
// of 18 entries from screen row 6, the date, the two names, the note and
// the amount in fixed columns.
#pragma once

inline constexpr int PAGE_ROWS = 18;
inline constexpr int FIRST_PAGE_ROW = 6;  // screen row of the top entry of a page

inline constexpr int YEAR_AT = 4;
inline constexpr int MONTH_AT = 7;
inline constexpr int DAY_AT = 10;
inline constexpr int CATEGORY_NAME_AT = 13;
inline constexpr int CATEGORY_NAME_BYTES = 8;
inline constexpr int SUBCATEGORY_NAME_AT = 22;
inline constexpr int SUBCATEGORY_NAME_BYTES = 10;
inline constexpr int NOTE_AT = 33;
inline constexpr int AMOUNT_AT = 55;
