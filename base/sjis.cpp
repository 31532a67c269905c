// Shift-JIS byte classes and the JIS arithmetic.
#include "base/sjis.h"

bool is_lead_byte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool is_trail_byte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

void sjis_to_jis(uint8_t s1, uint8_t s2, uint8_t& j1, uint8_t& j2) {
  int r = s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0;
  int t = s2;
  if (t >= 0x80) t -= 1;
  r *= 2;
  // Each lead byte spans two JIS rows, and trail bytes from 0x9F on belong to the even one: 0x91
  // 0x49 gives 0x41 0x2A, 0x91 0x9F gives 0x42 0x21.
  if (t >= 0x9E) t -= 0x5E;
  else r -= 1;
  j1 = static_cast<uint8_t>(r);
  j2 = static_cast<uint8_t>(t - 0x1F);
}

void jis_to_sjis(uint8_t j1, uint8_t j2, uint8_t& s1, uint8_t& s2) {
  int r = (j1 + 1) / 2;
  s1 = static_cast<uint8_t>(r < 0x30 ? r + 0x70 : r + 0xB0);
  int t;
  if (j1 & 1) {
    t = j2 + 0x1F;
    // Steps over 0x7F, which is no trail byte: 0x60 becomes 0x80.
    if (t >= 0x7F) t += 1;
  } else {
    t = j2 + 0x7D + 1;
  }
  s2 = static_cast<uint8_t>(t);
}
