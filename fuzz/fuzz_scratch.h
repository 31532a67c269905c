// What the fuzz targets share: the readers under test read files, so each
// input is written to a file in a private scratch directory and the real
// reader is called on it. The directory and its files go when the process
// ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ledger_types.h"
#include "fuzz/fuzz_check.h"
#include "host/test/test_host.h"

namespace fuzz_scratch {

// Plain arrays rather than strings: the clean-up runs at exit, after the
// destructors of function-local statics made later than its registration.
struct Scratch {
  char directory[4096];
  char names[4][32];
  int name_count;
};

inline Scratch& scratch() {
  static Scratch state;
  return state;
}

inline void remove_all() {
  Scratch& s = scratch();
  char path[sizeof s.directory + sizeof s.names[0] + 1];
  for (int i = 0; i < s.name_count; ++i) {
    std::snprintf(path, sizeof path, "%s/%s", s.directory, s.names[i]);
    unlink(path);
  }
  rmdir(s.directory);
}

// The scratch directory, made on first use, without a trailing "/": under
// TMPDIR when it is set, else in memory (/dev/shm) where there is one, since
// every input is a file written and read back.
inline std::string scratch_directory() {
  Scratch& s = scratch();
  if (s.directory[0] == '\0') {
    const char* tmpdir = std::getenv("TMPDIR");
    const char* bases[] = {tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/dev/shm", "/tmp"};
    bool made = false;
    for (const char* base : bases) {
      int length = std::snprintf(s.directory, sizeof s.directory, "%s/ledgrix-fuzz-XXXXXX", base);
      if (length > 0 && static_cast<std::size_t>(length) < sizeof s.directory && mkdtemp(s.directory) != nullptr) {
        made = true;
        break;
      }
    }
    if (!made) std::abort();
    std::atexit(remove_all);
  }
  return s.directory;
}

// Writes the bytes as the named file of the scratch directory.
inline void write_scratch_file(const char* name, const uint8_t* data, std::size_t size) {
  std::string path = scratch_directory() + "/" + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
  Scratch& s = scratch();
  for (int i = 0; i < s.name_count; ++i)
    if (std::strcmp(s.names[i], name) == 0) return;
  if (s.name_count == 4 || std::strlen(name) >= sizeof s.names[0]) std::abort();
  std::strcpy(s.names[s.name_count++], name);
}

// The scratch directory as DataDir, with its "/".
inline PathBuffer scratch_data_dir() {
  PathBuffer data_dir{};
  std::string path = scratch_directory() + "/";
  if (path.size() >= data_dir.size()) std::abort();
  path.copy(data_dir.data(), path.size());
  return data_dir;
}

// Messages go to the test host's capture; keep it from growing.
inline void drop_output() {
  static unsigned calls = 0;
  if (++calls % 256 == 0) test_clear_output();
}

}  // namespace fuzz_scratch
