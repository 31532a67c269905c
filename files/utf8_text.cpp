// The per-character tables behind cp932_to_utf8_text. Every single byte is
// looked up through iconv on first use of the converter (256 lookups); a
// double-byte character when it is first met. Each entry is the finished
// UTF-8 (a space for a control character, U+FFFD for no character), so that
// the loop over a text is one table load and one store per character.
#include "files/utf8_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/sjis.h"
#include "files/encoding.h"

namespace {

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

constexpr int LEADS = 0x100 - 0x81;  // lead bytes lie in 0x81..0xFC

// length: the UTF-8 bytes in `bytes` (1..3). In the single-byte table LEAD
// marks a lead byte; in the double-byte table 0 marks a pair not looked up
// yet, and NO_CHARACTER (with U+FFFD in `bytes`) a pair that is none.
constexpr uint8_t NOT_LOOKED_UP = 0;
constexpr uint8_t LEAD = 0x40;
constexpr uint8_t NO_CHARACTER = 0x80 | 3;
constexpr uint8_t LENGTH_MASK = 0x03;

struct Glyph {
  uint8_t length;
  char bytes[3];
};

Glyph single_glyphs[256];
bool singles_ready = false;
// Every byte after a lead byte has its slot; those that complete no
// character are looked up once like the rest, and found to be none.
Glyph double_glyphs[LEADS][256];

bool is_control(uint32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

// The code point of a UTF-8 sequence of one to three bytes.
uint32_t code_point_of(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(utf8[i])); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

Glyph look_up(std::string_view cp932) {
  Glyph glyph{NO_CHARACTER, {REPLACEMENT[0], REPLACEMENT[1], REPLACEMENT[2]}};
  std::string utf8;
  if (!cp932_to_utf8(cp932, utf8) || utf8.empty() || utf8.size() > sizeof glyph.bytes) return glyph;
  if (is_control(code_point_of(utf8))) return Glyph{1, {' ', 0, 0}};
  glyph.length = static_cast<uint8_t>(utf8.size());
  std::memcpy(glyph.bytes, utf8.data(), utf8.size());
  return glyph;
}

void prepare_singles() {
  for (int byte = 0; byte < 256; ++byte) {
    const char text = static_cast<char>(byte);
    single_glyphs[byte] =
        is_lead_byte(static_cast<uint8_t>(byte)) ? Glyph{LEAD, {}} : look_up(std::string_view(&text, 1));
  }
  singles_ready = true;
}

const Glyph& double_glyph(uint8_t lead, uint8_t trail) {
  Glyph& glyph = double_glyphs[lead - 0x81][trail];
  if (glyph.length == NOT_LOOKED_UP) {
    const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    glyph = look_up(std::string_view(text, 2));
  }
  return glyph;
}

char* put(char* out, const Glyph& glyph) {
  std::memcpy(out, glyph.bytes, sizeof glyph.bytes);  // fixed size: one move
  return out + (glyph.length & LENGTH_MASK);
}

}  // namespace

std::size_t cp932_to_utf8_text(const char* cp932, std::size_t length, char* out) {
  if (!singles_ready) prepare_singles();
  char* const start = out;
  std::size_t i = 0;
  while (i < length) {
    const auto byte = static_cast<uint8_t>(cp932[i]);
    const Glyph& single = single_glyphs[byte];
    if (single.length != LEAD) {
      out = put(out, single);
      ++i;
      continue;
    }
    const Glyph* pair = i + 1 < length ? &double_glyph(byte, static_cast<uint8_t>(cp932[i + 1])) : nullptr;
    if (pair == nullptr || (pair->length == NO_CHARACTER && static_cast<uint8_t>(cp932[i + 1]) < 0x80)) {
      // A lead byte without a trail: the byte after it, if ASCII, is read
      // again on its own.
      std::memcpy(out, REPLACEMENT, 3);
      out += 3;
      ++i;
      continue;
    }
    out = put(out, *pair);
    i += 2;
  }
  return static_cast<std::size_t>(out - start);
}
