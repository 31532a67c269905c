// Writing what a program produces for other programs (the export's CSV and
// journal files): a file or standard output, through one large buffer, with
// every error kept so that the caller can report it once at the end. The
// counterpart of input_file.h, which only ever reads.
//
// A file is never written in place. The output goes to a new temporary file
// in the target's directory (opened once, so that a directory swapped for a
// link meanwhile changes nothing), which finish() flushes to disk and then
// puts in place by one rename. No existing regular file is ever opened for
// writing, so a name that is a hard or symbolic link to another file only
// loses the link, and a run that is killed or fails leaves the target as it
// was. A target that exists and is not a regular file (a FIFO, /dev/null, a
// terminal, a shell's pipe) is written as it is.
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
  // Without finish(), removes the temporary file: nothing is put in place.
  ~OutputFile();

  enum class CreateResult { CREATED, EXISTS, IN_PROTECTED_DIRECTORY, FAILED };
  // `path` is a path of this machine as the user typed it. An existing
  // regular file is EXISTS unless `replace`, then finish() puts the new file
  // in its place. IN_PROTECTED_DIRECTORY when the file would be created in
  // `protected_directory` (compared by device and inode; "" protects none).
  // FAILED leaves the reason in error().
  CreateResult create(const char* path, bool replace, const std::string& protected_directory);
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

  // Writes what is buffered, closes, and puts a temporary file in place.
  // False when any write, the flush to disk, the close or the rename failed;
  // error() then holds errno (EEXIST: without `replace`, the name was taken
  // while the output was written).
  bool finish();
  int error() const { return error_; }

  // After a failure: closes and removes the temporary file, if any.
  void discard();

 private:
  enum class Kind { NONE, STANDARD_OUTPUT, DIRECT, TEMPORARY };

  void flush();
  bool put_in_place();
  void close_directory();

  Kind kind_ = Kind::NONE;
  int fd_ = -1;
  int directory_fd_ = -1;
  bool replace_ = false;
  int error_ = 0;
  std::string name_;       // the target's last component, in its directory
  std::string temporary_;  // the temporary file's name in the same directory
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

// True when `path` (a path of this machine, as typed) names a file that lies
// in `directory`, or would be created there: each is resolved through
// symbolic links and compared by device and inode. A symbolic link whose
// target does not exist lies where the link itself does: the output replaces
// the link, never creates its target. False when the directory does not
// exist.
bool path_lies_in_directory(const std::string& path, const std::string& directory);
