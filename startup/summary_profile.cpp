// Reading the summary profile and accepting the "stiff" codes.
#include "startup/summary_profile.h"

#include "files/input_file.h"
#include "screen/console.h"
#include "startup/data_dir.h"
#include "startup/decimal_argument.h"
#include "startup/hints.h"

namespace {

constexpr const char* PROFILE_FILE_NAME = "HIMOKSUM.PRF";

}  // namespace

int read_summary_profile(const PathBuffer& data_dir, CategoryInfo& info) {
  PathBuffer path{};
  if (!form_data_file_name(path, data_dir, PROFILE_FILE_NAME)) {
    // The joined path did not fit its buffer, so the message prints the two parts instead.
    console_printf("\n  can't open %s%s\n", data_dir.data(), PROFILE_FILE_NAME);
    return 0;
  }
  InputFile file;
  if (!file.open(path.data())) {
    console_printf("\n  can't open %s\n", path.data());
    hint_if_out_of_descriptors(file);
    return 0;
  }
  // With "0,1,0" in the file, categories 1 and 3 are counted and 2 is not.
  for (int j = 1; j <= info[0].count; ++j) {
    // Past the end of the file get_byte gives INPUT_END, which is no "0".
    info[j].in_summary = file.get_byte() == '0' ? 1 : 0;
    file.get_byte();  // the separator
  }
  return 1;
}

int16_t build_selection_list(const char* const* codes, int code_count, CategoryInfo& info) {
  int16_t accepted = 0;
  for (int i = 0; i < code_count && i < MAX_SELECTED_CODES; ++i) {
    int32_t code = parse_decimal_argument(codes[i]);
    // The range test has to come first: it keeps a code such as 99 from being used as an index
    // into info.
    if (code < FIRST_SELECTABLE_CATEGORY || code > MAX_CATEGORIES || info[code].sign != 1) continue;
    ++accepted;
    // Accepted codes are packed without gaps: from 7, 99, 12, with 7 and 12 expense categories,
    // slots 1 and 2 get 7 and 12.
    info[accepted].selected = static_cast<int16_t>(code);
  }
  info[0].selected = accepted;
  return accepted;
}
