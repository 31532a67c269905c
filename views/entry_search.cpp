// The search view: the prompt edits a line of Shift-JIS text of at most a
// note's length; Enter scans the month files (ledger/entry_search) and
// lists what was found as the detail viewer lists a month, with a
// highlighted row that Enter opens.
#include "views/entry_search.h"

#include <cstdio>
#include <cstring>

#include "base/sjis.h"
#include "host/host.h"
#include "ledger/entry_search.h"
#include "screen/amount_format.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "views/detail_viewer.h"
#include "views/entry_row_layout.h"
#include "views/help_pages.h"
#include "views/window_paging.h"

namespace {

constexpr int PROMPT_ROW = 25;
// 検索:
constexpr char PROMPT_LABEL[] = "\x8c\x9f\x8d\xf5: ";
constexpr int PROMPT_TEXT_COLUMN = 7;
constexpr char OPEN_QUOTE[] = "\x81\x75";   // 「
constexpr char CLOSE_QUOTE[] = "\x81\x76";  // 」
// に合う記入はありません
constexpr char NO_MATCH_TEXT[] =
    "\x82\xc9\x8d\x87\x82\xa4\x8b\x4c\x93\xfc\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// こもれびやの家計簿 検索
constexpr char TITLE[] = "\x82\xb1\x82\xe0\x82\xea\x82\xd1\x82\xe2\x82\xcc\x89\xc6\x8c\x76\x95\xeb \x8c\x9f\x8d\xf5";
constexpr char TOTAL_LABEL[] = "\x8d\x87\x8c\x76:";  // 合計:
// The detail viewer's column heads, without its running total.
constexpr char COLUMN_HEADER[] =
    "No. \x94\x4e/\x8c\x8e/\x93\xfa  \x94\xef  \x96\xda    \x93\x45  \x97\x76       "
    "\x94\xf5          \x8d\x6c       \x8b\xe0   \x8a\x7a";
constexpr char COLUMN_RULE[] = "--- -- -- -- -------- ---------- ---------------------- -----------";
// 復帰_<esc>: ﾋﾞｭﾜｰ_<cr>:
constexpr char KEYS[] = "\x95\x9c\x8b\x41_<esc>: \xcb\xde\xad\xdc\xb0_<cr>:";

constexpr int ROW_BYTES = 80;

// The highlight covers a row up to the amount's last column.
constexpr int LISTED_COLUMNS = AMOUNT_AT + ADJOINING_FIELD.width;
// The count of matches: six columns after ":(".
constexpr int COUNT_WIDTH = 6;

struct PromptText {
  char bytes[SEARCH_TEXT_MAX_BYTES + 1] = {};
  int length = 0;
};

// A character is added whole or not at all: never past the longest text
// that could match, so a paste of any size leaves at most that much.
void add_character(PromptText& prompt, const char* text, int length) {
  if (length < 1 || prompt.length + length > SEARCH_TEXT_MAX_BYTES) return;
  std::memcpy(prompt.bytes + prompt.length, text, static_cast<std::size_t>(length));
  prompt.length += length;
  prompt.bytes[prompt.length] = '\0';
}

// Back space takes the last character, both bytes of a double-byte one:
// the text is walked from its start, as the screen splits it.
void back_space(PromptText& prompt) {
  int last = 0;
  for (int i = 0; i < prompt.length;) {
    last = i;
    const bool pair = is_lead_byte(static_cast<uint8_t>(prompt.bytes[i])) && i + 1 < prompt.length &&
                      is_trail_byte(static_cast<uint8_t>(prompt.bytes[i + 1]));
    i += pair ? 2 : 1;
  }
  prompt.length = last;
  prompt.bytes[last] = '\0';
}

void draw_prompt(const PromptText& prompt) {
  clear_rows(PROMPT_ROW, PROMPT_ROW);
  put_text(PROMPT_ROW, 1, PROMPT_LABEL, ATTR_WHITE);
  put_text(PROMPT_ROW, PROMPT_TEXT_COLUMN, prompt.bytes, ATTR_WHITE);
  // The place the next character goes, shown as a reversed cell.
  fill_attributes(PROMPT_ROW, PROMPT_TEXT_COLUMN + prompt.length, 1, ATTR_WHITE_REVERSE);
}

// The prompt's keys until Enter (true) or ESC (false). Keys are not
// flushed between them, so that pasted text arrives whole.
bool edit_prompt(PromptText& prompt) {
  draw_prompt(prompt);
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift = read_shift_state();
    char text[2];
    switch (key) {
      case SCAN_ESC:
        return false;
      case SCAN_RETURN:
        return true;
      case SCAN_BACKSPACE:
        back_space(prompt);
        break;
      case SCAN_SPACE:
        if (shift == 0) add_character(prompt, " ", 1);
        break;
      case SCAN_TEXT:
        // A character Shift-JIS lacks has no bytes and is refused.
        add_character(prompt, text, read_key_text(text));
        break;
      case SCAN_QUESTION_MARK:
        add_character(prompt, "?", 1);  // a character here, not the help key
        break;
      case SCAN_F1:
        show_help_window(SEARCH_HELP);
        break;
      default:
        break;
    }
    draw_prompt(prompt);
  }
}

// The name's bytes up to its NUL, at most `width`, and blanks to the width;
// a double-byte character that does not fit whole is left out.
void copy_name(char* out, int width, const CategoryName& name) {
  int length = 0;
  while (length < width && length < NAME_BYTES - 1 && name[static_cast<std::size_t>(length)] != '\0') {
    const auto byte = static_cast<uint8_t>(name[static_cast<std::size_t>(length)]);
    if (is_lead_byte(byte)) {
      if (length + 2 > width || name[static_cast<std::size_t>(length) + 1] == '\0') break;
      length += 2;
    } else {
      length += 1;
    }
  }
  for (int i = 0; i < width; ++i) out[i] = i < length ? name[static_cast<std::size_t>(i)] : ' ';
}

// Stored bytes as the detail rows show them: a NUL as a space.
void copy_stored(char* out, const char* stored, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out[i] = stored[i] == '\0' ? ' ' : stored[i];
}

void render_hit(char (&row)[ROW_BYTES + 1], int sequence, const SearchHit& hit, const CategoryNames& names) {
  std::memset(row, ' ', ROW_BYTES);
  row[ROW_BYTES] = '\0';
  char number[8];
  std::snprintf(number, sizeof number, "%3d", sequence % 1000);
  std::memcpy(row, number, 3);
  int year_digits = hit.month_label / 100 % 100;
  if (year_digits < 0) year_digits = -year_digits;
  row[YEAR_AT] = static_cast<char>('0' + year_digits / 10);
  row[YEAR_AT + 1] = static_cast<char>('0' + year_digits % 10);
  row[YEAR_AT + 2] = '/';
  copy_stored(row + MONTH_AT, hit.record.entry_month, sizeof hit.record.entry_month);
  row[MONTH_AT + 2] = '/';
  copy_stored(row + DAY_AT, hit.record.entry_day, sizeof hit.record.entry_day);
  const int category = hit.number / 100;
  const int sub = hit.number % 100;
  if (hit.number >= 0 && has_table_slot(category)) {
    copy_name(row + CATEGORY_NAME_AT, CATEGORY_NAME_BYTES, names[static_cast<std::size_t>(category)][0]);
    if (has_table_slot(sub)) {
      copy_name(row + SUBCATEGORY_NAME_AT, SUBCATEGORY_NAME_BYTES,
                names[static_cast<std::size_t>(category)][static_cast<std::size_t>(sub)]);
    }
  }
  copy_stored(row + NOTE_AT, hit.record.note, sizeof hit.record.note);
  place_figure(hit.amount, FigureSign::SIGNED, ADJOINING_FIELD, row + AMOUNT_AT);
}

struct ResultsView {
  const SearchResult& result;
  const PromptText& prompt;
  const CategoryNames& names;
  int top = 1;
  int cursor = 0;  // 0..PAGE_ROWS - 1 below top
};

void draw_header(const ResultsView& v) {
  put_text(1, 24, TITLE, ATTR_WHITE);
  char text[96];
  std::snprintf(text, sizeof text, "%s%s%s%s", PROMPT_LABEL, OPEN_QUOTE, v.prompt.bytes, CLOSE_QUOTE);
  put_text(2, 4, text, ATTR_WHITE);
  put_text(3, 45, TOTAL_LABEL, ATTR_WHITE);
  char figure[AMOUNT_TEXT_BYTES];
  format_figure(v.result.total, FigureSign::SIGNED, ADJOINING_FIELD, figure);
  put_text(3, 50, figure, ATTR_WHITE);
  char count[16];
  if (v.result.found > 999999) {
    std::memset(count, '*', COUNT_WIDTH);
    count[COUNT_WIDTH] = '\0';
  } else {
    std::snprintf(count, sizeof count, "%*llu", COUNT_WIDTH, static_cast<unsigned long long>(v.result.found));
  }
  std::snprintf(text, sizeof text, ":(%s data(s).)", count);
  put_text(3, 63, text, ATTR_WHITE);
  put_text(4, 1, COLUMN_HEADER, ATTR_WHITE);
  put_text(5, 1, COLUMN_RULE, ATTR_WHITE);
  put_text(PROMPT_ROW, 1, KEYS, ATTR_WHITE);
}

void draw_page(const ResultsView& v) {
  for (int i = 0; i < PAGE_ROWS; ++i) {
    const int row = FIRST_PAGE_ROW + i;
    clear_rows(row, row);
    const int index = v.top + i;  // 1-based
    if (index > v.result.kept) continue;
    char text[ROW_BYTES + 1];
    render_hit(text, index, v.result.hits[static_cast<std::size_t>(index - 1)], v.names);
    put_text(row, 1, text, ATTR_WHITE);
    if (i == v.cursor) fill_attributes(row, 1, LISTED_COLUMNS, ATTR_WHITE_REVERSE);
  }
}

void draw_results(const ResultsView& v) {
  clear_rows(1, 25);
  draw_header(v);
  draw_page(v);
}

// The detail viewer's keys: UP and DOWN step (SHIFT a page, CTRL to the
// end), LEFT and RIGHT page, ROLL DOWN and ROLL UP go to the top and the
// bottom. The highlight keeps its place on the screen as the page moves.
void move(ResultsView& v, ScanCode key, bool shift, bool ctrl) {
  Axis axis{v.top, v.cursor, PAGE_ROWS, v.result.kept};
  Step step = Step::BLOCKED;
  switch (key) {
    case SCAN_UP:
      step = step_back(axis, shift, ctrl);
      break;
    case SCAN_DOWN:
      step = step_on(axis, shift, ctrl);
      break;
    case SCAN_LEFT:
      step = step_back(axis, true, false);
      break;
    case SCAN_RIGHT:
      step = step_on(axis, true, false);
      break;
    case SCAN_ROLL_DOWN:
      step = step_back(axis, false, true);
      break;
    case SCAN_ROLL_UP:
      step = step_on(axis, false, true);
      break;
    default:
      break;
  }
  if (step == Step::BLOCKED) return;
  v.top = axis.start;
  v.cursor = axis.cursor;
  // A page of fewer rows than the screen: the highlight stays on the list.
  if (v.top + v.cursor > v.result.kept) v.cursor = v.result.kept - v.top;
  draw_page(v);
}

void show_results(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names,
                  const SearchResult& result, const PromptText& prompt) {
  ResultsView v{result, prompt, names};
  draw_results(v);
  for (;;) {
    const ScanCode key = read_scan_code();
    const uint8_t shift = read_shift_state();
    flush_key_buffer();
    if (key == SCAN_ESC) return;
    if (is_help_key(key)) {
      show_help_window(SEARCH_HELP);
      continue;
    }
    if (key == SCAN_RETURN) {
      const SearchHit& hit = result.hits[static_cast<std::size_t>(v.top + v.cursor - 1)];
      run_detail_viewer(hit.month_label, static_cast<int16_t>(hit.number), file_prefix, names,
                        month_code_total(file_prefix, hit.month_label, hit.number), info);
      draw_results(v);
      continue;
    }
    move(v, key, (shift & SHIFT_BIT) != 0, (shift & CTRL_BIT) != 0);
  }
}

void show_no_match(const PromptText& prompt) {
  char text[96];
  std::snprintf(text, sizeof text, "%s%s%s%s", OPEN_QUOTE, prompt.bytes, CLOSE_QUOTE, NO_MATCH_TEXT);
  clear_rows(PROMPT_ROW, PROMPT_ROW);
  put_text(PROMPT_ROW, 1, text, ATTR_WHITE);
}

}  // namespace

SearchOutcome run_entry_search(const char* file_prefix, const CategoryInfo& info, const CategoryNames& names) {
  PromptText prompt;
  if (!edit_prompt(prompt)) return SearchOutcome::CANCELLED;
  // Keys typed or pasted past Enter are not meant for the results.
  flush_key_buffer();
  SearchPattern pattern;
  if (!make_search_pattern(prompt.bytes, static_cast<std::size_t>(prompt.length), pattern)) {
    return SearchOutcome::CANCELLED;
  }
  // About 60 KB of hits: kept off the stack.
  static SearchResult result;
  search_entries(file_prefix, host_today(), pattern, names, result);
  if (result.found == 0) {
    show_no_match(prompt);
    return SearchOutcome::NO_MATCH;
  }
  show_results(file_prefix, info, names, result, prompt);
  return SearchOutcome::SHOWN;
}
