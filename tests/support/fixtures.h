// Fixtures the tests build for themselves: scratch directories under the
// build tree and ledger files written byte by byte in Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A new empty directory for one test, removed with everything in it when
// the object goes.
class TempDir {
 public:
  TempDir();
  // Below another directory than the build tree's scratch area (one that
  // every user of the machine can reach, say).
  explicit TempDir(const std::string& base);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string file(std::string_view name) const;
  // The path as DataDir: in Shift-JIS (inner_path), with a trailing "/".
  std::string data_dir() const;

  void write(std::string_view name, std::string_view bytes) const;
  // The file last changed at noon on the 15th of the month (1..12) of the
  // year, local time: the day the host ledger last wrote it. False when the
  // time cannot be set.
  bool last_changed_in(std::string_view name, int year, int month) const;
  void make_directory(std::string_view name) const;
  void remove(std::string_view name) const;

 private:
  std::string path_;
};

// A path of this machine, in the UTF-8 of the tests' locale, as the program
// holds it inside: in Shift-JIS, or unchanged where it has no Shift-JIS form,
// as the program's own conversion leaves it. The checkout, and with it every
// scratch directory, may lie below a path with Japanese characters.
std::string inner_path(const std::string& path);

// The whole content of a file ("" when it cannot be read).
std::string read_text_file(const std::string& path);

// "LEDGRIX." and the extension of the month's file.
std::string month_file_name(int year_since_1900, int month);

// The local calendar month now, as the program's clock sees it.
struct LocalMonth {
  int year_since_1900;
  int month;  // 1..12
};
LocalMonth local_month_now();

// One 40-byte entry as the host ledger writes it: month and day as two
// digits, category and sub-category as two digits, the amount right-aligned
// in nine characters, the Shift-JIS note padded with spaces to 22 bytes, a
// space in the reserved byte.
std::string ledger_record(int month, int day, int category, int subcategory, int32_t amount,
                          std::string_view note_cp932 = "");

// A ledger kept for eleven years, February 2016 to January 2027, with one
// category (2, expenses "食費" with "主食") and one entry a month of
// eleven_year_amount(year, month) on day 10, noted "Y<year>". The files are
// written oldest first, as the host ledger writes them, so that each of the
// 120 names holds its newest month and the names of February and March of
// years ending in 7 ("LEDGRIX.027", "LEDGRIX.037") hold the entries of
// 2017. Seen in January 2027, those two files stand for no month.
void write_eleven_year_ledger(const TempDir& dir);
// -((year - 2000) * 100 + month): -1702 for February 2017, so that every
// figure tells which month it came from.
int32_t eleven_year_amount(int year, int month);
