// iconv between CP932 and the locale's code set (or UTF-8). Each direction
// keeps one open conversion descriptor, reset before every use.
#include "host/encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>

#include "base/sjis.h"

namespace {

std::string locale_codeset = "UTF-8";
bool codeset_is_cp932 = false;

// opened marks a slot as taken even when iconv_open failed; the stored -1 then makes convert fail
// without opening again.
struct Converter {
  iconv_t descriptor;
  bool opened;
};

// Descriptors are opened on first use and live for the whole run.
Converter* converter(const char* to, const char* from) {
  // Four slots cover the pairs used here: CP932 to and from the locale's code set, and to and from
  // UTF-8. A fifth pair would get nullptr. There is no lock, so conversions belong on one thread.
  static Converter table[4] = {};
  static std::string names[4][2];
  for (int i = 0; i < 4; ++i) {
    if (table[i].opened && names[i][0] == to && names[i][1] == from) return &table[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (!table[i].opened) {
      names[i][0] = to;
      names[i][1] = from;
      table[i].descriptor = iconv_open(to, from);
      table[i].opened = true;
      return &table[i];
    }
  }
  return nullptr;
}

// All or nothing: on failure out holds the input bytes unchanged, so callers have to look at the
// result.
bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
  Converter* c = converter(to, from);
  if (c == nullptr || c->descriptor == reinterpret_cast<iconv_t>(-1)) {
    out.assign(in);
    return false;
  }
  // An earlier conversion that failed midway may have left a shift state behind.
  iconv(c->descriptor, nullptr, nullptr, nullptr, nullptr);
  // A half-width kana of one byte grows to three in UTF-8, within the four allowed here; the 16
  // leave room for a closing shift sequence.
  std::string result(in.size() * 4 + 16, '\0');
  char* in_pointer = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_pointer = result.data();
  std::size_t out_left = result.size();
  std::size_t converted = iconv(c->descriptor, &in_pointer, &in_left, &out_pointer, &out_left);
  // The second iconv call writes the closing sequence of a code set with shift states. Characters
  // that iconv itself replaced are only counted in its result and do not fail here.
  if (converted == static_cast<std::size_t>(-1) || in_left != 0 ||
      iconv(c->descriptor, nullptr, nullptr, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
    out.assign(in);
    return false;
  }
  result.resize(result.size() - out_left);
  out = std::move(result);
  return true;
}

bool names_cp932(const char* codeset) {
  return strcasecmp(codeset, "CP932") == 0 || strcasecmp(codeset, "SHIFT_JIS") == 0 ||
         strcasecmp(codeset, "SJIS") == 0 || strcasecmp(codeset, "SHIFT-JIS") == 0 ||
         strcasecmp(codeset, "WINDOWS-31J") == 0;
}

}  // namespace

void encoding_init() {
  const char* codeset = nl_langinfo(CODESET);
  // Copied, since later calls may overwrite nl_langinfo's buffer. The answer follows the current
  // locale, so setlocale has to come first.
  locale_codeset = (codeset != nullptr && codeset[0] != '\0') ? codeset : "UTF-8";
  codeset_is_cp932 = names_cp932(locale_codeset.c_str());
}

bool locale_shows_japanese() {
  // "漢字かなカナｶﾅ" in Shift-JIS: one of each kind of character the screens use.
  static constexpr char PROBE[] = "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8\x83\x4a\x83\x69\xb6\xc5";
  std::string converted;
  return cp932_to_locale(PROBE, converted);
}

const char* locale_codeset_name() { return locale_codeset.c_str(); }

bool cp932_to_locale(std::string_view cp932, std::string& out) {
  if (codeset_is_cp932) {
    out.assign(cp932);
    return true;
  }
  return convert(locale_codeset.c_str(), "CP932", cp932, out);
}

bool locale_to_cp932(std::string_view text, std::string& out) {
  if (codeset_is_cp932) {
    out.assign(text);
    return true;
  }
  return convert("CP932", locale_codeset.c_str(), text, out);
}

void cp932_to_locale_text(std::string_view cp932, std::string& out) {
  if (cp932_to_locale(cp932, out)) return;
  // The failed attempt left the raw CP932 bytes in out.
  out.clear();
  std::string piece;
  for (std::size_t i = 0; i < cp932.size();) {
    const auto byte = static_cast<uint8_t>(cp932[i]);
    // A double-byte character is tried as a pair and gives one "?", not two; a lead byte at the
    // very end stands alone.
    const std::size_t length = is_lead_byte(byte) && i + 1 < cp932.size() ? 2 : 1;
    if (cp932_to_locale(cp932.substr(i, length), piece)) out += piece;
    else out += '?';
    i += length;
  }
}

bool cp932_to_utf8(std::string_view cp932, std::string& out) { return convert("UTF-8", "CP932", cp932, out); }

bool utf8_to_cp932(std::string_view utf8, std::string& out) { return convert("CP932", "UTF-8", utf8, out); }
