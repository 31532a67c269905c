// The monthly detail viewer. The month's file is read once: the matching
// entries are kept as stored, with their amounts and running totals, and
// the rows of a page are rendered into the row block, as finished 80-byte
// screen rows, when the page is shown. Opening a month of thousands of
// entries formats only the rows on screen; scrolling reads no file.
#include "views/detail_viewer.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "base/sjis.h"
#include "host/host.h"
#include "ledger/month_file.h"
#include "screen/amount_format.h"
#include "screen/console.h"
#include "screen/console_escapes.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "views/entry_row_layout.h"
#include "views/help_pages.h"
#include "views/window_paging.h"

namespace {

// The running total stands after the amount, in the detail viewer alone.
constexpr int RUNNING_TOTAL_AT = 67;
constexpr int AMOUNT_FIELD_BYTES = 12;

// こもれびやの家計簿 ビュワー    by kumo.
constexpr const char* TITLE =
    "\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x89\xc6\x8c\x76\x95\xeb "
    "\x83\x72\x83\x85\x83\x8f\x81\x5b    by kumo.";
// %4d年 %2d月度
constexpr const char* MONTH_FORMAT = "%4d\x94\x4e %2d\x8c\x8e\x93\x78";
// 合計:
constexpr const char* TOTAL_LABEL = "\x8d\x87\x8c\x76:";
// No. 年/月/日  費  目    摘  要       備          考       金   額     累   計
constexpr const char* COLUMN_HEADER =
    "No. \x94\x4e/\x8c\x8e/\x93\xfa  \x94\xef  \x96\xda    \x93\x45  \x97\x76       "
    "\x94\xf5          \x8d\x6c       \x8b\xe0   \x8a\x7a     \x97\xdd   \x8c\x76   ";
constexpr const char* COLUMN_RULE = "--- -- -- -- -------- ---------- ---------------------- ----------- ----------- ";
// 復帰_<cr>:, on row 25
constexpr const char* PROMPT = "\x95\x9c\x8b\x41_<cr>:";
constexpr int PROMPT_ROW = 25;
constexpr char OVER_THE_MAX[] = "over the max.\n";

enum class Selection { ALL_ENTRIES, WHOLE_CATEGORY, EXACT_CODE };

Selection selection_of(int code) {
  if (code == 1) return Selection::ALL_ENTRIES;
  if (code % 100 == 0) return Selection::WHOLE_CATEGORY;
  return Selection::EXACT_CODE;
}

// Which entries a category or sub-category code selects: those whose code
// bytes (4..7, category * 100 + sub-category) read as that code, or as a
// number of that category. The host ledger writes the bytes as four
// digits, and for those the selected entries are the ones whose bytes
// are the code's own digits, all four or the category's two: a month is
// sifted by comparing words, without decoding a number per entry. Bytes
// in any other form are read by the general parser and compared as
// numbers.
struct EntryFilter {
  Selection selection;
  int code;
  int category;
  uint32_t digits;  // the code's four digits as stored, where they must match
  uint32_t mask;    // the bytes of them that must match
};

EntryFilter filter_for(int code) {
  EntryFilter filter{selection_of(code), code, code / 100, 0, ~uint32_t{0}};
  // A code without four digits of its own (none the browser passes)
  // matches no four digits: digits 0 holds none of them.
  if (code < 0 || code > 9999) return filter;
  const char text[4] = {static_cast<char>('0' + code / 1000), static_cast<char>('0' + code / 100 % 10),
                        static_cast<char>('0' + code / 10 % 10), static_cast<char>('0' + code % 10)};
  std::memcpy(&filter.digits, text, sizeof filter.digits);
  if (filter.selection == Selection::WHOLE_CATEGORY) {
    // The category's two bytes only: the first two in memory, whatever the
    // machine's byte order.
    const char first_two[4] = {'\xff', '\xff', '\0', '\0'};
    std::memcpy(&filter.mask, first_two, sizeof filter.mask);
    filter.digits &= filter.mask;
  }
  return filter;
}

// Whether the filter selects the entry.
bool selects(const EntryFilter& filter, const LedgerRecord& record) {
  if (codes_are_digits(record)) return (code_word(record) & filter.mask) == filter.digits;
  const int32_t number = decode_combined_code(record);
  return number == filter.code || (filter.selection == Selection::WHOLE_CATEGORY && number / 100 == filter.category);
}

// Category numbers from a file may lie outside the table; such a category
// is taken for an income category, so its amounts keep their stored sign.
bool is_expense(const CategoryInfo& info, int category) { return has_table_slot(category) && info[category].sign != 0; }

// Date and note bytes go into the row as stored, except NUL: put_text would
// stop there and leave the rest of the screen row as it was.
void copy_stored_bytes(char* out, const char* stored, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out[i] = stored[i] == '\0' ? ' ' : stored[i];
}

// The name's bytes up to its NUL, at most width of them, and blanks to the
// width; a double-byte character that does not fit whole is left out
// rather than cut in half.
template <int width>
void copy_name(char* out, const CategoryName& name) {
  static_assert(width < static_cast<int>(std::tuple_size_v<CategoryName>));
  int length = 0;
  while (length < width && name[length] != '\0') {
    if (is_lead_byte(static_cast<uint8_t>(name[length]))) {
      if (length + 2 > width || name[length + 1] == '\0') break;
      length += 2;
    } else {
      length += 1;
    }
  }
  // The whole width in one fixed loop, so that no copy of a varying length
  // is made per name.
  for (int i = 0; i < width; ++i) out[i] = i < length ? name[i] : ' ';
}

// value right-aligned in the 12 bytes at out. The amount follows the note,
// the running total the amount and the header's total its label, each with
// no column between them, so a figure keeps the first of its bytes blank;
// one that cannot (from -100,000,000 down, from 1,000,000,000 up) shows as
// twelve '*'.
void put_amount_field(char* out, int64_t value) {
  static_assert(ADJOINING_FIELD.width == AMOUNT_FIELD_BYTES);
  place_figure(value, FigureSign::SIGNED, ADJOINING_FIELD, out);
}

// What the rows of one list share, made once for the list: the row's
// fixed bytes (blanks, the year, the slashes), and the name columns of each
// code met (a month repeats a few dozen codes over thousands of entries).
constexpr int NAME_COLUMNS_BYTES = SUBCATEGORY_NAME_AT + SUBCATEGORY_NAME_BYTES - CATEGORY_NAME_AT;
constexpr int NO_SUBCATEGORY = CATEGORY_SLOTS;  // a sub-category without a slot: a blank column

struct RowMaker {
  const CategoryNames& names;
  char fixed[DETAIL_ROW_BYTES];
  bool made[CATEGORY_SLOTS][CATEGORY_SLOTS + 1] = {};
  char name_columns[CATEGORY_SLOTS][CATEGORY_SLOTS + 1][NAME_COLUMNS_BYTES];

  RowMaker(const CategoryNames& category_names, int32_t month_label) : names(category_names) {
    std::memset(fixed, ' ', sizeof fixed);
    int year_digits = month_label / 100 % 100;
    if (year_digits < 0) year_digits = -year_digits;
    fixed[YEAR_AT] = static_cast<char>('0' + year_digits / 10);
    fixed[YEAR_AT + 1] = static_cast<char>('0' + year_digits % 10);
    fixed[YEAR_AT + 2] = '/';
    fixed[MONTH_AT + 2] = '/';
  }

  // The category's and the sub-category's columns; a number without a slot
  // in the name table leaves its column blank.
  const char* names_of(int32_t number) {
    const int category = number / 100;
    const int subcategory = number % 100;
    if (!has_table_slot(category)) return nullptr;
    const int slot = has_table_slot(subcategory) ? subcategory : NO_SUBCATEGORY;
    char* text = name_columns[category][slot];
    if (!made[category][slot]) {
      std::memset(text, ' ', NAME_COLUMNS_BYTES);
      copy_name<CATEGORY_NAME_BYTES>(text, names[category][0]);
      if (slot != NO_SUBCATEGORY) {
        copy_name<SUBCATEGORY_NAME_BYTES>(text + (SUBCATEGORY_NAME_AT - CATEGORY_NAME_AT), names[category][slot]);
      }
      made[category][slot] = true;
    }
    return text;
  }

  // The whole 80 bytes of the row but its two figures.
  void render(char* row, int sequence, const LedgerRecord& record, int32_t number) {
    std::memcpy(row, fixed, DETAIL_ROW_BYTES);
    row[0] = sequence >= 100 ? static_cast<char>('0' + sequence / 100) : ' ';
    row[1] = sequence >= 10 ? static_cast<char>('0' + sequence / 10 % 10) : ' ';
    row[2] = static_cast<char>('0' + sequence % 10);
    copy_stored_bytes(row + MONTH_AT, record.entry_month, sizeof record.entry_month);
    copy_stored_bytes(row + DAY_AT, record.entry_day, sizeof record.entry_day);
    if (const char* columns = names_of(number)) std::memcpy(row + CATEGORY_NAME_AT, columns, NAME_COLUMNS_BYTES);
    copy_stored_bytes(row + NOTE_AT, record.note, sizeof record.note);
  }
};

void draw_row(int screen_row, const char (&row)[DETAIL_ROW_BYTES]) {
  char line[DETAIL_ROW_BYTES + 1];
  std::memcpy(line, row, DETAIL_ROW_BYTES);
  line[DETAIL_ROW_BYTES] = '\0';
  put_text(screen_row, 1, line, ATTR_WHITE);
}

// The page whose top is entry top_row, as far as there are entries.
void draw_page(DetailEntries& entries, const CategoryNames& names, DetailRowBlock& block, int top_row) {
  const int last = top_row + PAGE_ROWS - 1 < entries.listed ? top_row + PAGE_ROWS - 1 : entries.listed;
  if (last < top_row) return;
  render_detail_rows(entries, top_row, last, names, block);
  for (int i = top_row; i <= last; ++i) draw_row(FIRST_PAGE_ROW + i - top_row, block.rows[i]);
}

void draw_header(int32_t month_label, int code, int64_t header_total, int count, const CategoryInfo& info) {
  char text[64];
  put_text(1, 24, TITLE, ATTR_WHITE);
  std::snprintf(text, sizeof text, MONTH_FORMAT, static_cast<int>(month_label / 100),
                static_cast<int>(month_label % 100));
  put_text(2, 4, text, ATTR_WHITE);
  put_text(3, 45, TOTAL_LABEL, ATTR_WHITE);
  // The summary keeps expenses negative; the list shows them as spending.
  int64_t shown_total = header_total;
  if (is_expense(info, code / 100)) shown_total = header_total == INT64_MIN ? INT64_MAX : -header_total;
  put_amount_field(text, shown_total);
  text[AMOUNT_FIELD_BYTES] = '\0';
  put_text(3, 50, text, ATTR_WHITE);
  std::snprintf(text, sizeof text, ":(%3d data(s).)", count);
  put_text(3, 63, text, ATTR_WHITE);
  put_text(4, 1, COLUMN_HEADER, ATTR_WHITE);
  put_text(5, 1, COLUMN_RULE, ATTR_WHITE);
}

// The top row after key, or 0 when the key does not scroll.
int scrolled_top_row(ScanCode key, uint8_t shift, int top_row, int n) {
  const int last_top = last_window_start(n, PAGE_ROWS);
  const bool below = top_row < last_top;
  const bool above = top_row > 1;
  const int page_down = page_forward(top_row, PAGE_ROWS, last_top);
  const int page_up = page_back(top_row, PAGE_ROWS);
  const bool ctrl = (shift & CTRL_BIT) != 0;
  const bool shifted = (shift & SHIFT_BIT) != 0;
  switch (key) {
    case SCAN_ROLL_DOWN:
      return above ? 1 : 0;
    case SCAN_ROLL_UP:
      return below ? last_top : 0;
    case SCAN_RIGHT:
      return below ? page_down : 0;
    case SCAN_DOWN:
      if (!below) return 0;
      return ctrl ? last_top : shifted ? page_down : top_row + 1;
    case SCAN_LEFT:
      return above ? page_up : 0;
    case SCAN_UP:
      if (!above) return 0;
      return ctrl ? 1 : shifted ? page_up : top_row - 1;
    default:
      return 0;
  }
}

// The row block, given back on every way out of the viewer.
class RowBlockHolder {
 public:
  RowBlockHolder() {
    void* memory = host_allocate(sizeof(DetailRowBlock));
    if (memory != nullptr) block_ = ::new (memory) DetailRowBlock;
  }
  ~RowBlockHolder() {
    if (block_ != nullptr) host_release(block_);
  }
  RowBlockHolder(const RowBlockHolder&) = delete;
  RowBlockHolder& operator=(const RowBlockHolder&) = delete;
  DetailRowBlock* get() const { return block_; }

 private:
  DetailRowBlock* block_ = nullptr;
};

// The amounts of the entries of a list of every entry up to `last`, each
// with its stored sign, and the running totals after them, where they are
// not worked out yet.
void work_out_amounts(DetailEntries& entries, int last) {
  if (last > entries.listed) last = entries.listed;
  const int first = entries.with_amounts + 1;
  if (last < first) return;
  int64_t running_total = first > 1 ? entries.running_total[first - 1] : 0;
  int32_t amounts[DETAIL_MAX_ROWS];
  decode_amounts(&entries.record[first], static_cast<std::size_t>(last - first + 1), amounts);
  for (int i = first; i <= last; ++i) {
    running_total += amounts[i - first];
    entries.amount[i] = amounts[i - first];
    entries.running_total[i] = running_total;
  }
  entries.with_amounts = last;
}

}  // namespace

int list_detail_entries(int32_t month_label, int16_t code, const char* file_prefix, const CategoryInfo& info,
                        DetailEntries& entries) {
  const EntryFilter filter = filter_for(code);
  const bool every_entry = filter.selection == Selection::ALL_ENTRIES;
  // Every entry a category or a code selects is of the selected category,
  // so one sign serves the whole list.
  const bool spending = !every_entry && is_expense(info, filter.category);
  const CodeSieve sieve{filter.mask, filter.digits, filter.digits};
  entries.month_label = month_label;
  entries.listed = 0;

  PathBuffer file_name;
  MonthFileReader reader;
  if (!open_month_file(reader, file_name, file_prefix, month_label / 100 - 1900, month_label % 100)) return 0;
  int listed = 0;
  std::size_t beyond = 0;  // matching entries past the last row
  int64_t running_total = 0;
  if (every_entry) {
    // Every entry is listed as stored, read straight into the list, its
    // amount and running total worked out when its page is shown; the rest
    // only counts, and the file's size tells how many there are without
    // reading them.
    const std::size_t kept = reader.read_entries(&entries.record[1], DETAIL_MAX_ROWS);
    listed = static_cast<int>(kept);
    if (kept == DETAIL_MAX_ROWS) beyond = reader.count_rest();
  } else {
    const LedgerRecord* records = nullptr;
    while (const std::size_t count = reader.next_entries(records)) {
      // The month file's sift passes over the entries of other codes, and
      // each entry it lets through is judged here.
      for_each_let_through(sieve, records, count, [&](std::size_t i) {
        const LedgerRecord& record = records[i];
        if (!selects(filter, record)) return;
        if (listed == DETAIL_MAX_ROWS) {
          ++beyond;  // past the last row entries are only counted
          return;
        }
        ++listed;
        int64_t amount = decode_amount_fast(record);
        if (spending) amount = -amount;
        running_total += amount;
        entries.record[listed] = record;
        entries.amount[listed] = amount;
        entries.running_total[listed] = running_total;
      });
    }
  }
  reader.close();
  entries.listed = listed;
  entries.with_amounts = every_entry ? 0 : listed;
  // One line for each entry that has no row. Nothing else is printed while
  // the file is read, so they may all come at its end.
  console_write_repeated(OVER_THE_MAX, sizeof OVER_THE_MAX - 1, beyond);
  return beyond > static_cast<std::size_t>(INT_MAX - listed) ? INT_MAX : listed + static_cast<int>(beyond);
}

void render_detail_rows(DetailEntries& entries, int first, int last, const CategoryNames& names, DetailRowBlock& rows) {
  work_out_amounts(entries, last);
  RowMaker maker(names, entries.month_label);
  for (int i = first < 1 ? 1 : first; i <= last && i <= entries.listed; ++i) {
    const LedgerRecord& record = entries.record[i];
    char* row = rows.rows[i];
    maker.render(row, i, record, decode_combined_code_fast(record));
    put_amount_field(row + AMOUNT_AT, entries.amount[i]);
    put_amount_field(row + RUNNING_TOTAL_AT, entries.running_total[i]);
  }
}

int run_detail_viewer(int32_t month_label, int16_t code, const char* file_prefix, const CategoryNames& names,
                      int64_t header_total, const CategoryInfo& info) {
  RowBlockHolder holder;
  DetailRowBlock* block = holder.get();
  if (block == nullptr) {
    console_printf("error farmalloc\n");
    console_exit(0);
  }
  console_escape(ESC_CLEAR_SCREEN);

  DetailEntries entries;
  const int count = list_detail_entries(month_label, code, file_prefix, info, entries);
  draw_header(month_label, code, header_total, count, info);
  const int n = entries.listed;
  draw_page(entries, names, *block, 1);
  console_cursor_to(PROMPT_ROW, 1);
  console_printf("%s", PROMPT);

  int top_row = 1;
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift = read_shift_state();
    flush_key_buffer();
    if (key == SCAN_ESC || key == SCAN_RETURN) return 0;
    if (is_help_key(key)) {
      show_help_window(DETAIL_VIEWER_HELP);
      continue;
    }
    const int new_top_row = scrolled_top_row(key, shift, top_row, n);
    if (new_top_row != 0) {
      top_row = new_top_row;
      draw_page(entries, names, *block, top_row);
    }
  }
}
