/*
 * Gives tests scratch directories and fills them with ledger files whose bytes are fixed by the
 * arguments. A TempDir owns its directory from construction to destruction, and its methods take
 * names relative to it. ledger_record makes the entries and month_file_name the names that they
 * are stored under; write_eleven_year_ledger joins both to lay out a long history.
 */
#include "tests/support/fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/encoding.h"
#include "ledger/month_file.h"
#include "tests/support/sjis_literal.h"

TempDir::TempDir() : TempDir(LEDGRIX_TEST_TMP_DIR) {}

// Every scratch directory's name has the same length ("t" and six letters
// or digits that mkdtemp makes unique across processes), so that no test's
// paths are a byte longer on one run than on another.
TempDir::TempDir(const std::string& base_directory) {
  const std::filesystem::path base(base_directory);
  std::filesystem::create_directories(base);
  // Made absolute so that the path still holds after a test changes its current directory.
  std::string name_template = (std::filesystem::absolute(base) / "tXXXXXX").string();
  // mkdtemp replaces the six X in place, so it needs the string's own writable buffer.
  if (mkdtemp(name_template.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory in " + base.string());
  }
  path_ = name_template;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code reports a failed removal there instead of throwing from the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::data_dir() const { return inner_path(path_) + "/"; }

std::string inner_path(const std::string& path) {
  std::string cp932;
  utf8_to_cp932(path, cp932);  // unchanged when it does not convert
  return cp932;
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + file(name));
}

bool TempDir::last_changed_in(std::string_view name, int year, int month) const {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = 15;
  local.tm_hour = 12;
  // A negative value lets mktime find out itself whether daylight saving time applies on that day.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const timespec times[2] = {{when, 0}, {when, 0}};
  return utimensat(AT_FDCWD, file(name).c_str(), times, 0) == 0;
}

void TempDir::make_directory(std::string_view name) const { std::filesystem::create_directories(file(name)); }

// Takes a single file or a whole directory tree; a name that does not exist is no error.
void TempDir::remove(std::string_view name) const { std::filesystem::remove_all(file(name)); }

std::string ledger_record(int month, int day, int category, int subcategory, int32_t amount,
                          std::string_view note_cp932) {
  char head[40];
  // The double remainder keeps each field at two digits even for odd input: 123 gives 23 and -1
  // gives 99. The four fields and the nine-character amount make the 17 bytes taken below, and 17
  // + 22 + 1 gives the 40-byte record.
  std::snprintf(head, sizeof head, "%02d%02d%02d%02d%9ld", (month % 100 + 100) % 100, (day % 100 + 100) % 100,
                (category % 100 + 100) % 100, (subcategory % 100 + 100) % 100, static_cast<long>(amount));
  std::string record(head, 17);
  std::string note(note_cp932.substr(0, 22));
  note.resize(22, ' ');
  record += note;
  record += ' ';
  return record;
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string month_file_name(int year_since_1900, int month) {
  char extension[4];
  month_file_extension(year_since_1900, month, extension);
  return std::string("LEDGRIX.") + extension;
}

LocalMonth local_month_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalMonth{local.tm_year, local.tm_mon + 1};
}

int32_t eleven_year_amount(int year, int month) { return -((year - 2000) * 100 + month); }

void write_eleven_year_ledger(const TempDir& dir) {
  // "+収入" / "給与" and "-食費" / "主食", each line ended by CR LF, then the
  // empty line.
  dir.write("LEDGRIX.DAT", sjis("+収入\r\n給与\r\n-食費\r\n主食\r\n\r\n"));
  dir.write("HIMOKSUM.PRF", "0,0,");
  // A serial is year * 12 + month - 1, so the loop runs from 2016 * 12 + 1, February 2016, to 2027
  // * 12, January 2027. It must ascend: later months replace earlier ones under the same name.
  for (int serial = 2016 * 12 + 1; serial <= 2027 * 12; ++serial) {
    const int year = serial / 12;
    const int month = serial % 12 + 1;
    dir.write(month_file_name(year - 1900, month),
              ledger_record(month, 10, 2, 1, eleven_year_amount(year, month), "Y" + std::to_string(year)));
  }
}
