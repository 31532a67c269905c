// Any bytes as the profile HIMOKSUM.PRF, with any category table and any
// code arguments: flags stay 0 or 1, only categories are touched, and only
// expense categories from 5 to 20 are selected, eight at most.
//
// Input: two bytes of category count (any 16-bit value, damaged tables
// included), three bytes of sign bits for categories 1..20, one byte n, n
// bytes of comma-separated code arguments, then the profile's bytes.
#include <cstring>
#include <string>
#include <vector>

#include "app/summary_profile.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace fuzz_scratch;
  if (size < 6) return 0;
  CategoryInfo info{};
  int16_t count = static_cast<int16_t>(data[0] | data[1] << 8);
  info[0].count = count;
  uint32_t signs = data[2] | data[3] << 8 | static_cast<uint32_t>(data[4]) << 16;
  for (int j = 1; j <= MAX_CATEGORIES; ++j) info[j].sign = (signs >> (j - 1)) & 1;
  std::size_t codes_length = data[5];
  if (codes_length > size - 6) codes_length = size - 6;
  std::string codes_text(reinterpret_cast<const char*>(data + 6), codes_length);
  std::size_t profile_offset = 6 + codes_length;
  write_scratch_file("HIMOKSUM.PRF", data + profile_offset, size - profile_offset);
  static PathBuffer data_dir = scratch_data_dir();

  FUZZ_CHECK(read_summary_profile(data_dir, info) == 1);
  int flagged = count < 0 ? 0 : count > MAX_CATEGORIES ? MAX_CATEGORIES : count;
  for (int j = 1; j < CATEGORY_SLOTS; ++j) FUZZ_CHECK(info[j].in_summary == (j <= flagged ? info[j].in_summary & 1 : 0));

  std::vector<std::string> codes;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= codes_text.size() && codes.size() < 9; ++i) {
    if (i == codes_text.size() || codes_text[i] == ',') {
      codes.push_back(std::string(codes_text.c_str() + start, i - start).c_str());  // up to a NUL, as argv
      start = i + 1;
    }
  }
  std::vector<const char*> arguments;
  for (const std::string& code : codes) arguments.push_back(code.c_str());
  int16_t accepted = build_selection_list(arguments.data(), static_cast<int>(arguments.size()), info);
  FUZZ_CHECK(accepted >= 0 && accepted <= MAX_SELECTED_CODES && accepted <= static_cast<int>(codes.size()));
  FUZZ_CHECK(info[0].selected == accepted);
  for (int k = 1; k <= accepted; ++k) {
    int16_t code = info[k].selected;
    FUZZ_CHECK(code >= FIRST_SELECTABLE_CATEGORY && code <= MAX_CATEGORIES && info[code].sign == 1);
  }
  drop_output();
  return 0;
}
