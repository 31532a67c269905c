// Any bytes as the category file LEDGRIX.DAT: read_category_file ends, keeps
// every count in the range CategoryRecord promises its consumers (who never
// check them again) and every name inside its slot.
#include <cstring>

#include "fuzz/fuzz_scratch.h"
#include "startup/category_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace fuzz_scratch;
  write_scratch_file("LEDGRIX.DAT", data, size);
  static PathBuffer data_dir = scratch_data_dir();

  static CategoryInfo info;
  static CategoryNames names;
  int categories = read_category_file(data_dir, names, info);
  FUZZ_CHECK(categories >= 0 && categories <= MAX_CATEGORIES);
  FUZZ_CHECK(info[0].count == categories);
  FUZZ_CHECK(info[0].selected == 0);
  for (int j = 1; j <= MAX_CATEGORIES; ++j) {
    if (j <= categories) {
      FUZZ_CHECK(info[j].sign == 0 || info[j].sign == 1);
      FUZZ_CHECK(info[j].count >= 1 && info[j].count <= MAX_SUBCATEGORIES);
    } else {
      // A file that failed part-way may leave the entries it read; nothing
      // uses them then, since the program stops.
      FUZZ_CHECK(categories == 0 || (info[j].sign == 0 && info[j].count == 0));
    }
    FUZZ_CHECK(info[j].count >= 0 && info[j].count <= MAX_SUBCATEGORIES);
    FUZZ_CHECK(info[j].in_summary == 0 && info[j].selected == 0);
  }
  for (const auto& row : names) {
    for (const CategoryName& slot : row) FUZZ_CHECK(slot[NAME_BYTES - 1] == '\0');
  }
  drop_output();
  return 0;
}
