// Reading the category dictionary byte by byte, with the host ledger's line
// ends (a carriage return, then one byte that is skipped unread).
#include "startup/category_file.h"

#include <cstddef>

#include "base/sjis.h"
#include "files/input_file.h"
#include "screen/console.h"
#include "startup/data_dir.h"
#include "startup/hints.h"

namespace {

constexpr const char* CATEGORY_FILE_NAME = "LEDGRIX.DAT";

// Collects one name into its slot. The name is cut at the first character
// that no longer fits whole, so a slot never ends in half a character.
class NameWriter {
 public:
  explicit NameWriter(CategoryName& slot) { start(slot); }

  void start(CategoryName& slot) {
    slot_ = &slot;
    slot_->fill('\0');
    length_ = 0;
    full_ = false;
    pending_lead_ = false;
  }

  void add(char byte) {
    if (pending_lead_) {
      pending_lead_ = false;
      store_character(lead_, byte, 2);
    } else if (is_lead_byte(static_cast<uint8_t>(byte))) {
      pending_lead_ = true;
      lead_ = byte;
    } else {
      store_character(byte, 0, 1);
    }
  }

  // A lead byte that the line end left without its trail is kept alone, as
  // the host ledger stored it.
  void finish() {
    if (pending_lead_) store_character(lead_, 0, 1);
    pending_lead_ = false;
  }

 private:
  void store_character(char first, char second, std::size_t size) {
    if (full_ || length_ + size > NAME_BYTES - 1) {
      full_ = true;
      return;
    }
    (*slot_)[length_++] = first;
    if (size == 2) (*slot_)[length_++] = second;
  }

  CategoryName* slot_ = nullptr;
  std::size_t length_ = 0;
  bool full_ = false;
  bool pending_lead_ = false;
  char lead_ = 0;
};

enum LineEnd { LINE_ENDED, LINE_CUT_OFF };

// Header line name: every byte up to the carriage return.
LineEnd read_header_name(InputFile& file, CategoryName& slot) {
  NameWriter name(slot);
  for (;;) {
    int byte = file.get_byte();
    if (byte == INPUT_END) return LINE_CUT_OFF;
    if (byte == '\r') break;
    name.add(static_cast<char>(byte));
  }
  name.finish();
  return LINE_ENDED;
}

// Sub-category line: names separated by ",", double quotes dropped. Returns
// the number of names (1..20) or 0 when the file ends before the carriage
// return.
int read_subcategory_names(InputFile& file, std::array<CategoryName, CATEGORY_SLOTS>& slots) {
  int position = 1;
  NameWriter name(slots[position]);
  bool storing = true;  // false past the last slot: the rest of the line is skipped
  for (;;) {
    int byte = file.get_byte();
    if (byte == INPUT_END) return 0;
    if (byte == '"') continue;
    if (byte == '\r') break;
    if (byte == ',') {
      if (!storing) continue;
      name.finish();
      if (position == MAX_SUBCATEGORIES) {
        storing = false;
        continue;
      }
      ++position;
      name.start(slots[position]);
      continue;
    }
    if (storing) name.add(static_cast<char>(byte));
  }
  if (storing) name.finish();
  return position;
}

}  // namespace

int read_category_file(const PathBuffer& data_dir, CategoryNames& names, CategoryInfo& info) {
  for (auto& row : names) {
    for (auto& slot : row) slot.fill('\0');
  }
  info.fill(CategoryRecord{});

  PathBuffer path{};
  if (!form_data_file_name(path, data_dir, CATEGORY_FILE_NAME)) {
    console_printf("\n   can't open %s%s\n", data_dir.data(), CATEGORY_FILE_NAME);
    hint_after_missing_category_file(data_dir.data());
    return 0;
  }
  InputFile file;
  if (!file.open(path.data())) {
    console_printf("\n   can't open %s\n", path.data());
    if (!hint_if_out_of_descriptors(file)) hint_after_missing_category_file(path.data());
    return 0;
  }

  // A header line that does not begin with "+", "-" or the empty line's
  // carriage return, the end of the file included, is a damaged file. Once an
  // entry has begun, a read error is reported as such.
  auto damaged = [&] {
    console_printf("error:%s\n", path.data());
    return 0;
  };
  auto damaged_entry = [&] {
    console_printf(file.failed() ? " error:%s\n" : "error:%s\n", path.data());
    return 0;
  };

  for (int j = 1; j <= MAX_CATEGORIES; ++j) {
    int first = file.get_byte();
    if (first == '\r') {
      // The empty line that ends the list.
      info[0].count = static_cast<int16_t>(j - 1);
      return j - 1;
    }
    if (first == '-') info[j].sign = 1;
    else if (first == '+') info[j].sign = 0;
    else return damaged();

    if (read_header_name(file, names[j][0]) == LINE_CUT_OFF) return damaged_entry();
    file.get_byte();  // the line feed

    int count = read_subcategory_names(file, names[j]);
    if (count == 0) return damaged_entry();
    info[j].count = static_cast<int16_t>(count);

    int after = file.get_byte();  // the line feed, or the end of a file without one
    if (file.failed()) return damaged_entry();
    if (after == INPUT_END) {
      info[0].count = static_cast<int16_t>(j);
      return j;
    }
  }
  info[0].count = MAX_CATEGORIES;
  return MAX_CATEGORIES;
}
