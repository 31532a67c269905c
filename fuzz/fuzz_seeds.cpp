// The seeds, built with the same fixture helpers the tests use.
#include "fuzz/fuzz_seeds.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/terminfo_entry.h"

namespace {

// The profile target's input: category count, sign bits of categories
// 1..20, the code arguments, then the profile itself.
std::string profile_input(uint16_t count, uint32_t expense_bits, const std::string& codes, const std::string& profile) {
  // The header is six bytes, and summary_profile_fuzz reads it at the same offsets. It takes the
  // count, low byte first, modulo 21: 0xFFFF becomes 15 categories and 0x7FFF becomes 7.
  std::string input;
  input += static_cast<char>(count & 0xFF);
  input += static_cast<char>(count >> 8);
  // Bit j - 1 is the sign of category j, 1 for an expense: 0xFFFFE makes category 1 income and
  // 2..20 expenses, 0x00200 makes only category 10 an expense.
  input += static_cast<char>(expense_bits & 0xFF);
  input += static_cast<char>((expense_bits >> 8) & 0xFF);
  input += static_cast<char>((expense_bits >> 16) & 0xFF);
  // The length has one byte, so codes may hold at most 255 bytes; the rest of a longer text would
  // be read as part of the profile.
  input += static_cast<char>(codes.size());
  return input + codes + profile;
}

// The key decoder target's input: parts of terminal input, each after a
// control byte with its length (up to 31 bytes), a pause after it (bit 5)
// and a flush after it (bit 6).
struct InputPart {
  std::string bytes;
  bool pause;
  bool flush;
};

std::string decoder_input(const std::vector<InputPart>& parts) {
  std::string input;
  for (const InputPart& part : parts) {
    // The at == 0 test lets an empty part through once, so it still gets its control byte. A part
    // of 63 bytes becomes pieces of 31, 31 and 1, each with a control byte of its own.
    for (std::size_t at = 0; at < part.bytes.size() || at == 0; at += 31) {
      const std::string piece = part.bytes.substr(at, 31);
      // Only the last piece carries the pause and the flush, so neither falls inside a part that
      // was cut up for length.
      const bool last = at + 31 >= part.bytes.size();
      // A piece has at most 31 bytes and leaves bits 5 and 6 free: one byte with a pause gives
      // 0x21, two bytes with a flush give 0x42.
      input += static_cast<char>(piece.size() | (last && part.pause ? 0x20 : 0) | (last && part.flush ? 0x40 : 0));
      input += piece;
      if (part.bytes.empty()) break;
    }
  }
  return input;
}

// The console target's input: where to cut, then the console text.
std::string console_input(uint8_t cut, const std::string& text) {
  return std::string(1, static_cast<char>(cut)) + text;
}

}  // namespace

std::vector<FuzzSeeds> fuzz_seeds() {
  using namespace std::string_literals;
  std::vector<FuzzSeeds> seeds;
  // 表 is 0x95 0x5C in Shift-JIS, so its second byte equals a backslash, and a real one follows it.
  // Other seeds have an empty line, a second line, or 4100 bytes without a separator.
  seeds.push_back({"settings_file_fuzz",
                   {
                       "C:\\KAKEI\\\r\n",
                       "D:\\DATA\\\n",
                       "/home/me/ledger/\r\nsecond line\r\n",
                       sjis("D:\\家計簿\\表\\\r\n"),
                       "\r\n",
                       "\n",
                       std::string(4100, 'b') + "\r\n",
                   }});

  std::string twenty;
  // Twenty is the highest category count; the seed below puts one more line, "?", after them.
  for (int j = 1; j <= 20; ++j) twenty += "-C" + std::to_string(j) + "\r\na,b\r\n";
  std::string many_names = "-A\r\n";
  for (int s = 1; s <= 24; ++s) many_names += "n" + std::to_string(s) + ",";
  seeds.push_back({"category_file_fuzz",
                   {
                       category_file({{"+収入", "給与,賞与,雑収入"}, {"-食費", "主食,\"外食\",菓子"}, {"-預金", ""}}),
                       category_file({{"-保険医療費用", "ｲﾝﾀｰﾈｯﾄｻｰﾋﾞｽ,a,,b,"}, {"+a,\"b", "x"}}),
                       "+A\r\nx,y\r\n-B\r\nz\r",
                       twenty + "?\r\n",
                       many_names + "\r\n\r\n",
                       "+A\r\nx\r\n",
                       "\r\n",
                   }});

  // With three categories none of 16, 5, 3 and x can be selected, since a code has to lie between
  // 5 and the count. The second seed offers nine codes where at most eight are accepted; the third
  // writes 10 in several forms beside a number too large for 32 bits.
  seeds.push_back({"summary_profile_fuzz",
                   {
                       profile_input(3, 0xFFFFE, "16,5,3,x", "0,1,0\r\n"),
                       profile_input(20, 0xFFFF0, "5,6,7,8,9,10,11,12,13", std::string(40, '0')),
                       profile_input(10, 0x00200, "+10,010, 10,10x,-10,99999999999", "0\r\n0\r\n"),
                       profile_input(0xFFFF, 0, "", "00"),
                       profile_input(0x7FFF, 0xFFFFF, "20", ""),
                   }});

  std::string year;
  // Twelve entries leave at least nine from each of the four starting points that
  // ledger_record_fuzz sums from, enough for two blocks of four.
  for (int m = 1; m <= 12; ++m) year += ledger_record(m, 28, m % 20 + 1, m, -1000 * m, sjis("家計メモ"));
  // The tail "12345" is shorter than an entry, and the reader hands out whole entries only. The
  // records written by hand add up to 40 bytes, 4 + 4 + 9 + 23, and put signs, blanks and the
  // largest nine-digit amount into the fields.
  seeds.push_back({"ledger_record_fuzz",
                   {
                       ledger_record(4, 1, 1, 1, 250000, sjis("給与")) +
                           ledger_record(4, 2, 2, 3, -1280, sjis("スーパー")) + "12345",
                       year,
                       "0401"
                       "0101"
                       "     -250" +
                           std::string(23, ' '),
                       "0401"
                       "9999"
                       "999999999" +
                           std::string(23, '\0'),
                       "04 1-1+1"
                       "-99999999" +
                           std::string(23, '9'),
                       "",
                   }});

  // Compiled terminfo entries of both formats, and the shapes that mean
  // something: a hardcopy, a generic type, cancelled capabilities.
  {
    using namespace terminfo_index;
    // Each variant starts from a fresh xterm_like_terminfo(), so it differs from the plain entry
    // only in the fields set here.
    TerminfoSource wide = xterm_like_terminfo();
    wide.wide_numbers = true;
    TerminfoSource hardcopy = xterm_like_terminfo();
    hardcopy.booleans[HC] = 1;
    TerminfoSource generic = xterm_like_terminfo();
    generic.booleans[GN] = 1;
    generic.strings[CLEAR] = TERMINFO_ABSENT;
    TerminfoSource cancelled = xterm_like_terminfo();
    // 0xFE is -2 as a signed byte, which marks a boolean as cancelled, apart from 0 for absent and
    // 1 for present.
    cancelled.booleans[BCE] = 0xFE;
    cancelled.strings[IL] = TERMINFO_CANCELLED;
    cancelled.strings[IL1] = TERMINFO_CANCELLED;
    seeds.push_back({"terminfo_entry_fuzz",
                     {compiled_terminfo_entry(xterm_like_terminfo()), compiled_terminfo_entry(wide),
                      compiled_terminfo_entry(hardcopy), compiled_terminfo_entry(generic),
                      compiled_terminfo_entry(cancelled), ""}});
  }

  // What terminals send for the keys the program knows (xterm, tmux, kitty,
  // rxvt, the Linux console), and what they send that is no key.
  seeds.push_back(
      {"key_decoder_fuzz",
       {
           decoder_input({{"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1b[1;2A\x1b[1;5B\x1b[1;6C", false, false},
                          {"\x1b[5~\x1b[6~\x1b[5;5~\x1b[3~\x1b[3;2~\x1b[3;6~\x1b[3;3~", false, false}}),
           decoder_input({{"\r\n\t\x1b[Z \x00\x1b[13;5u\x1b[13;2u\x1b[9;2u\x1b[27u"s, false, false},
                          {"\x1b[27;5;13~\x1b[27;2;13~\x1b[27;5;99~\x1b[99;5u\x1b[122;5u", false, false}}),
           decoder_input({{"\x1b[a\x1bOa\x1b[5^\x1b[3$\x1b[3^\x1b[3@\x1b[[A\x1b\r\x1b\x1b[3~", false, false}}),
           decoder_input({{"\x1b", true, false},
                          {"\x1b[", true, false},
                          {"\x1b[1;", true, false},
                          {"A", false, false},
                          {"\x1b\x1b", true, false}}),
           decoder_input({{"\x1b[B\x1b[B\x1b[", false, true}, {"B\x1b[C", false, false}, {"\x03\x1a", false, true}}),
           decoder_input({{"\x1b[M !!\x1b[M \xc4\x80\xc4\x80\x1b[<0;10;5M\x1b[<0;10;5m", false, false},
                          {"\x1b[32;10;5M\x1b[200~text\x1b[201~\x1b[I\x1b[O", false, false}}),
           decoder_input({{"\x1b[" + std::string(60, '1') + "~", false, false},
                          {"\x1b[13;1:3u\x1b[?1u\x1b[12;40R", false, false}}),
           decoder_input({{"abc\xe6\x97\xa5\x7f\x08\x1bx\x1bOP\x1b[15~", true, true}}),
       }});

  // Console text as the views print it: positions, colours, clearing, line
  // deletion and insertion, the full-screen modes, wide characters at the
  // right edge, and the control bytes and sequences the console drops.
  seeds.push_back(
      {"console_render_fuzz",
       {
           console_input(40, "\x1b[2J" + sjis(" \tこもれびやのへそくり\n No  1.[収  入]  4.[預  金]\n") + "\x1b[25;1H" +
                                 sjis("復帰_<tab>:")),
           console_input(20, "\x1b[1;1H\x1b[1M\x1b[5;1H0100 " + sjis("収入") + "      \x1b[20m     12,000 " +
                                 "\x1b[22m     -3,000 \x1b[0m\x1b[2L\x1b[21m\x1b[2;17H  1,234,567 "),
           console_input(3, "\x1b[1;79H" + sjis("漢字") + "\x1b[25;80Hx\nscrolled\r\n\ttab"),
           console_input(0,
                         "\x1b]0;title\x07\x1b"
                         "c\x1b[?1049h\x9b"
                         "2J\x1b[6n\x1bP+q\x1b\\\x07\x08\x7f"),
           console_input(9, "\x1b[>5h\x1b[>1h" + sjis("ｶﾀｶﾅ") + "\x81\x1b\xe0\x40\xf0\x40\xfc\xfc\x80\xa0\xfd"),
           console_input(7, "\x1b[24;1H\x1b[0J\x1b[23;1H\x1b[>5l\x1b[>1l\r\n11/12 Read LEDGRIX.048"),
           console_input(1, "\x1b[99;99H\x1b[0;0H\x1b[;H\x1b[999999999L\x1b[999999999M\x1b[2K"),
       }});
  return seeds;
}

bool write_fuzz_seeds(const std::string& directory) {
  for (const FuzzSeeds& target : fuzz_seeds()) {
    const std::filesystem::path folder = std::filesystem::path(directory) / target.target;
    std::error_code error;
    // The call returns false for a folder that already exists, but sets no error, so the error
    // code is what is tested and a second run succeeds.
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    for (std::size_t i = 0; i < target.inputs.size(); ++i) {
      // Truncating leaves no tail of a longer seed from an earlier run. Files numbered beyond the
      // present list stay in the folder.
      std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
      // The length is passed because seeds hold NUL bytes; an empty seed becomes an empty file.
      out.write(target.inputs[i].data(), static_cast<std::streamsize>(target.inputs[i].size()));
      // Closing first flushes the buffer, so the one test below catches a failed open, write or
      // flush.
      out.close();
      if (!out) return false;
    }
  }
  return true;
}
