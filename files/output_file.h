// Writing what a program produces for other programs (the export's CSV and
// journal files): a new file or standard output, through one large buffer,
// with every error kept so that the caller can report it once at the end.
// The counterpart of input_file.h, which only ever reads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class OutputFile {
 public:
  static constexpr std::size_t BUFFER_BYTES = 1 << 18;

  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Closes without reporting; call finish() to learn whether all was written.
  ~OutputFile();

  enum class CreateResult { CREATED, EXISTS, FAILED };
  // `path` is a path of this machine as the user typed it. An existing file
  // is EXISTS unless `replace`, then it is emptied and written over. FAILED
  // leaves the reason in error().
  CreateResult create(const char* path, bool replace);
  void use_standard_output();

  // Room for at least `bytes` (at most BUFFER_BYTES) at the returned
  // pointer; what is put there counts once advance() is given its length.
  char* reserve(std::size_t bytes) {
    if (BUFFER_BYTES - used_ < bytes) flush();
    return buffer_.get() + used_;
  }
  void advance(std::size_t bytes) { used_ += bytes; }

  void write(const char* bytes, std::size_t length);
  void write(const std::string& text) { write(text.data(), text.size()); }

  // Writes what is buffered and closes a created file. False when any
  // write or the close failed; error() then holds errno.
  bool finish();
  int error() const { return error_; }

  // After a failure: closes, and removes the file if create() made it new
  // (a replaced file is left as far as it was written).
  void discard();

 private:
  void flush();

  int fd_ = -1;
  bool owns_fd_ = false;
  bool created_new_ = false;
  int error_ = 0;
  std::string path_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

// True when `path` (a path of this machine, as typed) names a file that lies
// in `directory`, or would be created there: each is resolved through
// symbolic links and compared by device and inode. A symbolic link whose
// target does not exist counts as lying there, since where it would create
// its file cannot be told. False when the directory does not exist.
bool path_lies_in_directory(const std::string& path, const std::string& directory);
