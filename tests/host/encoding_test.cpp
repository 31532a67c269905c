// What the host tells about the locale's code set: whether the screens'
// Japanese can be shown in it at all.
#include <langinfo.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "host/encoding.h"
#include "tests/support/environment.h"

namespace {

TEST(Encoding, TellsWhetherTheLocaleCanShowJapanese) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  encoding_init();
  EXPECT_FALSE(locale_shows_japanese());
  EXPECT_STREQ(locale_codeset_name(), nl_langinfo(CODESET));

  const std::string utf8 = utf8_locale_name();
  if (utf8.empty()) GTEST_SKIP() << NO_UTF8_LOCALE_MESSAGE;
  ASSERT_NE(std::setlocale(LC_ALL, utf8.c_str()), nullptr);
  encoding_init();
  EXPECT_TRUE(locale_shows_japanese());
  std::string codeset = locale_codeset_name();
  EXPECT_TRUE(codeset == "UTF-8" || codeset == "utf8") << codeset;
  std::setlocale(LC_ALL, "C");
}

}  // namespace
