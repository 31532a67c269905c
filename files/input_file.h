// Read-only access to the files of the host ledger. Every file is outside
// input: only regular files are opened (a directory, a FIFO or a device is a
// file that does not open, and a FIFO never blocks), reads are buffered, and
// the name is mapped from the host ledger's Shift-JIS, possibly DOS-style
// form to a path of this machine (see host/paths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host.h"

inline constexpr int INPUT_END = -1;
inline constexpr std::size_t INPUT_BUFFER_BYTES = 65536;
inline constexpr std::size_t INPUT_BLOCK_MAX = INPUT_BUFFER_BYTES;
// Each read fills INPUT_BUFFER_BYTES from a 64-byte boundary of the buffer:
// the kernel copies into a misaligned place about a fifth slower. The start
// of a block that straddles a refill waits in the gap before that boundary.
inline constexpr std::size_t INPUT_READ_ALIGNMENT = 64;
// A read() of at least this many bytes, once the buffer is spent, goes
// straight to the caller's memory, without the copy through the buffer;
// in parts of at most INPUT_DIRECT_PART, with a look at the host before
// each (as before each refill), so that Ctrl+C still stops a long one.
inline constexpr std::size_t INPUT_DIRECT_BYTES = 4096;
inline constexpr std::size_t INPUT_DIRECT_PART = 1 << 20;

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens the file named by the NUL-terminated Shift-JIS name. False when
  // it does not exist, is not a regular file or cannot be read.
  bool open(const char* cp932_name);
  // The last open failed because every file descriptor was in use (EMFILE,
  // ENFILE): the file may well be there.
  bool out_of_descriptors() const { return out_of_descriptors_; }
  void close();
  bool is_open() const { return fd_ >= 0; }
  // The size fstat() gave when the file opened (0 for a file that says it
  // is empty, which may still give bytes: Linux's /proc).
  std::size_t size_at_open() const { return size_at_open_; }

  // The next byte (0..255), or INPUT_END at the end of the file or after a
  // read error.
  int get_byte();

  // Up to `length` bytes; fewer only at the end of the file or on an error.
  // See INPUT_DIRECT_BYTES.
  std::size_t read(void* destination, std::size_t length);

  // The next `length` bytes (at most INPUT_BLOCK_MAX) where they lie in the
  // read buffer, valid until the next call on this file: fixed-size records
  // are handed out without a copy. Null when fewer bytes remain (the end of
  // the file or an error); such a trailing fragment is never handed out.
  const unsigned char* next_block(std::size_t length) {
    while (filled_ - position_ < length) {
      if (length > INPUT_BUFFER_BYTES || !fill()) return nullptr;
    }
    const unsigned char* block = buffer_ + position_;
    position_ += length;
    return block;
  }

  // As many whole blocks of `length` bytes as the read buffer holds, one
  // after another from the returned address (at least one; `count` says how
  // many), valid until the next call. Null at the end, as next_block.
  const unsigned char* next_blocks(std::size_t length, std::size_t& count) {
    const unsigned char* first = next_block(length);
    if (first == nullptr) {
      count = 0;
      return nullptr;
    }
    const std::size_t more = (filled_ - position_) / length;
    position_ += more * length;
    count = 1 + more;
    return first;
  }

  // A read failed (as opposed to reaching the end).
  bool failed() const { return failed_; }

  // Where the size the file had when it opened says how many bytes are
  // still to come (a regular file that did not say it was empty, read
  // without error and not grown past that size), their number into
  // `bytes`, without reading them; the file is then at its end. False,
  // with nothing changed, when only reading can tell.
  bool skip_rest(std::size_t& bytes) {
    if (fd_ < 0 || failed_ || size_at_open_ == 0 || bytes_read_ > size_at_open_) return false;
    bytes = (filled_ - position_) + (at_end_ ? 0 : size_at_open_ - bytes_read_);
    position_ = filled_;
    at_end_ = true;
    return true;
  }

 private:
  // The one place the file is read: unread bytes (the start of a block
  // that straddles the refill) move to the front of the buffer and the
  // file's next bytes are read after them. False when nothing more came.
  bool fill();
  // One read() of at most `wanted` bytes into `into`, again when a signal
  // cut it short before anything came: the bytes it gave, 0 at the end or
  // on an error (at_end_, failed_).
  std::size_t read_from_file(unsigned char* into, std::size_t wanted);

  int fd_ = -1;
  bool out_of_descriptors_ = false;
  bool failed_ = false;
  bool at_end_ = false;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::size_t size_at_open_ = 0;  // by fstat() when it opened
  std::size_t bytes_read_ = 0;    // from the file so far
  // The gap, then the place each read fills; on the heap, since a reader may
  // live on a stack of any size.
  static constexpr std::size_t CAPACITY = INPUT_READ_ALIGNMENT + INPUT_BUFFER_BYTES;
  std::unique_ptr<unsigned char[]> storage_ =
      std::make_unique_for_overwrite<unsigned char[]>(CAPACITY + INPUT_READ_ALIGNMENT - 1);
  unsigned char* buffer_ = aligned(storage_.get());

  static unsigned char* aligned(unsigned char* storage) {
    const auto address = reinterpret_cast<std::uintptr_t>(storage);
    return storage + ((INPUT_READ_ALIGNMENT - address % INPUT_READ_ALIGNMENT) % INPUT_READ_ALIGNMENT);
  }
};

// The local month of the last modification of the regular file the name
// stands for, found as open() finds it but without opening it (one stat():
// a look at a hundred names stays cheap). False when there is none or the
// time cannot be had.
bool file_modification_month(const char* cp932_name, HostDate& month);
