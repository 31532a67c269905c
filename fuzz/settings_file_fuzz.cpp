// Any bytes as the settings file LEDGRIX.ENV: find_data_dir gives a DataDir
// that ends inside its buffer, or its message.
#include <cstdlib>
#include <cstring>

#include "app/data_dir.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace fuzz_scratch;
  static bool ready = setenv("LEDGRIX", scratch_directory().c_str(), 1) == 0;
  FUZZ_CHECK(ready);
  write_scratch_file("LEDGRIX.ENV", data, size);

  PathBuffer data_dir;
  data_dir.fill('\x7f');
  const char* found = find_data_dir(data_dir);
  if (found != nullptr) {
    FUZZ_CHECK(found == data_dir.data());
    std::size_t length = strnlen(data_dir.data(), data_dir.size());
    FUZZ_CHECK(length + 2 <= SETTINGS_LINE_BYTES);
    FUZZ_CHECK(length <= size);
    FUZZ_CHECK(std::memcmp(data_dir.data(), data, length) == 0);
  } else {
    FUZZ_CHECK(size == 0);
  }
  drop_output();
  return 0;
}
