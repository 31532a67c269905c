// iconv between CP932 and the locale's code set (or UTF-8). Each of the four
// directions keeps one conversion descriptor, opened on first use, reset
// before every use and opened again only when the locale's code set changes.
#include "files/encoding.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/sjis.h"

namespace {

const iconv_t NO_DESCRIPTOR = reinterpret_cast<iconv_t>(-1);

std::string locale_codeset = "UTF-8";
bool codeset_is_cp932 = false;

struct Converter {
  std::string to;  // the code set names it was opened for
  std::string from;
  iconv_t descriptor = NO_DESCRIPTOR;
  bool opened = false;  // iconv_open was tried (it may have failed)
};

Converter to_locale;
Converter from_locale;
Converter to_utf8;

void close_converter(Converter& c) {
  if (c.opened && c.descriptor != NO_DESCRIPTOR) iconv_close(c.descriptor);
  c.descriptor = NO_DESCRIPTOR;
  c.opened = false;
}

// The direction's descriptor for `to` from `from`, opened once; NO_DESCRIPTOR
// when iconv does not know the pair.
iconv_t descriptor_of(Converter& c, const std::string& to, const std::string& from) {
  if (c.opened && (c.to != to || c.from != from)) close_converter(c);
  if (!c.opened) {
    c.to = to;
    c.from = from;
    c.descriptor = iconv_open(to.c_str(), from.c_str());
    c.opened = true;
  }
  return c.descriptor;
}

bool all_ascii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

bool convert(Converter& c, const std::string& to, const std::string& from, std::string_view in, std::string& out) {
  // ASCII is ASCII on both sides (every code set a locale can have holds
  // it): the start's lines and a data directory's path need no converter,
  // nor its opening.
  if (all_ascii(in)) {
    out.assign(in);
    return true;
  }
  iconv_t descriptor = descriptor_of(c, to, from);
  if (descriptor == NO_DESCRIPTOR) {
    // Without a converter only ASCII converts.
    out.assign(in);
    return false;
  }
  // A conversion that failed part-way may have left a shift state behind.
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  std::string result(in.size() * 4 + 16, '\0');
  char* in_pointer = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char* out_pointer = result.data();
  std::size_t out_left = result.size();
  std::size_t converted = iconv(descriptor, &in_pointer, &in_left, &out_pointer, &out_left);
  if (converted == static_cast<std::size_t>(-1) || in_left != 0 ||
      iconv(descriptor, nullptr, nullptr, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
    out.assign(in);
    return false;
  }
  result.resize(result.size() - out_left);
  out = std::move(result);
  return true;
}

const std::string CP932 = "CP932";
const std::string UTF8 = "UTF-8";

// Each line alone, for the converters a batch cannot go through.
void convert_each_line(Converter& c, const std::string& to, const std::string& from, std::string_view lines,
                       std::string& out) {
  out.clear();
  std::string piece;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    if (convert(c, to, from, line, piece)) out += piece;
    out += '\n';
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

// All lines in one iconv call into a stateless code set. Where iconv stops
// at a text that does not convert, what that text gave is dropped, it comes
// out empty, and the conversion goes on with the next line.
void convert_lines(Converter& c, const std::string& to, const std::string& from, std::string_view lines,
                   std::string& out) {
  iconv_t descriptor = descriptor_of(c, to, from);
  if (descriptor == NO_DESCRIPTOR) {
    convert_each_line(c, to, from, lines, out);
    return;
  }
  iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  // UTF-8 takes at most three bytes for a Shift-JIS byte.
  out.resize(lines.size() * 4 + 16);
  char* in_pointer = const_cast<char*>(lines.data());
  std::size_t in_left = lines.size();
  char* out_pointer = out.data();
  std::size_t out_left = out.size();
  while (in_left != 0 &&
         iconv(descriptor, &in_pointer, &in_left, &out_pointer, &out_left) == static_cast<std::size_t>(-1)) {
    if (errno == E2BIG) {
      convert_each_line(c, to, from, lines, out);
      return;
    }
    // Back to the start of the line iconv stopped in, and on after its end.
    const std::size_t done = static_cast<std::size_t>(out_pointer - out.data());
    const std::size_t previous_end = done == 0 ? std::string::npos : out.rfind('\n', done - 1);
    const std::size_t line_start = previous_end == std::string::npos ? 0 : previous_end + 1;
    out_left += done - line_start;
    out_pointer = out.data() + line_start;
    const auto* line_end = static_cast<const char*>(std::memchr(in_pointer, '\n', in_left));
    const std::size_t skipped = line_end == nullptr ? in_left : static_cast<std::size_t>(line_end - in_pointer) + 1;
    in_pointer += skipped;
    in_left -= skipped;
    *out_pointer++ = '\n';
    --out_left;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - out_left);
}

bool names_cp932(const char* codeset) {
  return strcasecmp(codeset, "CP932") == 0 || strcasecmp(codeset, "SHIFT_JIS") == 0 ||
         strcasecmp(codeset, "SJIS") == 0 || strcasecmp(codeset, "SHIFT-JIS") == 0 ||
         strcasecmp(codeset, "WINDOWS-31J") == 0;
}

// Whether iconv can convert from CP932 at all, asked once.
enum class ConverterState { UNKNOWN, AVAILABLE, MISSING, NO_DESCRIPTORS };
ConverterState converter_state = ConverterState::UNKNOWN;

// Every descriptor is in use: iconv could not even read its module list.
bool descriptors_ran_out() {
  const int probe = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

}  // namespace

CP932Converter cp932_converter() {
  if (converter_state == ConverterState::UNKNOWN) {
    const iconv_t probe = iconv_open("UTF-8", "CP932");
    if (probe != NO_DESCRIPTOR) {
      iconv_close(probe);
      converter_state = ConverterState::AVAILABLE;
    } else {
      converter_state = descriptors_ran_out() ? ConverterState::NO_DESCRIPTORS : ConverterState::MISSING;
    }
  }
  switch (converter_state) {
    case ConverterState::MISSING:
      return CP932Converter::MISSING;
    case ConverterState::NO_DESCRIPTORS:
      return CP932Converter::NO_DESCRIPTORS;
    default:
      return CP932Converter::AVAILABLE;
  }
}

std::string cp932_converter_problem(const char* program) {
  const std::string name = std::string(program) + ": ";
  switch (cp932_converter()) {
    case CP932Converter::AVAILABLE:
      return "";
    case CP932Converter::NO_DESCRIPTORS:
      return name + "cannot load the CP932 converter: too many open files\n";
    case CP932Converter::MISSING:
      break;
  }
  std::string text = name + "Shift-JIS cannot be converted: iconv has no CP932 converter\n";
  const char* module_path = std::getenv("GCONV_PATH");
  if (module_path != nullptr) {
    text += name + "unset GCONV_PATH, or set it to the gconv modules' directory\n";
  } else {
    text += name + "install the C library's gconv modules, e.g. glibc-gconv-extra\n";
  }
  return text;
}

void encoding_init() {
  const char* codeset = nl_langinfo(CODESET);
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

bool locale_is_utf8() { return !codeset_is_cp932 && locale_codeset == UTF8; }

bool cp932_to_locale(std::string_view cp932, std::string& out) {
  if (codeset_is_cp932) {
    out.assign(cp932);
    return true;
  }
  return convert(to_locale, locale_codeset, CP932, cp932, out);
}

bool locale_to_cp932(std::string_view text, std::string& out) {
  if (codeset_is_cp932) {
    out.assign(text);
    return true;
  }
  return convert(from_locale, CP932, locale_codeset, text, out);
}

std::string cp932_to_locale_marked(std::string_view cp932) {
  std::string text;
  if (cp932_to_locale(cp932, text)) return text;
  text.clear();
  std::string piece;
  for (std::size_t i = 0; i < cp932.size();) {
    const bool pair = is_lead_byte(static_cast<uint8_t>(cp932[i])) && i + 1 < cp932.size() &&
                      is_trail_byte(static_cast<uint8_t>(cp932[i + 1]));
    const std::size_t length = pair ? 2 : 1;
    if (cp932_to_locale(cp932.substr(i, length), piece)) text += piece;
    else text += '?';
    i += length;
  }
  return text;
}

bool cp932_to_utf8(std::string_view cp932, std::string& out) { return convert(to_utf8, UTF8, CP932, cp932, out); }

void cp932_lines_to_locale(std::string_view lines, std::string& out) {
  if (codeset_is_cp932) {
    out.assign(lines);
  } else if (locale_codeset == UTF8) {
    convert_lines(to_locale, locale_codeset, CP932, lines, out);
  } else {
    convert_each_line(to_locale, locale_codeset, CP932, lines, out);
  }
}

void cp932_lines_to_utf8(std::string_view lines, std::string& out) { convert_lines(to_utf8, UTF8, CP932, lines, out); }
