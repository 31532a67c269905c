// The lines the viewer prints while it reads ("10/12 Read <file>" for a
// year, " Read <file> " for the savings scan) end by column 79 whatever the
// length of the data directory: a longer name loses its beginning to "...",
// never half of a double-byte character, and the screen never scrolls. The
// data directory is a DOS path ("C:\...") mapped by LEDGRIX_DRIVE_C, so that
// its length is the test's choice on every machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"

namespace {

// "家計簿 テスト\" in Shift-JIS: 14 bytes, a space and double-byte
// characters at every offset that matters below.
const std::string COMPONENT = sjis("家計簿 テスト") + "\\";

// A DataDir of exactly `bytes` bytes: "C:\", components, "x"s and "\".
std::string data_dir_of(std::size_t bytes) {
  std::string dir = "C:\\";
  while (dir.size() + COMPONENT.size() + 1 <= bytes) dir += COMPONENT;
  dir += std::string(bytes - dir.size() - 1, 'x');
  dir += "\\";
  return dir;
}

// A screen as Shift-JIS rows (one byte a cell, as every text here is) and
// their attributes.
struct Screen {
  std::vector<std::string> rows;
  std::vector<std::string> attrs;
};

Screen current_screen() {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    std::string cp932;
    EXPECT_TRUE(utf8_to_cp932(test_screen_row(row), cp932));
    screen.rows.push_back(cp932);
    screen.attrs.push_back(test_screen_attrs(row));
  }
  return screen;
}

// The progress line at the start of `row` that names a file of
// `data_dir`: its head ("10/12 Read " or " Read "), the name as shown and
// the bytes after it that belong to the line (the savings scan's space).
struct ProgressText {
  std::size_t cells = 0;  // 0: no progress line here
  std::string shown_name;
};

ProgressText progress_text(const std::string& row, const std::string& data_dir_start) {
  for (const std::string& head : {std::string(" Read "), std::string("12/12 Read ")}) {
    if (row.compare(0, head.size(), head) != 0) continue;
    const std::size_t name_at = head.size();
    if (row.compare(name_at, data_dir_start.size(), data_dir_start) != 0 && row.compare(name_at, 3, "...") != 0)
      continue;
    const std::size_t end = row.find("LEDGRIX.", name_at);
    if (end == std::string::npos) continue;
    const std::size_t name_end = end + 11;
    return ProgressText{name_end + (head[0] == ' ' ? 1 : 0), row.substr(name_at, name_end - name_at)};
  }
  return ProgressText{};
}

// True when byte `at` of `text` begins a character, as the console splits
// Shift-JIS text (every lead byte here has its trail byte).
bool starts_a_character(const std::string& text, std::size_t at) {
  std::size_t i = 0;
  while (i < at) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool pair = i + 1 < text.size() && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC));
    i += pair ? 2 : 1;
  }
  return i == at;
}

class ProgressLines : public ::testing::Test {
 public:
  // Categories income, food and deposits; April and May 1998 with food,
  // and with `deposits` a salary in April and a deposit in May, for a
  // fruitful savings scan.
  void write_ledger(const std::string& cp932_data_dir, bool deposits) {
    std::string rest = cp932_data_dir.substr(3);
    for (char& c : rest) {
      if (c == '\\') c = '/';
    }
    std::string local;
    if (!cp932_to_locale(rest, local)) local = rest;
    const std::filesystem::path directory = std::filesystem::path(drive_.path()) / local;
    std::filesystem::create_directories(directory);
    const auto write = [&](const std::string& name, const std::string& bytes) {
      drive_.write(std::filesystem::relative(directory / name, drive_.path()).string(), bytes);
    };
    write("LEDGRIX.DAT", category_file({{"+収入", "給与"}, {"-食費", "主食"}, {"-住居費", "家賃"}, {"-預金", "普通"}}));
    write("HIMOKSUM.PRF", "0,0,0,1,");
    write("LEDGRIX.048", ledger_record(4, 3, 2, 1, -4500) + (deposits ? ledger_record(4, 25, 1, 1, 300000) : ""));
    write("LEDGRIX.037", ledger_record(3, 9, 2, 1, -1000));  // the year before
    write("LEDGRIX.058", ledger_record(5, 2, 2, 1, -2000) + (deposits ? ledger_record(5, 25, 4, 1, -50000) : ""));
    settings_.write("LEDGRIX.ENV", cp932_data_dir + "\r\n");
  }

  // Every screen the viewer shows while it waits for a key.
  std::vector<Screen> session(const char* keys) {
    test_host_reset();
    test_set_today(98, 6);
    const ScopedVariable ledgrix{"LEDGRIX", settings_.path().c_str()};
    const ScopedVariable drive{"LEDGRIX_DRIVE_C", drive_.path().c_str()};
    std::vector<Screen> screens;
    test_on_key_wait([&] { screens.push_back(current_screen()); });
    test_push_keys(keys);
    EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
    test_on_key_wait({});
    EXPECT_EQ(test_pending_keys(), 0u);
    return screens;
  }

  TempDir drive_;
  TempDir settings_;
};

// Checks the progress line at the start of `row` for the file names of
// `data_dir`: it ends by column 79, shows the name whole or its end after
// "..." from a character's first byte, with no more of it than fits. The
// cells after the line are those of `under`, the row it was written over.
void expect_progress_line(const std::string& row, const std::string& row_attrs, const std::string& under,
                          const std::string& under_attrs, const std::string& data_dir, const std::string& where) {
  const ProgressText text = progress_text(row, data_dir.substr(0, 3));
  ASSERT_NE(text.cells, 0u) << where << ": " << row;
  EXPECT_LE(text.cells, 79u) << where;
  EXPECT_EQ(row.substr(text.cells), under.substr(text.cells)) << where;
  EXPECT_EQ(row_attrs.substr(text.cells), under_attrs.substr(text.cells)) << where;
  const std::string extension = text.shown_name.substr(text.shown_name.size() - 11);
  const std::string full_name = data_dir + extension;
  if (text.shown_name == full_name) return;
  ASSERT_EQ(text.shown_name.compare(0, 3, "..."), 0) << where;
  const std::string kept = text.shown_name.substr(3);
  ASSERT_LT(kept.size(), full_name.size()) << where;
  const std::size_t kept_from = full_name.size() - kept.size();
  EXPECT_EQ(full_name.substr(kept_from), kept) << where;
  EXPECT_TRUE(starts_a_character(full_name, kept_from)) << where;
  std::size_t longer_from = kept_from - 1;
  while (!starts_a_character(full_name, longer_from)) --longer_from;
  EXPECT_GT(text.cells + (kept_from - longer_from), 79u) << where;
}

// Every screen of a session with a data directory of `bytes` bytes is the
// screen of the same session with the shortest one ("C:\x\"), but where a
// progress line shows: that screen is the one before it with one row
// written over by a progress line (the row where the console's cursor
// stood, which the start-up messages' length decides).
void expect_same_screens(ProgressLines& test, std::size_t bytes, bool fruitful, const char* keys) {
  const std::string short_dir = data_dir_of(5);
  test.write_ledger(short_dir, fruitful);
  const std::vector<Screen> expected = test.session(keys);
  const std::string long_dir = data_dir_of(bytes);
  test.write_ledger(long_dir, fruitful);
  const std::vector<Screen> seen = test.session(keys);
  ASSERT_EQ(seen.size(), expected.size()) << bytes;
  int progress_lines = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    bool shows_progress = false;
    for (const std::string& row : expected[i].rows)
      shows_progress = shows_progress || progress_text(row, short_dir).cells != 0;
    const std::string where = std::to_string(bytes) + " bytes, screen " + std::to_string(i);
    if (!shows_progress) {
      for (std::size_t r = 0; r < 25; ++r) {
        EXPECT_EQ(seen[i].rows[r], expected[i].rows[r]) << where << ", row " << r + 1;
        EXPECT_EQ(seen[i].attrs[r], expected[i].attrs[r]) << where << ", row " << r + 1;
      }
      continue;
    }
    ASSERT_GT(i, 0u);
    ++progress_lines;
    int written_over = 0;
    for (std::size_t r = 0; r < 25; ++r) {
      const Screen& before = seen[i - 1];
      if (seen[i].rows[r] == before.rows[r] && seen[i].attrs[r] == before.attrs[r]) continue;
      ++written_over;
      expect_progress_line(seen[i].rows[r], seen[i].attrs[r], before.rows[r], before.attrs[r], long_dir,
                           where + ", row " + std::to_string(r + 1));
    }
    EXPECT_EQ(written_over, 1) << where;
  }
  EXPECT_EQ(progress_lines > 0, !fruitful) << bytes;
}

// A year step reads the year before and the year shown again (their lines
// are then covered by the summary, so only a scroll would show); the
// savings scan that finds nothing leaves its last line over the summary.
TEST_F(ProgressLines, AFruitlessSavingsScanAndTheYearReads) {
  for (std::size_t bytes : {40, 66, 100, 300}) expect_same_screens(*this, bytes, false, "ROLLDOWN ROLLUP TAB ESC");
}

// The savings list found entries: it clears the screen before it shows
// them, and the summary comes back whole.
TEST_F(ProgressLines, AFruitfulSavingsScan) {
  for (std::size_t bytes : {40, 66, 100, 300}) expect_same_screens(*this, bytes, true, "TAB TAB ROLLDOWN TAB TAB ESC");
}

// Two lines written out, a space and double-byte characters where the name
// is cut.
TEST_F(ProgressLines, TheNameLosesItsBeginningToThreeDots) {
  write_ledger(data_dir_of(66), false);
  const std::vector<Screen> screens = session("TAB ESC");
  ASSERT_GE(screens.size(), 2u);
  std::string line;
  EXPECT_TRUE(cp932_to_utf8(screens[1].rows[1].substr(0, 79), line));
  // 77 bytes of name, cut before the space after "簿" (its second byte is
  // where 69 bytes from the end begin): 78 columns.
  EXPECT_EQ(line, " Read ... テスト\\家計簿 テスト\\家計簿 テスト\\家計簿 テスト\\xxxxxx\\LEDGRIX.016  ");
}

}  // namespace
