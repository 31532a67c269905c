// Reading the category dictionary LEDGRIX.DAT: the two lines of each entry,
// the three ways the list ends, damaged files and names that do not fit.
#include "startup/category_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

// One expected entry of the names table. Subcategory 0 holds the category's own header name, and
// its sub-categories start at 1.
struct Name {
  int category, subcategory;
  std::string text;  // Shift-JIS
};

// What one call of the reader leaves behind. The element info[0] carries the number of categories
// in its count, so info[j] and names[j] describe category j from 1 upwards.
struct Read {
  int result;
  std::string output;
  CategoryInfo info{};
  CategoryNames names{};
};

// std::string::copy adds no NUL, so the zero-initialised buffer supplies the one that ends the
// path. The host is reset just before the call, which keeps text printed by an earlier case out of
// this case's output.
Read read_file(const TempDir& dir, const std::string& bytes) {
  dir.write("LEDGRIX.DAT", bytes);
  PathBuffer data_dir{};
  std::string path = dir.data_dir();
  path.copy(data_dir.data(), path.size());
  test_host_reset();
  Read read;
  read.result = read_category_file(data_dir, read.names, read.info);
  read.output = test_stdout();
  return read;
}

// The last byte of the slot must be NUL before the slot is read as a C string, or the read could
// run into the next slot. The check is an EXPECT because gtest's fatal ASSERT works only in
// functions returning void.
std::string name_at(const Read& read, int category, int subcategory) {
  const CategoryName& slot = read.names[category][subcategory];
  EXPECT_EQ(slot[NAME_BYTES - 1], '\0') << category << "/" << subcategory;
  return std::string(slot.data());
}

// A plus header gives sign 0 and a minus header gives 1. In "+A\r,x\r+\r\n" the comma after the
// first carriage return is skipped, x becomes the only sub-category, the plus after the second is
// skipped too, and the remaining CR LF is the empty line that ends the list.
TEST(CategoryFile, SignsCountsAndNamesAsTheFileGivesThem) {
  struct Case {
    const char* what;
    std::string bytes;
    int categories;
    std::vector<int> signs, counts;  // of categories 1..n
    std::vector<Name> names;
  } cases[] = {
      {"income", "+A\r\nx,y\r\n\r\n", 1, {0}, {2}, {{1, 0, "A"}, {1, 1, "x"}, {1, 2, "y"}}},
      {"expense", "-A\r\nx,y\r\n\r\n", 1, {1}, {2}, {{1, 0, "A"}, {1, 1, "x"}, {1, 2, "y"}}},
      {"empty sub-category line", "+A\r\n\r\n\r\n", 1, {0}, {1}, {{1, 0, "A"}, {1, 1, ""}}},
      {"quoted names", "-A\r\n\"x\",\"y\"z\"\r\n\r\n", 1, {1}, {2}, {{1, 1, "x"}, {1, 2, "yz"}}},
      {"empty name between commas", "-A\r\na,,b\r\n\r\n", 1, {1}, {3}, {{1, 1, "a"}, {1, 2, ""}, {1, 3, "b"}}},
      {"comma before the line end", "-A\r\na,b,\r\n\r\n", 1, {1}, {3}, {{1, 2, "b"}, {1, 3, ""}}},
      {"comma and quote belong to a header name", "+a,\"b\r\nx\r\n\r\n", 1, {0}, {1}, {{1, 0, "a,\"b"}}},
      {"the byte after a carriage return is skipped unread", "+A\r,x\r+\r\n", 1, {0}, {1}, {{1, 0, "A"}, {1, 1, "x"}}},
      {"Shift-JIS names",
       sjis("+収入\r\n給与,賞与\r\n-食費\r\n主食\r\n\r\n"),
       2,
       {0, 1},
       {2, 1},
       {{1, 0, sjis("収入")}, {1, 2, sjis("賞与")}, {2, 0, sjis("食費")}, {2, 1, sjis("主食")}}},
      {"file ends after the carriage return of a sub-category line",
       "+A\r\nx\r\n-B\r\ny,z\r",
       2,
       {0, 1},
       {1, 2},
       {{2, 0, "B"}, {2, 2, "z"}}},
      {"the empty line of the list ends it", "+A\r\nx\r\n\r\n-B\r\ny\r\n\r\n", 1, {0}, {1}, {{2, 0, ""}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Read read = read_file(dir, c.bytes);
    EXPECT_EQ(read.result, c.categories) << c.what;
    EXPECT_EQ(read.info[0].count, c.categories) << c.what;
    EXPECT_EQ(read.output, "") << c.what;
    // The expected vectors count from 0 and the table from 1, hence the j + 1.
    for (std::size_t j = 0; j < c.signs.size(); ++j) {
      EXPECT_EQ(read.info[j + 1].sign, c.signs[j]) << c.what << " sign " << j + 1;
      EXPECT_EQ(read.info[j + 1].count, c.counts[j]) << c.what << " count " << j + 1;
    }
    // A case lists only the names that matter to it. An expected empty text can also prove that an
    // entry after the end of the list was not stored.
    for (const Name& name : c.names)
      EXPECT_EQ(name_at(read, name.category, name.subcategory), name.text)
          << c.what << " [" << name.category << "][" << name.subcategory << "]";
  }
}

// Damage anywhere makes the whole result 0, even when earlier entries were complete. One byte can
// decide: a file ending in "y,z\r" is accepted in the test above, while "y\r\n" at the end fails
// here because another header or the empty line must follow.
TEST(CategoryFile, DamagedFilesAndTheirMessages) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // %s: the file's path
  } cases[] = {
      {"header beginning with a space", " A\r\nx\r\n\r\n", "error:%s\n"},
      {"header beginning with a digit", "+A\r\nx\r\n1B\r\ny\r\n\r\n", "error:%s\n"},
      {"empty file", "", "error:%s\n"},
      {"last line ended by CR LF without the empty line", "+A\r\nx\r\n-B\r\ny\r\n", "error:%s\n"},
      {"end of file inside a header line", "+A\r\nx\r\n-Bc", "error:%s\n"},
      {"end of file right after a header's carriage return", "+A\r", "error:%s\n"},
      {"end of file inside a sub-category line", "+A\r\nx,y", "error:%s\n"},
      {"a lone line feed is no empty line", "+A\r\nx\r\n\n", "error:%s\n"},
      {"first line empty: no categories and no message", "\r\n+A\r\nx\r\n\r\n", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Read read = read_file(dir, c.bytes);
    EXPECT_EQ(read.result, 0) << c.what;
    std::string message = c.message;
    // The case without a message has no %s, and calling replace at npos would throw.
    if (std::size_t at = message.find("%s"); at != std::string::npos)
      message.replace(at, 2, dir.data_dir() + "LEDGRIX.DAT");
    EXPECT_EQ(read.output, message) << c.what;
  }

  // A missing file needs a directory of its own, since read_file always writes one and dir still
  // holds the last case's file.
  test_host_reset();
  TempDir empty;
  PathBuffer data_dir{};
  empty.data_dir().copy(data_dir.data(), empty.data_dir().size());
  Read read;
  EXPECT_EQ(read_category_file(data_dir, read.names, read.info), 0);
  EXPECT_EQ(test_stdout(), "\n   can't open " + empty.data_dir() + "LEDGRIX.DAT\n");
}

TEST(CategoryFile, TwentyCategoriesAtMost) {
  std::string bytes;
  // Each entry is complete, for example "-C3\r\ns3\r\n", and its number shows up any shift between
  // slots.
  for (int j = 1; j <= 20; ++j) bytes += "-C" + std::to_string(j) + "\r\ns" + std::to_string(j) + "\r\n";
  // Not looked at: neither the damaged 21st header nor the missing empty line.
  bytes += "?21\r\n";
  TempDir dir;
  Read read = read_file(dir, bytes);
  EXPECT_EQ(read.result, 20);
  EXPECT_EQ(read.info[0].count, 20);
  EXPECT_EQ(read.output, "");
  EXPECT_EQ(name_at(read, 20, 0), "C20");
  EXPECT_EQ(name_at(read, 20, 1), "s20");
}

// Names n21 to n25 are dropped but still consumed up to the line end. Otherwise the leftover text
// would be taken for the next header and category B would be lost.
TEST(CategoryFile, TwentySubCategoriesAtMostAndTheRestOfTheLineSkipped) {
  std::string line;
  for (int s = 1; s <= 25; ++s) line += (s > 1 ? ",n" : "n") + std::to_string(s);
  TempDir dir;
  Read read = read_file(dir, "-A\r\n" + line + "\r\n+B\r\nb\r\n\r\n");
  EXPECT_EQ(read.result, 2);
  EXPECT_EQ(read.info[1].count, 20);
  EXPECT_EQ(name_at(read, 1, 1), "n1");
  EXPECT_EQ(name_at(read, 1, 20), "n20");
  EXPECT_EQ(name_at(read, 2, 0), "B");
  EXPECT_EQ(name_at(read, 2, 1), "b");
  EXPECT_EQ(read.info[2].count, 1);
}

// A slot keeps ten bytes and a NUL. With "A" before five double-byte characters, the first four
// end at byte 9 and the fifth would need bytes 10 and 11, so it is dropped whole.
TEST(CategoryFile, LongNamesAreCutBetweenCharacters) {
  struct Case {
    std::string name;  // as in the file, header and sub-category line alike
    std::string kept;
  } cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJ"},
      {sjis("保険医療費用"), sjis("保険医療費")},
      {"A" + sjis("保険医療費"), "A" + sjis("保険医療")},  // the lead byte would be the 10th
      {"ABCDEFGHI" + sjis("円") + "J", "ABCDEFGHI"},       // nothing after a cut
      {sjis("ｲﾝﾀｰﾈｯﾄｻｰﾋﾞｽ"), sjis("ｲﾝﾀｰﾈｯﾄｻｰﾋ")},          // half-width katakana: one byte each
      {"AB" + sjis("ｱ食費ｲ") + "CDE", "AB" + sjis("ｱ食費ｲ") + "CD"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The same name goes through the header, a bare field and a quoted field. The quotes do not
    // use up any of the ten bytes, and the count of 2 shows that the comma is still found after a
    // cut.
    Read read = read_file(dir, "-" + c.name + "\r\n" + c.name + ",\"" + c.name + "\"\r\n\r\n");
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(name_at(read, 1, 0), c.kept) << c.name;
    EXPECT_EQ(name_at(read, 1, 1), c.kept) << c.name;
    EXPECT_EQ(name_at(read, 1, 2), c.kept) << c.name;
    EXPECT_EQ(read.info[1].count, 2);
  }
}

TEST(CategoryFile, TablesStartEmpty) {
  // Whatever the tables held before, what the file does not set is zero.
  TempDir dir;
  dir.write("LEDGRIX.DAT", "-A\r\nx\r\n\r\n");
  PathBuffer data_dir{};
  dir.data_dir().copy(data_dir.data(), dir.data_dir().size());
  // The tables are filled with junk by hand because read_file starts from zeroed ones, which would
  // hide a value the reader fails to clear.
  CategoryInfo info;
  info.fill(CategoryRecord{7, 7, 7, 7});
  CategoryNames names;
  for (auto& row : names)
    for (auto& slot : row) slot.fill('z');
  // Fatal on purpose: slots still full of 'z' have no NUL, and the string conversions below would
  // run past them.
  ASSERT_EQ(read_category_file(data_dir, names, info), 1);
  EXPECT_EQ(info[1].in_summary, 0);
  EXPECT_EQ(info[2].sign, 0);
  EXPECT_EQ(info[2].count, 0);
  EXPECT_EQ(std::string(names[1][2].data()), "");
  EXPECT_EQ(std::string(names[0][0].data()), "");
  EXPECT_EQ(std::string(names[1][1].data()), "x");
}

}  // namespace
