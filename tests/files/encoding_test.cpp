// The encoding layer under real locales: whether the locale can show the
// screens' Japanese, the bytes passing through as they are under a
// Shift-JIS locale, "?" for what the locale cannot show, and the converters
// that are kept between calls, across failures and changes of the locale's
// code set.
//
// A Shift-JIS and an EUC-JP locale are taken from the system when it has
// them (macOS does), otherwise generated from the ja_JP sources with
// localedef, once, into the build tree (about half a second each).
#include "files/encoding.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/sjis_literal.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

// Generates `name` with code set `charmap` into `dir` unless it is there.
// A scratch name and a rename keep test processes that run side by side
// from seeing a half-written locale.
void generate_locale(const std::filesystem::path& dir, const char* name, const char* charmap) {
  std::error_code error;
  if (std::filesystem::exists(dir / name / "LC_CTYPE", error)) return;
  std::filesystem::create_directories(dir, error);
  // A name of one length that mkdtemp makes unique among the processes.
  std::string scratch_name = (dir / (std::string(name) + ".new.XXXXXX")).string();
  if (mkdtemp(scratch_name.data()) == nullptr) return;
  const std::filesystem::path scratch = scratch_name;
  // localedef warns (status 1) that Shift-JIS is not ASCII compatible; the
  // locale is written all the same.
  const std::string command =
      "localedef -c -i ja_JP -f " + std::string(charmap) + " '" + scratch.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return;
  if (!std::filesystem::exists(scratch / "LC_CTYPE", error)) return;
  std::filesystem::rename(scratch, dir / name, error);
  std::filesystem::remove_all(scratch, error);  // another process was first
}

// Switches LC_ALL to the first installed locale of `installed`, or to
// `generated` made with `charmap`, and reads its code set. False when the
// machine has neither.
bool use_locale(std::initializer_list<const char*> installed, const char* generated, const char* charmap) {
  bool set = false;
  for (const char* name : installed) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      set = true;
      break;
    }
  }
  if (!set) {
    const std::filesystem::path dir = std::filesystem::path(LEDGRIX_TEST_TMP_DIR) / "locales";
    generate_locale(dir, generated, charmap);
    // The locale is loaded by setlocale; LOCPATH is needed only for that.
    setenv("LOCPATH", dir.c_str(), 1);
    set = std::setlocale(LC_ALL, generated) != nullptr;
    unsetenv("LOCPATH");
  }
  if (set) encoding_init();
  return set;
}

bool use_shift_jis_locale() {
  return use_locale({"ja_JP.SJIS", "ja_JP.sjis", "ja_JP.Shift_JIS", "ja_JP.CP932"}, "ja_JP.SJIS", "SHIFT_JIS");
}

bool use_euc_jp_locale() {
  return use_locale({"ja_JP.eucJP", "ja_JP.EUC-JP", "ja_JP.eucjp"}, "ja_JP.EUC-JP", "EUC-JP");
}

bool use_utf8_locale() {
  const std::string name = utf8_locale_name();
  return use_locale({name.empty() ? "C.UTF-8" : name.c_str()}, "ja_JP.UTF-8", "UTF-8");
}

void use_c_locale() {
  std::setlocale(LC_ALL, "C");
  encoding_init();
}

TEST(Encoding, TellsWhetherTheLocaleCanShowJapanese) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  encoding_init();
  EXPECT_FALSE(locale_shows_japanese());
  EXPECT_STREQ(locale_codeset_name(), nl_langinfo(CODESET));

  const std::string utf8 = utf8_locale_name();
  if (utf8.empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  ASSERT_NE(std::setlocale(LC_ALL, utf8.c_str()), nullptr);
  encoding_init();
  EXPECT_TRUE(locale_shows_japanese());
  std::string codeset = locale_codeset_name();
  EXPECT_TRUE(codeset == "UTF-8" || codeset == "utf8") << codeset;
  std::setlocale(LC_ALL, "C");
}

class EncodingUnderLocales : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!use_utf8_locale()) use_c_locale();
  }
};

// Bytes that CP932 itself does not define: an unassigned row, bytes that
// start nothing, a lead byte without its trail byte, and control bytes.
const char* const UNDEFINED_BYTES[] = {"\x85\x40", "\xfd", "\x80\xa0", "\x82", "\x82 x", "\x1b[2J\x07"};

TEST_F(EncodingUnderLocales, UnderAShiftJisLocaleEveryByteGoesThroughAsItIs) {
  if (!use_shift_jis_locale()) SKIP_FOR_MISSING_TOOL("locales", "no Shift-JIS locale, and localedef cannot make one");
  std::string texts[] = {"ABC 123", sjis("こもれびやの家計簿"), sjis("ｶﾅ")};
  for (const std::string& text : texts) {
    std::string out = "unchanged?";
    EXPECT_TRUE(cp932_to_locale(text, out)) << hex(text);
    EXPECT_EQ(out, text);
    EXPECT_TRUE(locale_to_cp932(text, out)) << hex(text);
    EXPECT_EQ(out, text);
    EXPECT_EQ(cp932_to_locale_marked(text), text);
  }
  // Even what no converter would take: the terminal shows the user's own
  // code set, and file names are the bytes on the disk.
  for (const char* bytes : UNDEFINED_BYTES) {
    std::string out;
    EXPECT_TRUE(cp932_to_locale(bytes, out)) << hex(bytes);
    EXPECT_EQ(out, bytes);
    EXPECT_TRUE(locale_to_cp932(bytes, out)) << hex(bytes);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(cp932_to_locale_marked(bytes), bytes);
  }
  // The UTF-8 conversions do not depend on the locale.
  std::string utf8;
  EXPECT_TRUE(cp932_to_utf8(sjis("家計簿"), utf8));
  EXPECT_EQ(utf8, "家計簿");
}

TEST_F(EncodingUnderLocales, WhatDoesNotConvertShowsAsOneQuestionMarkPerCharacter) {
  if (!use_utf8_locale()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  struct Case {
    std::string cp932;
    std::string shown;
  } cases[] = {
      {"A" + sjis("日") + "B", "A日B"},  // converts whole
      {"A\x85\x40"
       "B",
       "A?B"},  // an unassigned pair is one character
      {"\xfd"
       "x\x80",
       "?x?"},        // bytes that start nothing
      {"\x82", "?"},  // a lead byte at the end
      {"\x82"
       "1" +
           sjis("円"),
       "?1円"},  // a lead byte before a byte that ends nothing
      {sjis("収") + "\x85\x40" + sjis("入"), "収?入"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp932_to_locale_marked(c.cp932), c.shown) << hex(c.cp932);
    std::string out;
    const bool whole = c.shown.find('?') == std::string::npos;
    EXPECT_EQ(cp932_to_locale(c.cp932, out), whole) << hex(c.cp932);
    if (!whole) {
      EXPECT_EQ(out, c.cp932) << "a failed conversion leaves the input";
    }
  }

  // A locale that has no Japanese at all shows every double-byte character
  // as one "?", and ASCII as it is.
  use_c_locale();
  EXPECT_EQ(cp932_to_locale_marked(sjis("収入") + " 2026/04 " + sjis("ｶ")), "?? 2026/04 ?");
  std::string out;
  EXPECT_FALSE(locale_to_cp932("caf\xc3\xa9", out));
  EXPECT_EQ(out, "caf\xc3\xa9");
}

// Each direction keeps its converter: interleaved with the others, after
// conversions that failed part-way, and when the locale's code set changes
// (each change opens the locale's directions again, however many there
// are), every conversion gives what a fresh one would.
TEST_F(EncodingUnderLocales, ConvertersAreKeptAcrossFailuresAndFollowTheLocale) {
  if (!use_euc_jp_locale() || !use_shift_jis_locale()) {
    SKIP_FOR_MISSING_TOOL("locales", "no EUC-JP or Shift-JIS locale, and localedef cannot make them");
  }
  if (!use_utf8_locale()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  const std::string kakei = sjis("家計");
  ASSERT_EQ(hex(kakei), "89 c6 8c 76");
  for (int round = 0; round < 3; ++round) {
    std::string out;
    EXPECT_FALSE(cp932_to_utf8("\x89", out));  // cut inside a character
    EXPECT_TRUE(cp932_to_utf8(kakei, out));
    EXPECT_EQ(out, "家計");
    EXPECT_FALSE(utf8_to_cp932("\xe5\xae", out));  // cut inside a character
    EXPECT_TRUE(utf8_to_cp932("家計", out));
    EXPECT_EQ(out, kakei);
    EXPECT_FALSE(cp932_to_locale("\x85\x40", out));
    EXPECT_TRUE(cp932_to_locale(kakei, out));
    EXPECT_EQ(out, "家計");
    EXPECT_FALSE(locale_to_cp932("\xff", out));
    EXPECT_TRUE(locale_to_cp932("家計", out));
    EXPECT_EQ(out, kakei);
  }

  struct Step {
    const char* what;
    bool (*use)();
    const char* shown;  // kakei in the locale's code set, "" when it has no form there
  } steps[] = {
      {"C",
       [] {
         use_c_locale();
         return true;
       },
       ""},
      {"EUC-JP", use_euc_jp_locale, "b2 c8 b7 d7"},
      {"UTF-8", use_utf8_locale, "e5 ae b6 e8 a8 88"},
      {"Shift-JIS", use_shift_jis_locale, "89 c6 8c 76"},
      {"EUC-JP again", use_euc_jp_locale, "b2 c8 b7 d7"},
      {"C again",
       [] {
         use_c_locale();
         return true;
       },
       ""},
      {"UTF-8 again", use_utf8_locale, "e5 ae b6 e8 a8 88"},
  };
  for (const Step& step : steps) {
    if (!step.use()) {
      ADD_FAILURE() << "no " << step.what << " locale, and localedef cannot make one";
      continue;
    }
    std::string out;
    EXPECT_EQ(cp932_to_locale(kakei, out), step.shown[0] != '\0') << step.what;
    EXPECT_EQ(hex(out), step.shown[0] != '\0' ? step.shown : hex(kakei)) << step.what;
    if (step.shown[0] != '\0') {
      std::string back;
      EXPECT_TRUE(locale_to_cp932(out, back)) << step.what;
      EXPECT_EQ(back, kakei) << step.what;
    }
    EXPECT_TRUE(cp932_to_locale("plain ASCII", out)) << step.what;
    EXPECT_EQ(out, "plain ASCII") << step.what;
    EXPECT_TRUE(cp932_to_utf8(kakei, out)) << step.what;
    EXPECT_EQ(out, "家計") << step.what;
  }
}

// The renderer converts a frame's glyphs in one batch: each line must come
// out as that text alone converts, whatever fails around it (first, last,
// several in a row), under the locale code sets that batch (UTF-8,
// Shift-JIS) and the ones converted line by line (EUC-JP, C).
TEST_F(EncodingUnderLocales, LinesConvertEachAsItAloneConverts) {
  std::string texts[] = {"\x85\x40", "A", sjis("家"), "\xfd", "\x80", "\xa0", sjis("計"), "\x86\x50", "\x85\x41",
                         sjis("ｶ"), sjis("○"), sjis("簿"), " ", "\x87\x40", "\xfc\xfc", "\xf0\x40",
                         // A text that fails after what converted: none of it comes out.
                         sjis("家") + "\x85\x40" + "B"};
  // Many lines too, longer than any conversion buffer of a few hundred bytes.
  std::string lines;
  std::vector<std::string> all;
  for (int round = 0; round < 60; ++round) {
    for (const std::string& text : texts) all.push_back(text);
  }
  for (const std::string& text : all) lines += text + "\n";

  struct Step {
    const char* what;
    bool (*use)();
    bool utf8;  // cp932_to_locale gives what cp932_to_utf8 gives
  } steps[] = {
      {"UTF-8", use_utf8_locale, true},
      {"Shift-JIS", use_shift_jis_locale, false},
      {"EUC-JP", use_euc_jp_locale, false},
      {"C",
       [] {
         use_c_locale();
         return true;
       },
       false},
  };
  for (const Step& step : steps) {
    if (!step.use()) {
      ADD_FAILURE() << "no " << step.what << " locale, and localedef cannot make one";
      continue;
    }
    std::string wanted_local;
    std::string wanted_utf8;
    for (const std::string& text : all) {
      std::string out;
      if (cp932_to_locale(text, out)) wanted_local += out;
      wanted_local += '\n';
      if (cp932_to_utf8(text, out)) wanted_utf8 += out;
      wanted_utf8 += '\n';
    }
    EXPECT_EQ(locale_is_utf8(), step.utf8) << step.what;
    if (step.utf8) {
      EXPECT_EQ(hex(wanted_local), hex(wanted_utf8));
    }
    std::string out = "left over";
    cp932_lines_to_locale(lines, out);
    EXPECT_EQ(hex(out), hex(wanted_local)) << step.what;
    cp932_lines_to_utf8(lines, out);
    EXPECT_EQ(hex(out), hex(wanted_utf8)) << step.what;
    for (const std::string& text : texts) {
      cp932_lines_to_utf8(text + "\n", out);
      std::string alone;
      EXPECT_EQ(hex(out), hex((cp932_to_utf8(text, alone) ? alone : "") + "\n")) << step.what << ": " << hex(text);
    }
    cp932_lines_to_locale("", out);
    EXPECT_EQ(out, "") << step.what;
  }
}

}  // namespace
