// The terminal's terminfo entry read without the curses library: compiled
// entries taken apart byte by byte (both formats, and bytes that do not
// hold together), the answers for the system's own entries beside what
// ncurses' infocmp says of them, and the places looked in, in their order.
#include "tty/terminal_caps.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/terminfo_entry.h"

namespace {

using namespace terminfo_index;
// Checks the terminfo reader at two depths. Entries built in memory go straight through
// read_compiled_entry, so one changed byte or capability can be tied to one answer; entries on
// disk go through terminal_read_caps, which takes its input from TERM, TERMINFO, HOME and
// TERMINFO_DIRS. Those variables must therefore be set before each call, and the ScopedVariable
// objects have to outlive it. On-disk answers are judged either against infocmp's listing or by a
// bce flag planted differently in each directory. Tests that need infocmp or tic first look for
// the tool on the path.
TerminalCaps caps_of(const std::string& bytes, bool* is_entry = nullptr) {
  TerminalCaps caps;
  const bool entry = read_compiled_entry(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), caps);
  if (is_entry != nullptr) *is_entry = entry;
  return caps;
}

// Each case changes one thing in a full-featured entry, so a wrong answer points to its cause. Two
// results are kept apart: the return value says the bytes form an entry, and is true in every row,
// while entry_found can still be false for a well-formed entry.
TEST(CompiledEntry, WhatEachCapabilityDecides) {
  // The rows are filled by position, and the last four values are bare bools: found, bce,
  // block_moves, cursor. Reordering the fields would change the meaning of the rows without a
  // compile error.
  struct Case {
    const char* what;
    TerminfoSource source;
    bool found;
    bool bce;
    bool block_moves;
    bool cursor;
  };
  std::vector<Case> cases;
  cases.push_back({"an xterm", xterm_like_terminfo(), true, true, true, true});
  {
    TerminfoSource s = xterm_like_terminfo();
    s.wide_numbers = true;
    // At four bytes each, five numbers take 20 bytes instead of 10. A reader using the wrong width
    // would look for the string offsets in the wrong place and lose csr, cup and the rest.
    s.number_count = 5;
    cases.push_back({"the same with 32-bit numbers", s, true, true, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.names = "odd";  // four bytes of names and 29 booleans: a pad byte before the numbers
    cases.push_back({"names of odd length", s, true, true, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    // A cancelled boolean is a nonzero byte, so testing for nonzero alone would wrongly report bce
    // here. The entry's other answers stay as they were.
    s.booleans[BCE] = 0xFE;
    cases.push_back({"bce cancelled", s, true, false, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    // Block moves need csr, plus il or il1, plus dl or dl1. This case removes the first part; the
    // next four try the alternatives for the other two.
    s.strings[CSR] = TERMINFO_ABSENT;
    cases.push_back({"no scroll region", s, true, true, false, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.strings[IL] = TERMINFO_CANCELLED;
    cases.push_back({"il cancelled, il1 left", s, true, true, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.strings[IL1] = TERMINFO_ABSENT;
    s.strings[DL1] = TERMINFO_ABSENT;
    cases.push_back({"il and dl alone", s, true, true, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.strings[IL] = TERMINFO_ABSENT;
    s.strings[DL] = TERMINFO_ABSENT;
    cases.push_back({"il1 and dl1 alone", s, true, true, true, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.strings[DL] = TERMINFO_CANCELLED;
    s.strings[DL1] = TERMINFO_ABSENT;
    cases.push_back({"no line deletion", s, true, true, false, true});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.strings[CUP] = TERMINFO_ABSENT;
    cases.push_back({"no cursor addressing", s, true, true, true, false});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    // Hardcopy overrides everything else: the strings for cup, csr and line insertion are still in
    // the entry, yet all three answers must be false.
    s.booleans[HC] = 1;
    cases.push_back({"a hardcopy terminal", s, true, false, false, false});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.booleans[GN] = 1;
    cases.push_back({"a generic type that could draw", s, true, false, false, false});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.booleans[GN] = 1;
    s.strings[CUP] = TERMINFO_ABSENT;
    // Offset 0 is the first byte of the string table and so a present string, unlike
    // TERMINFO_ABSENT. With clear, home and cud1 there, the type counts as able to draw even
    // without cup.
    s.strings[CUD1] = 0;
    s.strings[HOME] = 0;
    cases.push_back({"a generic type that could draw without cup", s, true, false, false, false});
  }
  {
    TerminfoSource s = xterm_like_terminfo();
    s.booleans[GN] = 1;
    s.strings[CLEAR] = TERMINFO_ABSENT;
    // The bytes parse, but entry_found is false and cursor addressing stays true, the same pair of
    // answers an unset TERM gives at the end of the lookup test.
    cases.push_back({"a generic type without clear", s, false, false, true, true});
  }
  {
    TerminfoSource s;
    s.booleans = {};
    s.strings = {};
    s.number_count = 0;
    // An empty entry is still a found one, so cursor addressing is false here; it is assumed only
    // when no entry is found.
    cases.push_back({"an entry with nothing in it", s, true, false, false, false});
  }
  for (const Case& c : cases) {
    bool is_entry = false;
    const TerminalCaps caps = caps_of(compiled_terminfo_entry(c.source), &is_entry);
    EXPECT_TRUE(is_entry) << c.what;
    EXPECT_EQ(caps.entry_found, c.found) << c.what;
    EXPECT_EQ(caps.back_colour_erase, c.bce) << c.what;
    EXPECT_EQ(caps.block_moves, c.block_moves) << c.what;
    EXPECT_EQ(caps.cursor_addressing, c.cursor) << c.what;
  }
}

TEST(CompiledEntry, BytesThatDoNotHoldTogetherAreNoEntry) {
  const std::string whole = compiled_terminfo_entry(xterm_like_terminfo());
  // Cut anywhere, an entry is no entry.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    bool is_entry = true;
    const TerminalCaps caps = caps_of(whole.substr(0, size), &is_entry);
    EXPECT_FALSE(is_entry) << size;
    EXPECT_FALSE(caps.entry_found) << size;
  }
  std::string bad_magic = whole;
  bad_magic[0] = 0x1B;
  EXPECT_FALSE(caps_of(bad_magic).entry_found);
  // Bytes 0 and 1 hold the magic; bytes 2 to 11 hold five 16-bit sizes and counts, low byte first.
  // Each is spoiled alone, with the other four left valid.
  for (std::size_t field = 2; field < 12; field += 2) {
    std::string negative = whole;
    negative[field] = '\xff';
    negative[field + 1] = '\xff';  // -1
    EXPECT_FALSE(caps_of(negative).entry_found) << "field at " << field;
    std::string huge = whole;
    // Only the high byte changes, giving at least 0x7f00, or 32512. The value stays positive, so a
    // check for negative counts alone would let it through.
    huge[field + 1] = '\x7f';  // tens of thousands: past the end
    EXPECT_FALSE(caps_of(huge).entry_found) << "field at " << field;
  }
  // A string whose offset leaves the table is not there.
  TerminfoSource source = xterm_like_terminfo();
  std::string out = compiled_terminfo_entry(source);
  // The casts matter where char is signed: a size byte of 0x80 would otherwise become -128 and
  // spoil the sum.
  const std::size_t table_size = static_cast<unsigned char>(out[10]) | static_cast<unsigned char>(out[11]) << 8;
  // Counts back from the end: over the string table, then over the two-byte offsets, to offset 0,
  // then forward to CUP's. This holds only while IL is the last string the builder writes and
  // nothing follows the table.
  const std::size_t cup_offset = out.size() - table_size - 2 * (IL + 1) + 2 * CUP;
  // The table's own size is the smallest offset outside it. For a table of 300 bytes the last
  // valid offset is 299, and 300 is stored as 0x2C, 0x01. Only cup is lost; the entry itself still
  // counts.
  out[cup_offset] = static_cast<char>(table_size & 0xFF);
  out[cup_offset + 1] = static_cast<char>(table_size >> 8);
  const TerminalCaps caps = caps_of(out);
  EXPECT_TRUE(caps.entry_found);
  EXPECT_FALSE(caps.cursor_addressing);
}

// --- the system's entries, beside ncurses' own reading of them ------------------

// The capabilities infocmp lists for `term`, by name; empty when it has no
// such entry.
std::set<std::string> infocmp_capabilities(const std::string& infocmp, const std::string& term) {
  ProcessCall call;
  // With -1 infocmp prints one capability to a line, which the parsing below depends on.
  call.argv = {infocmp, "-1", term};
  const ProcessResult result = run_process(call);
  std::set<std::string> names;
  if (result.status != 0) return names;
  std::size_t at = 0;
  while (at < result.out.size()) {
    std::size_t end = result.out.find('\n', at);
    // A last line without a newline runs to the end of the output; at then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = result.out.size();
    const std::string line = result.out.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] != '\t') continue;  // the names line, comments
    std::size_t name_end = 1;
    // The name ends at the first of three marks: "cols#80," gives cols, "cup=..." gives cup and
    // "bce," gives bce. Starting at 1 skips the tab.
    while (name_end < line.size() && line[name_end] != '=' && line[name_end] != '#' && line[name_end] != ',') {
      ++name_end;
    }
    names.insert(line.substr(1, name_end - 1));
  }
  return names;
}

TEST(TerminalCaps, TheSystemsEntriesSayWhatInfocmpSays) {
  const std::string infocmp = find_on_path("infocmp");
  if (infocmp.empty()) SKIP_FOR_MISSING_TOOL("ncurses-bin", "infocmp reads the entries this test compares with");
  const char* const terms[] = {"xterm-256color", "xterm",       "xterm-direct", "screen", "screen-256color",
                               "tmux-256color",  "tmux",        "vt100",        "vt220",  "vt52",
                               "linux",          "dumb",        "ansi",         "rxvt",   "rxvt-unicode-256color",
                               "alacritty",      "xterm-kitty", "foot",         "putty",  "st-256color",
                               "eterm-color",    "cons25",      "sun",          "wsvt25", "mach",
                               "hurd",           "cygwin",      "Eterm"};
  int compared = 0;
  for (const char* term : terms) {
    const std::set<std::string> caps = infocmp_capabilities(infocmp, term);
    if (caps.empty()) continue;  // not on this machine
    ++compared;
    ScopedVariable name("TERM", term);
    const TerminalCaps ours = terminal_read_caps();
    const auto has = [&](const char* capability) { return caps.count(capability) != 0; };
    EXPECT_TRUE(ours.entry_found) << term;
    EXPECT_EQ(ours.term_name, term);
    // For generic and hardcopy types the answers do not follow the listed strings, so the direct
    // comparisons below would fail on a correct reading.
    if (has("gn") || has("hc")) {
      EXPECT_FALSE(ours.cursor_addressing) << term;
      continue;
    }
    EXPECT_EQ(ours.back_colour_erase, has("bce")) << term;
    EXPECT_EQ(ours.cursor_addressing, has("cup")) << term;
    EXPECT_EQ(ours.block_moves, has("csr") && (has("il") || has("il1")) && (has("dl") || has("dl1"))) << term;
  }
  // Debian's ncurses-base alone has a dozen of them.
  EXPECT_GE(compared, 5);
}

// --- where the entry is looked for ------------------------------------------------

// Compiles a terminfo source with tic into `directory`; false without tic.
bool compile_entry(const std::string& tic, const std::string& source, const std::string& directory) {
  TempDir scratch;
  scratch.write("entry.src", source);
  // Parents are created too, which home/.terminfo needs.
  std::filesystem::create_directories(directory);
  ProcessCall call;
  call.argv = {tic, "-o", directory, scratch.file("entry.src")};
  const ProcessResult result = run_process(call);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.status == 0;
}

// Apart from the name, bce is the only thing that varies, so back_colour_erase alone identifies
// the directory an entry came from. The doubled backslashes leave \E in the text for tic to
// translate.
std::string source_with(const char* name, bool bce) {
  return std::string(name) + "|a terminal of the tests,\n\t" + (bce ? "bce, " : "") +
         "cols#80, lines#25,\n\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%d;%p2%dr,\n"
         "\til=\\E[%p1%dL, dl=\\E[%p1%dM,\n";
}

TEST(TerminalCaps, LooksWhereNcursesLooksInItsOrder) {
  const std::string tic = find_on_path("tic");
  if (tic.empty()) SKIP_FOR_MISSING_TOOL("ncurses-bin", "tic compiles the entries this test looks up");
  TempDir dir;
  const std::string own = dir.file("own");
  const std::string home = dir.file("home");
  const std::string first = dir.file("first");
  const std::string second = dir.file("second");
  // The same name with and without bce in each place: the answer tells
  // which place was read.
  ASSERT_TRUE(compile_entry(tic, source_with("ledgrix-test", true), own));
  ASSERT_TRUE(compile_entry(tic, source_with("ledgrix-test", false), home + "/.terminfo"));
  ASSERT_TRUE(compile_entry(tic, source_with("ledgrix-test", true), first));
  ASSERT_TRUE(compile_entry(tic, source_with("ledgrix-test", false), second));
  // The steps below rely on tic filing by first letter; another layout stops the test here instead
  // of confusing the lookups.
  ASSERT_TRUE(std::filesystem::exists(own + "/l/ledgrix-test"));

  ScopedVariable term("TERM", "ledgrix-test");
  {
    ScopedVariable terminfo("TERMINFO", own.c_str());
    ScopedVariable home_dir("HOME", home.c_str());
    EXPECT_TRUE(terminal_read_caps().back_colour_erase) << "$TERMINFO first";
  }
  {
    ScopedVariable terminfo("TERMINFO", nullptr);
    ScopedVariable home_dir("HOME", home.c_str());
    ScopedVariable dirs("TERMINFO_DIRS", first.c_str());
    EXPECT_FALSE(terminal_read_caps().back_colour_erase) << "~/.terminfo before $TERMINFO_DIRS";
  }
  {
    ScopedVariable terminfo("TERMINFO", nullptr);
    // A home that was never created keeps ~/.terminfo from answering before the list does.
    ScopedVariable home_dir("HOME", dir.file("nowhere").c_str());
    const std::string list = first + ":" + second;
    ScopedVariable dirs("TERMINFO_DIRS", list.c_str());
    EXPECT_TRUE(terminal_read_caps().back_colour_erase) << "$TERMINFO_DIRS in its order";
    // The leading colon makes an empty first element. The system has no ledgrix-test, so the
    // search must go on to second, whose entry lacks bce; reading first would give true.
    const std::string reversed = ":" + second + ":" + first;
    ScopedVariable dirs_reversed("TERMINFO_DIRS", reversed.c_str());
    const TerminalCaps caps = terminal_read_caps();
    EXPECT_TRUE(caps.entry_found) << "an empty directory in the list is the system's";
    EXPECT_FALSE(caps.back_colour_erase);
  }
  {
    // A file that is no entry is passed over; the next place has one.
    TempDir broken;
    broken.make_directory("l");
    broken.write("l/ledgrix-test", "not an entry at all");
    const std::string list = broken.file("") + ":" + first;
    ScopedVariable terminfo("TERMINFO", nullptr);
    ScopedVariable home_dir("HOME", dir.file("nowhere").c_str());
    ScopedVariable dirs("TERMINFO_DIRS", list.c_str());
    EXPECT_TRUE(terminal_read_caps().back_colour_erase);
  }
  {
    // Systems whose file names ignore case file entries under the first
    // letter in hexadecimal ("6c" for "l").
    TempDir hashed;
    hashed.make_directory("6c");
    // Only 6c exists under this directory, so a true bce shows the hexadecimal name was tried.
    std::filesystem::copy_file(own + "/l/ledgrix-test", hashed.file("6c/ledgrix-test"));
    ScopedVariable terminfo("TERMINFO", hashed.file("").c_str());
    const TerminalCaps caps = terminal_read_caps();
    EXPECT_TRUE(caps.entry_found);
    EXPECT_TRUE(caps.back_colour_erase);
  }
  {
    // A name that would walk out of the directories names no entry.
    ScopedVariable terminfo("TERMINFO", own.c_str());
    // Joined after a first-letter directory, the first name gives own/./../own/l/ledgrix-test,
    // which is a real entry. It must be refused for its form, not because the file is absent.
    for (const char* name : {"../own/l/ledgrix-test", "l/ledgrix-test", ".", "..", ""}) {
      ScopedVariable bad("TERM", name);
      EXPECT_FALSE(terminal_read_caps().entry_found) << name;
    }
    ScopedVariable unset("TERM", nullptr);
    const TerminalCaps caps = terminal_read_caps();
    EXPECT_FALSE(caps.entry_found);
    EXPECT_TRUE(caps.cursor_addressing);
    EXPECT_EQ(caps.term_name, "");
  }
}

TEST(TerminalCaps, AFifoInAnEntrysPlaceNeverHoldsTheStart) {
  TempDir dir;
  dir.make_directory("l");
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // plain open would hang the test rather than fail it. Mode 0600 lets the owner open it, so
  // permissions do not end the attempt early.
  ASSERT_EQ(mkfifo(dir.file("l/ledgrix-test").c_str(), 0600), 0);
  ScopedVariable terminfo("TERMINFO", dir.file("").c_str());
  ScopedVariable home("HOME", dir.file("nowhere").c_str());
  // The same directory is listed again, so a search that passes over the FIFO under TERMINFO meets
  // it a second time and must still return.
  ScopedVariable dirs("TERMINFO_DIRS", dir.file("").c_str());
  ScopedVariable term("TERM", "ledgrix-test");
  EXPECT_FALSE(terminal_read_caps().entry_found);
}

}  // namespace
