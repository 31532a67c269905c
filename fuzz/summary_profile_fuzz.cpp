// Any bytes as the profile HIMOKSUM.PRF, with any category table the
// category file's reader can leave and any code arguments: flags stay 0 or
// 1, only categories are touched, and the selection stays in the range that
// CategoryRecord promises its consumers (at most eight codes, each an
// expense category from 5 to 20).
//
// Input: two bytes of category count (taken modulo 21, as the reader keeps
// it in 0..20), three bytes of sign bits for categories 1..20 (those past the
// count stay 0, as the reader leaves them), one byte n, n bytes of
// comma-separated code arguments, then the profile's bytes.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "startup/summary_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace fuzz_scratch;
  if (size < 6) return 0;
  CategoryInfo info{};
  const int count = (data[0] | data[1] << 8) % (MAX_CATEGORIES + 1);
  info[0].count = static_cast<int16_t>(count);
  uint32_t signs = data[2] | data[3] << 8 | static_cast<uint32_t>(data[4]) << 16;
  for (int j = 1; j <= count; ++j) {
    info[j].sign = (signs >> (j - 1)) & 1;
    info[j].count = 1;
  }
  std::size_t codes_length = data[5];
  if (codes_length > size - 6) codes_length = size - 6;
  std::string codes_text(reinterpret_cast<const char*>(data + 6), codes_length);
  std::size_t profile_offset = 6 + codes_length;
  write_scratch_file("HIMOKSUM.PRF", data + profile_offset, size - profile_offset);
  static PathBuffer data_dir = scratch_data_dir();

  FUZZ_CHECK(read_summary_profile(data_dir, info) == 1);
  for (int j = 1; j < CATEGORY_SLOTS; ++j) FUZZ_CHECK(info[j].in_summary == (j <= count ? info[j].in_summary & 1 : 0));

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
    FUZZ_CHECK(code >= FIRST_SELECTABLE_CATEGORY && code <= count && info[code].sign == 1);
  }
  // The reader's counts are left as they were.
  FUZZ_CHECK(info[0].count == count);
  for (int j = 1; j < CATEGORY_SLOTS; ++j) FUZZ_CHECK(info[j].count == (j <= count ? 1 : 0));
  drop_output();
  return 0;
}
