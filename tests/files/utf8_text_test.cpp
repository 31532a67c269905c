// Shift-JIS to UTF-8 for the files the export writes: characters as iconv
// converts them, control bytes as spaces, what forms no character as
// U+FFFD, and never more than three bytes per byte.
#include "files/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string converted(const std::string& cp932) {
  std::string out(UTF8_BYTES_PER_CP932_BYTE * cp932.size(), '\0');
  out.resize(cp932_to_utf8_text(cp932.data(), cp932.size(), out.data()));
  return out;
}

TEST(Utf8Text, CharactersControlsAndBytesThatFormNone) {
  struct Case {
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"abc 123,\"\\~", "abc 123,\"\\~"},
      {"\x95\x9f\x93\x63", "福田"},                                // double-byte characters
      {"\xb6\xde\xbd", "ｶﾞｽ"},                                     // half-width katakana
      {"\x81\x40", "\xE3\x80\x80"},                                // the ideographic space
      {"\x87\x40", "①"},                                           // NEC special characters
      {"\xF0\x40", "\xEE\x80\x80"},                                // user-defined: iconv's private-use U+E000
      {std::string("a\0b", 3), "a b"},                             // NUL
      {"a\tb\rc\nd\x1b[2Je\x7f", "a b c d [2Je "},                 // C0 controls and DEL
      {"\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // bytes CP932 leaves unassigned
      {"\x82", "\uFFFD"},                                          // a lead byte at the end
      {"\x82"
       "A",
       "\uFFFDA"},  // a lead byte before an ASCII byte that is no trail
      {"\x81\x7f"
       "x",
       "\uFFFD x"},             // ... and before DEL, which then is a control
      {"\x85\x40", "\uFFFD@"},  // no character, the trail ASCII: it stands alone
      {"\x85\x9f", "\uFFFD"},   // no character, the trail not ASCII: one U+FFFD
      {"\x82\xa0\x82", "あ\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(converted(c.cp932), c.utf8) << c.cp932;
}

TEST(Utf8Text, EveryByteStaysWithinItsRoom) {
  // All 256 bytes and all pairs of a lead byte with every byte: never more
  // than three bytes out per byte in, never a control character out.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int lead : {0x81, 0x9f, 0xe0, 0xfc}) {
    for (int trail = 0; trail < 256; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  for (std::size_t length = 0; length <= all.size(); length += 97) {
    const std::string piece = all.substr(0, length);
    std::string out(UTF8_BYTES_PER_CP932_BYTE * piece.size() + 1, '#');
    const std::size_t size = cp932_to_utf8_text(piece.data(), piece.size(), out.data());
    ASSERT_LE(size, UTF8_BYTES_PER_CP932_BYTE * piece.size());
    EXPECT_EQ(out.back(), '#');
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(out[i]);
      ASSERT_FALSE(byte < 0x20 || byte == 0x7f) << "control byte " << int(byte) << " at " << i;
      // C1 controls in UTF-8 are C2 80..C2 9F.
      if (byte == 0xC2 && i + 1 < size) {
        ASSERT_GE(static_cast<unsigned char>(out[i + 1]), 0xA0);
      }
    }
  }
}

}  // namespace
