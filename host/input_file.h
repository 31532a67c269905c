// Read-only access to the files of the host ledger. Every file is outside
// input: only regular files are opened (a directory, a FIFO or a device is a
// file that does not open, and a FIFO never blocks), reads are buffered, and
// the name is mapped from the host ledger's Shift-JIS, possibly DOS-style
// form to a path of this machine (see host/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int INPUT_END = -1;

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens the file named by the NUL-terminated Shift-JIS name. False when
  // it does not exist, is not a regular file or cannot be read.
  bool open(const char* cp932_name);
  void close();
  bool is_open() const { return fd_ >= 0; }

  // The next byte (0..255), or INPUT_END at the end of the file or after a
  // read error.
  int get_byte();

  // Up to `length` bytes; fewer only at the end of the file or on an error.
  std::size_t read(void* destination, std::size_t length);

  // A read failed (as opposed to reaching the end).
  bool failed() const { return failed_; }

 private:
  bool fill();

  int fd_ = -1;
  bool failed_ = false;
  bool at_end_ = false;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  unsigned char buffer_[16384];
};
