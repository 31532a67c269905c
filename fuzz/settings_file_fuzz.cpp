// Any bytes as the settings file LEDGRIX.ENV: find_data_dir gives a DataDir
// that ends inside its buffer, is a prefix of the file's bytes with at most a
// "/" added, and is empty or ends in a separator; or it gives its message.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/paths.h"
#include "fuzz/fuzz_scratch.h"
#include "startup/data_dir.h"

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
    FUZZ_CHECK(length <= SETTINGS_LINE_BYTES);
    // Either a line taken as it stands, which then ends in a separator (the
    // trail byte 0x5C of a double-byte character is none), or a line without
    // one and the "/" added to it (an empty line stays empty).
    const std::string_view text(data_dir.data(), length);
    const auto from_file = [&](std::size_t bytes) {
      return bytes <= size && std::memcmp(text.data(), data, bytes) == 0;
    };
    const bool as_it_stands = from_file(length) && ends_in_path_separator(text);
    const bool slash_added = length >= 2 && text.back() == '/' && from_file(length - 1) &&
                             !ends_in_path_separator(text.substr(0, length - 1));
    FUZZ_CHECK(length == 0 || as_it_stands || slash_added);
  } else {
    FUZZ_CHECK(size == 0);
  }
  drop_output();
  return 0;
}
