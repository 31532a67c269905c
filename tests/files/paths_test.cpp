// DOS names of the host ledger taken apart and mapped to paths of this
// machine; the Shift-JIS trail bytes that look like "\" or ASCII letters.
#include "files/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/encoding.h"
#include "tests/support/environment.h"
#include "tests/support/sjis_literal.h"

namespace {

TEST(EndsInPathSeparator, OnlyARealSeparatorCounts) {
  struct Case {
    std::string text;
    bool separator;
  } cases[] = {
      {"", false},
      {"/", true},
      {"/home/me/", true},
      {"A:\\LEDGER\\", true},
      {"A:\\LEDGER", false},
      {sjis("表"), false},             // 0x95 0x5C: the trail byte is no "\"
      {"/data/" + sjis("ソ"), false},  // 0x83 0x5C
      {sjis("表") + "\\", true},
      {sjis("表表"), false},
      {"ab\x81", false},  // a lead byte without its trail stands alone
  };
  for (const Case& c : cases) EXPECT_EQ(ends_in_path_separator(c.text), c.separator) << c.text;
}

TEST(SameNameIgnoringCase, FoldsOnlySingleByteLetters) {
  EXPECT_TRUE(same_name_ignoring_case("LEDGRIX.DAT", "ledgrix.dat"));
  EXPECT_TRUE(same_name_ignoring_case("Ledgrix.048", "LEDGRIX.048"));
  EXPECT_TRUE(same_name_ignoring_case(sjis("家計") + "Dat", sjis("家計") + "DAT"));
  EXPECT_FALSE(same_name_ignoring_case("LEDGRIX.DAT", "LEDGRIX.DA"));
  EXPECT_FALSE(same_name_ignoring_case("LEDGRIX.048", "LEDGRIX.049"));
  EXPECT_FALSE(same_name_ignoring_case("[", "{"));  // not letters, though 0x20 apart
  // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: their trail bytes read as "A" and "a".
  ASSERT_EQ(sjis("ア"), "\x83\x41");
  ASSERT_EQ(sjis("ヂ"), "\x83\x61");
  EXPECT_FALSE(same_name_ignoring_case(sjis("ア"), sjis("ヂ")));
  EXPECT_FALSE(same_name_ignoring_case(sjis("アア"), sjis("アヂ")));
}

TEST(SplitHostName, RootsAndComponents) {
  ScopedVariable drive_c("LEDGRIX_DRIVE_C", "/home/me/dos");
  ScopedVariable drive_d("LEDGRIX_DRIVE_D", "/mnt/d/");
  struct Case {
    std::string name;
    std::string root;
    std::vector<std::string> components;
  } cases[] = {
      {"C:\\KAKEI\\LEDGRIX.DAT", "/home/me/dos/", {"KAKEI", "LEDGRIX.DAT"}},
      {"c:/kakei/LEDGRIX.048", "/home/me/dos/", {"kakei", "LEDGRIX.048"}},
      {"C:LEDGRIX.DAT", "/home/me/dos/", {"LEDGRIX.DAT"}},
      {"D:\\LEDGRIX.DAT", "/mnt/d/", {"LEDGRIX.DAT"}},
      {"/home/me//data/LEDGRIX.DAT", "/", {"home", "me", "data", "LEDGRIX.DAT"}},
      {"\\KAKEI\\", "/", {"KAKEI"}},
      {"DATA\\LEDGRIX.DAT", "", {"DATA", "LEDGRIX.DAT"}},
      {"LEDGRIX.DAT", "", {"LEDGRIX.DAT"}},
      {"C:\\" + sjis("表") + "\\" + sjis("ソ") + "X\\LEDGRIX.DAT",
       "/home/me/dos/",
       {sjis("表"), sjis("ソ") + "X", "LEDGRIX.DAT"}},
  };
  for (const Case& c : cases) {
    HostName name;
    ASSERT_TRUE(split_host_name(c.name.c_str(), name)) << c.name;
    EXPECT_EQ(name.root, c.root) << c.name;
    EXPECT_EQ(name.components, c.components) << c.name;
  }
}

TEST(SplitHostName, UnmappedDriveNamesNoFile) {
  ScopedVariable drive_e("LEDGRIX_DRIVE_E", nullptr);
  ScopedVariable drive_f("LEDGRIX_DRIVE_F", "");
  HostName name;
  EXPECT_FALSE(split_host_name("E:\\KAKEI\\LEDGRIX.DAT", name));
  EXPECT_FALSE(split_host_name("e:\\KAKEI\\LEDGRIX.DAT", name));
  EXPECT_FALSE(split_host_name("F:\\LEDGRIX.DAT", name));
}

TEST(HostPathAsWritten, ComponentsInTheLocaleCodeSet) {
  // The test host leaves the locale's code set at UTF-8.
  ScopedVariable drive_c("LEDGRIX_DRIVE_C", "/home/me/dos");
  HostName name;
  ASSERT_TRUE(split_host_name(("C:\\" + sjis("家計簿") + "\\" + sjis("表") + "\\LEDGRIX.DAT").c_str(), name));
  EXPECT_EQ(host_path_as_written(name), "/home/me/dos/家計簿/表/LEDGRIX.DAT");

  // A component that is no Shift-JIS passes through as it is.
  ASSERT_TRUE(split_host_name("/tmp/\x81\x20x/LEDGRIX.DAT", name));
  EXPECT_EQ(host_path_as_written(name), "/tmp/\x81\x20x/LEDGRIX.DAT");
}

TEST(HostNameIsPath, OnlyNamesTheMappingWouldLeaveAlone) {
  // The month files skip the mapping only where it would give the name
  // back as it is.
  ScopedVariable drive_c("LEDGRIX_DRIVE_C", "/home/me/dos");
  struct Case {
    std::string name;
    bool is_path;
  };
  const std::vector<Case> cases = {
      {"/work/ledger/LEDGRIX.016", true},
      {"LEDGRIX.016", true},
      {"./kakei/LEDGRIX.DAT", true},
      {"/", false},
      {"", false},
      {"/work/ledger/", false},              // the mapping drops the trailing separator
      {"/work//ledger/LEDGRIX.016", false},  // and the empty component
      {"\\work\\LEDGRIX.016", false},
      {"C:\\KAKEI\\LEDGRIX.DAT", false},
      {"C:LEDGRIX.DAT", false},
      {"/tmp/" + sjis("家計簿") + "/LEDGRIX.016", false},
      {"/tmp/\x81\x20x/LEDGRIX.016", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_name_is_path(c.name.c_str()), c.is_path) << c.name;
    if (!c.is_path) continue;
    HostName name;
    ASSERT_TRUE(split_host_name(c.name.c_str(), name)) << c.name;
    EXPECT_EQ(host_path_as_written(name), c.name);
  }
}

}  // namespace
