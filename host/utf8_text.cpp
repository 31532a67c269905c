// The per-character table behind cp932_to_utf8_text, filled from iconv on
// first sight of each character.
#include "host/utf8_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/encoding.h"
#include "base/sjis.h"

namespace {

constexpr uint8_t NOT_LOOKED_UP = 0;
constexpr uint8_t NO_CHARACTER = 0xFF;
constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD

constexpr int FIRST_TRAIL = 0x40;
constexpr int LAST_TRAIL = 0xFC;
constexpr int TRAILS = LAST_TRAIL - FIRST_TRAIL + 1;
constexpr int LEADS = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);

struct Glyph {
  uint8_t length;  // NOT_LOOKED_UP, NO_CHARACTER or 1..3
  char bytes[3];
};

Glyph single_glyphs[256];
Glyph double_glyphs[LEADS][TRAILS];

int lead_index(uint8_t lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

bool is_control(uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// The code point of a UTF-8 sequence of one to three bytes.
uint32_t code_point_of(const std::string& utf8) {
  const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(utf8[i])); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

Glyph look_up(std::string_view cp932) {
  Glyph glyph{NO_CHARACTER, {}};
  std::string utf8;
  if (!cp932_to_utf8(cp932, utf8) || utf8.empty() || utf8.size() > sizeof glyph.bytes) return glyph;
  if (is_control(code_point_of(utf8))) {
    glyph.length = 1;
    glyph.bytes[0] = ' ';
    return glyph;
  }
  glyph.length = static_cast<uint8_t>(utf8.size());
  std::memcpy(glyph.bytes, utf8.data(), utf8.size());
  return glyph;
}

const Glyph& single_glyph(uint8_t byte) {
  Glyph& glyph = single_glyphs[byte];
  if (glyph.length == NOT_LOOKED_UP) {
    const char text = static_cast<char>(byte);
    glyph = look_up(std::string_view(&text, 1));
  }
  return glyph;
}

// Null when the trail byte is outside every CP932 pair.
const Glyph* double_glyph(uint8_t lead, uint8_t trail) {
  if (trail < FIRST_TRAIL || trail > LAST_TRAIL) return nullptr;
  Glyph& glyph = double_glyphs[lead_index(lead)][trail - FIRST_TRAIL];
  if (glyph.length == NOT_LOOKED_UP) {
    const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    glyph = look_up(std::string_view(text, 2));
  }
  return &glyph;
}

char* put(char* out, const Glyph& glyph) {
  if (glyph.length == NO_CHARACTER) {
    std::memcpy(out, REPLACEMENT, 3);
    return out + 3;
  }
  std::memcpy(out, glyph.bytes, sizeof glyph.bytes);  // fixed size: one move
  return out + glyph.length;
}

}  // namespace

std::size_t cp932_to_utf8_text(const char* cp932, std::size_t length, char* out) {
  char* const start = out;
  std::size_t i = 0;
  while (i < length) {
    const auto byte = static_cast<uint8_t>(cp932[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      // ASCII as itself: the common case of digits, codes and padding.
      *out++ = static_cast<char>(byte);
      ++i;
      continue;
    }
    if (!is_lead_byte(byte)) {
      out = put(out, single_glyph(byte));
      ++i;
      continue;
    }
    const Glyph* glyph = i + 1 < length ? double_glyph(byte, static_cast<uint8_t>(cp932[i + 1])) : nullptr;
    if (glyph == nullptr || (glyph->length == NO_CHARACTER && static_cast<uint8_t>(cp932[i + 1]) < 0x80)) {
      // A lead byte without a trail: the byte after it, if ASCII, is read
      // again on its own.
      std::memcpy(out, REPLACEMENT, 3);
      out += 3;
      ++i;
      continue;
    }
    out = put(out, *glyph);
    i += 2;
  }
  return static_cast<std::size_t>(out - start);
}
