// Conversion between the program's one inner encoding, Shift-JIS (code page
// 932), and the locale's code set, at the edges: terminal output, file names,
// the current directory and the environment. Uses the C library's iconv.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads the locale's code set; call after setlocale(LC_ALL, ""). Until it is
// called the locale's code set is taken to be UTF-8. A locale whose code set
// is Shift-JIS itself (CP932, SHIFT_JIS, SJIS, WINDOWS-31J) takes the bytes
// as they are, in both directions. Called again, it follows the locale's
// new code set.
void encoding_init();

// Whether the C library's iconv can convert Shift-JIS at all. Without its
// converter (a system without the gconv modules, GCONV_PATH pointing
// nowhere) every conversion below still passes ASCII text through, so that
// the figures and the ASCII texts show; every other character is "?" on
// screen and U+FFFD in UTF-8. NO_DESCRIPTORS: it could not be loaded
// because every file descriptor was in use.
enum class CP932Converter { AVAILABLE, MISSING, NO_DESCRIPTORS };
CP932Converter cp932_converter();

// The lines that say why Shift-JIS cannot be converted and what to do,
// each starting with `program` and ended by a line feed; "" when it can be.
std::string cp932_converter_problem(const char* program);

// The locale's code set can show the program's Japanese texts (kanji, kana
// and half-width kana). False for ASCII and the Latin code sets, in which
// every such character shows as "?".
bool locale_shows_japanese();
// The locale's code set as the C library names it ("UTF-8", "ANSI_X3.4-1968").
const char* locale_codeset_name();
// The locale's code set is UTF-8: cp932_to_locale gives what cp932_to_utf8
// gives, and one conversion serves both.
bool locale_is_utf8();

// Whole-string conversions. On success `out` holds the converted text and the
// result is true; when any byte does not convert the result is false and `out`
// holds the input unchanged.
bool cp932_to_locale(std::string_view cp932, std::string& out);
bool locale_to_cp932(std::string_view text, std::string& out);

// Text for the user's terminal in the locale's code set: converted whole
// when it can be, otherwise character by character, each character that
// does not convert shown as one "?". A lead byte without its trail byte is
// a character of its own.
std::string cp932_to_locale_marked(std::string_view cp932);

// The same, to UTF-8 whatever the locale (the renderer's glyph tables and the
// export's files, which are UTF-8 on every machine).
bool cp932_to_utf8(std::string_view cp932, std::string& out);

// Many short texts at once (the glyphs of a frame): `lines` holds Shift-JIS
// texts of whole characters, each ended by a line feed and holding none.
// `out` receives each text as cp932_to_locale (or cp932_to_utf8) converts
// it alone, each ended by a line feed: empty where the text does not
// convert. A line feed ends every character, so one iconv call converts
// them all, and one more for each text that does not convert; a locale code
// set other than UTF-8 and Shift-JIS (a stateful one would carry its state
// from text to text) converts them one by one.
void cp932_lines_to_locale(std::string_view lines, std::string& out);
void cp932_lines_to_utf8(std::string_view lines, std::string& out);
