// Finding the data directory, through the program's entry: the current
// directory, LEDGRIX with its settings file LEDGRIX.ENV, DOS paths through
// drive variables, and the file names built from the result.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

std::string real_path(const std::string& path) { return std::filesystem::canonical(path).string(); }

// The directory as the program's DataDir: its real path in Shift-JIS, "/".
std::string data_dir_of(const std::string& path) { return inner_path(real_path(path)) + "/"; }

// What the program prints when it has found data_dir and looked for the
// category file there in vain.
std::string found_but_no_categories(const std::string& data_dir) {
  return "\rDATA DIR : " + data_dir + "\n\n   can't open " + data_dir + "LEDGRIX.DAT\n";
}

class DataDir : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }

  TempDir settings;   // where LEDGRIX points
  TempDir elsewhere;  // the current directory, empty
  ScopedCurrentDirectory in_elsewhere{elsewhere.path()};
  ScopedVariable no_ledgrix{"LEDGRIX", nullptr};
  ScopedVariable no_drive_d{"LEDGRIX_DRIVE_D", nullptr};
};

TEST_F(DataDir, CurrentDirectoryWithASlash) {
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories(data_dir_of(elsewhere.path())));

  // An empty LEDGRIX is no LEDGRIX.
  ScopedVariable empty("LEDGRIX", "");
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories(data_dir_of(elsewhere.path())));

  // The root already ends in "/".
  ScopedCurrentDirectory in_root("/");
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories("/"));
}

TEST_F(DataDir, CurrentDirectoryWithJapaneseNamesIsShiftJisInside) {
  // "表" ends in the byte of "\" in Shift-JIS: the names built from the
  // directory must still find their files.
  elsewhere.make_directory("家計/表");
  elsewhere.write("家計/表/LEDGRIX.DAT", category_file({{"+収入", "給与"}}));
  elsewhere.write("家計/表/HIMOKSUM.PRF", "0,");
  ScopedCurrentDirectory in_japanese(elsewhere.file("家計/表"));
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  std::string data_dir = data_dir_of(elsewhere.path()) + sjis("家計") + "/" + sjis("表") + "/";
  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir + "\nNo data-file.\n");
}

// Extends `path` by components of "d" until its Shift-JIS form, the form
// whose length the program limits, has exactly `length` bytes; creates the
// directories and returns the path ("" extends to a relative path).
std::string directory_of_length(std::string path, std::size_t length) {
  const std::size_t locale_extra = path.size() - inner_path(path).size();  // the names added are ASCII
  while (path.size() - locale_extra < length) {
    const std::string separator = path.empty() ? "" : "/";
    std::size_t room = length - (path.size() - locale_extra) - separator.size();
    // Leave at least two bytes for the last component if another follows.
    std::size_t part = room > 200 ? (room - 200 < 2 ? 150 : 200) : room;
    path += separator + std::string(part, 'd');
  }
  std::filesystem::create_directories(path);
  return path;
}

TEST_F(DataDir, CurrentDirectoryUpTo4082Bytes) {
  std::string longest = directory_of_length(real_path(elsewhere.path()), 4082);
  ASSERT_EQ(inner_path(longest).size(), 4082u);
  {
    ScopedCurrentDirectory in_longest(longest);
    EXPECT_EQ(run_viewer({"v", "4"}), 0);
    EXPECT_EQ(test_stdout(), found_but_no_categories(inner_path(longest) + "/"));
  }
  std::string too_long = longest + "e";
  std::filesystem::rename(longest, too_long);
  {
    ScopedCurrentDirectory in_too_long(too_long);
    test_host_reset();
    EXPECT_EQ(run_viewer({"v", "4"}), 0);
    EXPECT_EQ(test_stdout(), "\n\tgetcwd error\n");
  }
}

TEST_F(DataDir, FirstLineOfTheSettingsFile) {
  struct Case {
    const char* what;
    std::string settings_file;
    std::string data_dir;
  } cases[] = {
      {"CR LF", "D:\\DATA\\\r\n", "D:\\DATA\\"},
      {"only the first line", "D:\\DATA\\\r\nE:\\OTHER\\\r\n", "D:\\DATA\\"},
      // Written by hand on Unix: the line feed alone is cut, a missing
      // separator is added.
      {"LF alone keeps the backslash", "D:\\DATA\\\n", "D:\\DATA\\"},
      {"LF alone after a slash", "/home/me/kakei/\n", "/home/me/kakei/"},
      {"no separator", "/home/me/kakei\n", "/home/me/kakei/"},
      {"no separator, CR LF", "D:\\DATA\r\n", "D:\\DATA/"},
      {"no line end loses nothing", "D:\\DATA\\", "D:\\DATA\\"},
      {"Shift-JIS kept as it is", "D:\\" + sjis("家計簿") + "\\\r\n", "D:\\" + sjis("家計簿") + "\\"},
      // The trail byte 0x5C of "表" is no "\".
      {"ends in a double-byte character", "D:\\" + sjis("表") + "\n", "D:\\" + sjis("表") + "/"},
      {"empty line", "\r\n", ""},
      {"a lone line feed", "\n", ""},
      {"one byte without a line end", "D", "D/"},
      {"a NUL ends the text", std::string("D:\\A\0B\\\r\n", 9), "D:\\A/"},
      // 4092 bytes and the "/" are left, too many for "LEDGRIX.DAT" to fit
      // its buffer.
      {"4094 bytes are read", std::string(4095, 'b') + "\r\n", std::string(4092, 'b') + "/"},
      {"4094 bytes, LF alone", std::string(4093, 'b') + "\n", std::string(4093, 'b') + "/"},
  };
  ScopedVariable ledgrix("LEDGRIX", settings.path().c_str());
  for (const Case& c : cases) {
    settings.write("LEDGRIX.ENV", c.settings_file);
    test_host_reset();
    EXPECT_EQ(run_viewer({"v", "4"}), 0) << c.what;
    std::string data_file = c.data_dir + "LEDGRIX.DAT";
    EXPECT_EQ(test_stdout(), "\rDATA DIR : " + c.data_dir + "\n\n   can't open " + data_file + "\n") << c.what;
  }
}

TEST_F(DataDir, SettingsFilePathAndItsErrors) {
  settings.make_directory("表");
  std::string japanese = settings.path() + "/表";  // in the locale's UTF-8
  std::string settings_cp932 = inner_path(settings.path());
  std::string japanese_cp932 = settings_cp932 + "/" + sjis("表");
  struct Case {
    std::string ledgrix;
    std::string settings_path;
  } cases[] = {
      {settings.path(), settings_cp932 + "/LEDGRIX.ENV"},
      {settings.path() + "/", settings_cp932 + "/LEDGRIX.ENV"},
      {"D:\\LEDGER", "D:\\LEDGER/LEDGRIX.ENV"},
      {"D:\\LEDGER\\", "D:\\LEDGER\\LEDGRIX.ENV"},
      // The trail byte 0x5C of "表" is no "\": a "/" is still added.
      {japanese, japanese_cp932 + "/LEDGRIX.ENV"},
  };
  for (const Case& c : cases) {
    ScopedVariable ledgrix("LEDGRIX", c.ledgrix.c_str());
    settings.remove("LEDGRIX.ENV");
    settings.remove("表/LEDGRIX.ENV");
    test_host_reset();
    EXPECT_EQ(run_viewer({"v", "4"}), 0);
    // No fallback to the current directory once LEDGRIX is set.
    EXPECT_EQ(test_stdout(), "\n can't open " + c.settings_path + " !?\n") << c.ledgrix;
  }

  ScopedVariable ledgrix("LEDGRIX", japanese.c_str());
  settings.write("表/LEDGRIX.ENV", "");
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\n " + japanese_cp932 + "/LEDGRIX.ENV error\n");

  settings.write("表/LEDGRIX.ENV", "D:\\DATA\\\r\n");
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories("D:\\DATA\\"));

  // A path too long to open is still named whole.
  std::string long_value = settings.path() + "/" + std::string(4090, 'x');
  ScopedVariable too_long("LEDGRIX", long_value.c_str());
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\n can't open " + inner_path(long_value) + "/LEDGRIX.ENV !?\n");
}

TEST_F(DataDir, NamesThatDoNotFitAreTheFilesOwnError) {
  // A DataDir of 4084 bytes leaves room for "LEDGRIX.DAT" (and a month file
  // name) in a name buffer of 4096 bytes, but not for "HIMOKSUM.PRF". It is
  // relative to the current directory, so that its files stay within this
  // machine's own path limit wherever the checkout lies.
  ScopedCurrentDirectory in_settings(settings.path());
  std::string directory = directory_of_length("", 4083);
  std::string data_dir = directory + "/";
  std::filesystem::path category_path = data_dir + "LEDGRIX.DAT";
  {
    std::FILE* out = std::fopen(category_path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string bytes = category_file({{"+収入", "給与"}});
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  settings.write("LEDGRIX.ENV", data_dir + "\r\n");
  ScopedVariable ledgrix("LEDGRIX", settings.path().c_str());
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir + "\n\n  can't open " + data_dir + "HIMOKSUM.PRF\n");
}

TEST_F(DataDir, DosPathThroughADriveVariable) {
  settings.write("LEDGRIX.ENV", "x:\\Kakei\\\r\n");
  settings.make_directory("dos/KAKEI");
  // Copied from a DOS disk: the names in any case.
  settings.write("dos/KAKEI/ledgrix.dat", category_file({{"+収入", "給与"}, {"-食費", "主食"}}));
  settings.write("dos/KAKEI/Himoksum.Prf", "0,0,");
  settings.write("dos/KAKEI/Ledgrix.126", ledger_record(12, 24, 2, 1, -4321));
  ScopedVariable ledgrix("LEDGRIX", settings.path().c_str());
  {
    ScopedVariable no_drive("LEDGRIX_DRIVE_X", nullptr);
    EXPECT_EQ(run_viewer({"v", "4"}), 0);
    EXPECT_EQ(test_stdout(), found_but_no_categories("x:\\Kakei\\"));
  }
  ScopedVariable drive("LEDGRIX_DRIVE_X", settings.file("dos").c_str());
  test_host_reset();
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\rDATA DIR : x:\\Kakei\\\n");
  // December's entry made it into the summary's year total.
  EXPECT_NE(test_screen_text().find("4,321"), std::string::npos) << test_screen_text();
}

TEST_F(DataDir, AHintOnStandardErrorWhereTheMessageAloneLeavesTheUserStuck) {
  const std::string no_ledger_here =
      "ledgrix-summary: no ledger in the current directory; run ledgrix-summary in the directory that holds "
      "LEDGRIX.DAT, or set LEDGRIX to the directory of the ledger's LEDGRIX.ENV\n";
  const std::string set_drive_d =
      "ledgrix-summary: drive D: has no directory here; set LEDGRIX_DRIVE_D to the directory that holds that "
      "drive's files (for example LEDGRIX_DRIVE_D=/home/me/dos)\n";
  settings.make_directory("empty");
  settings.make_directory("damaged");
  settings.write("damaged/LEDGRIX.DAT", "x\r\n");
  struct Case {
    const char* what;
    std::string ledgrix;  // "" for unset
    std::string settings_line;
    const char* drive_d;  // LEDGRIX_DRIVE_D, null for unset
    const char* current_directory;
    std::string stdout_tail;
    std::string hint;
  } cases[] = {
      {"no ledger in the current directory", "", "", nullptr, "empty", "LEDGRIX.DAT\n", no_ledger_here},
      {"a drive without its variable", settings.path(), "d:\\KAKEI\\\r\n", nullptr, "empty",
       "\n   can't open d:\\KAKEI\\LEDGRIX.DAT\n", set_drive_d},
      {"LEDGRIX names a drive without its variable", "D:\\LEDGER", "", nullptr, "empty",
       "\n can't open D:\\LEDGER/LEDGRIX.ENV !?\n", set_drive_d},
      // Nothing to say where the user has already said where to look.
      {"the drive has its variable", settings.path(), "D:\\KAKEI\\\r\n", "/nonexistent", "empty",
       "\n   can't open D:\\KAKEI\\LEDGRIX.DAT\n", ""},
      {"the settings file names a directory without a ledger", settings.path(), "/nonexistent/kakei\r\n", nullptr,
       "empty", "\n   can't open /nonexistent/kakei/LEDGRIX.DAT\n", ""},
      // Found but damaged: the message says enough.
      {"a damaged category file", "", "", nullptr, "damaged", "error:", ""},
  };
  for (const Case& c : cases) {
    ScopedVariable ledgrix("LEDGRIX", c.ledgrix.empty() ? nullptr : c.ledgrix.c_str());
    ScopedVariable drive("LEDGRIX_DRIVE_D", c.drive_d);
    settings.write("LEDGRIX.ENV", c.settings_line);
    ScopedCurrentDirectory in_ledger(settings.file(c.current_directory));
    test_host_reset();
    EXPECT_EQ(run_viewer({"v", "4"}), 0) << c.what;
    // The message on standard output stays as it was.
    EXPECT_NE(test_stdout().find(c.stdout_tail), std::string::npos) << c.what << "\n" << test_stdout();
    EXPECT_EQ(test_stderr(), c.hint) << c.what;
  }

  // A ledger that opens needs no hint.
  settings.write("empty/LEDGRIX.DAT", category_file({{"+収入", "給与"}}));
  settings.write("empty/HIMOKSUM.PRF", "0,");
  ScopedCurrentDirectory in_ledger(settings.file("empty"));
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout().substr(test_stdout().size() - 14), "No data-file.\n");
  EXPECT_EQ(test_stderr(), "");
}

TEST_F(DataDir, AmbiguousAndIrregularFilesDoNotOpen) {
  std::string data_dir = data_dir_of(elsewhere.path());
  elsewhere.write("ledgrix.dat", category_file({{"+収入", "給与"}}));
  elsewhere.write("Ledgrix.dat", category_file({{"+収入", "給与"}}));
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories(data_dir));

  elsewhere.remove("Ledgrix.dat");
  elsewhere.remove("ledgrix.dat");
  ASSERT_EQ(mkfifo(elsewhere.file("LEDGRIX.DAT").c_str(), 0600), 0);
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), found_but_no_categories(data_dir));

  elsewhere.remove("LEDGRIX.DAT");
  elsewhere.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}}));
  elsewhere.make_directory("HIMOKSUM.PRF");
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + data_dir + "\n\n  can't open " + data_dir + "HIMOKSUM.PRF\n");

  ScopedVariable ledgrix("LEDGRIX", settings.path().c_str());
  ASSERT_EQ(mkfifo(settings.file("LEDGRIX.ENV").c_str(), 0600), 0);
  test_host_reset();
  EXPECT_EQ(run_viewer({"v", "4"}), 0);
  EXPECT_EQ(test_stdout(), "\n can't open " + settings.data_dir() + "LEDGRIX.ENV !?\n");
}

}  // namespace
