// The emulated console: text at the cursor, wrapping and scrolling, every
// escape sequence the program prints, the parser across writes, what is
// dropped, and the plain text passed to the real standard output.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "screen/text_screen.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/test_screen.h"

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override { test_host_reset(); }
};

void write(const std::string& bytes) { console_write(bytes.data(), bytes.size()); }

std::string label(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "row%02d", n);
  return text;
}

// Each row r holds "rowNN" (NN = r) at column 1; odd rows white, even rows
// yellow, so that line moves show in characters and attributes alike.
void label_rows() {
  for (int r = 1; r <= SCREEN_ROWS; ++r) put_text(r, 1, label(r).c_str(), r % 2 ? ATTR_WHITE : ATTR_YELLOW);
}

// The whole screen when row r shows the label of rows[r - 1] (0: blank).
std::string labelled_screen(const std::vector<int>& rows) {
  std::string all;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    if (rows[r - 1] != 0) all += label(rows[r - 1]);
    if (r < SCREEN_ROWS) all += '\n';
  }
  return all;
}

std::string label_attrs(int n) {
  if (n == 0) return std::string(80, ' ');
  return std::string(5, n % 2 ? 'W' : 'Y') + std::string(75, ' ');
}

void expect_labelled(const std::vector<int>& rows) {
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(test_screen_text(), labelled_screen(rows));
  for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(test_screen_attrs(r), label_attrs(rows[r - 1])) << "row " << r;
}

std::vector<int> identity_rows() {
  std::vector<int> rows;
  for (int r = 1; r <= SCREEN_ROWS; ++r) rows.push_back(r);
  return rows;
}

std::string padded(const std::string& text, int cells) { return text + std::string(80 - cells, ' '); }

void expect_cursor(int row, int column) {
  EXPECT_EQ(console_state().row, row);
  EXPECT_EQ(console_state().column, column);
}

TEST_F(Console, TextLandsAtTheCursorInTheConsoleColour) {
  write("ab" + sjis("項目") + "c");
  EXPECT_EQ(test_screen_row(1), padded("ab項目c", 7));
  EXPECT_EQ(test_screen_attrs(1), padded("WWWWWWW", 7));
  expect_cursor(1, 8);
  // The console's cells are the same codes a direct write makes.
  const TextScreen& screen = text_screen();
  EXPECT_EQ(screen.code[0][2], 0x6019);
  EXPECT_EQ(screen.code[0][3], 0xE019);
  EXPECT_EQ(screen.attr[0][0], 0xE1);
  // Overwriting keeps the rest of the row and does not touch other rows.
  write("\rX");
  EXPECT_EQ(test_screen_row(1), padded("Xb項目c", 7));
  EXPECT_EQ(test_screen_text(), "Xb項目c" + std::string(24, '\n'));
}

TEST_F(Console, CursorPositionsAreHeldToTheScreen) {
  struct Case {
    const char* sequence;
    int row;
    int column;
  } cases[] = {
      {"\x1b[5;17H", 5, 17}, {"\x1b[25;1H", 25, 1}, {"\x1b[1;1H", 1, 1},     {"\x1b[H", 1, 1},        {"\x1b[7H", 7, 1},
      {"\x1b[;9H", 1, 9},    {"\x1b[0;0H", 1, 1},   {"\x1b[99;99H", 25, 80}, {"\x1b[24;80H", 24, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    write("\x1b[12;40H");
    write(c.sequence);
    expect_cursor(c.row, c.column);
  }
  write("\x1b[3;17Hx");
  EXPECT_EQ(test_screen_row(3), std::string(16, ' ') + "x" + std::string(63, ' '));
}

TEST_F(Console, CarriageReturnAndLineFeed) {
  write("abc\rX\nline two\r\n\nfour");
  EXPECT_EQ(test_screen_text(), "Xbc\nline two\n\nfour" + std::string(21, '\n'));
  expect_cursor(4, 5);
}

TEST_F(Console, TabMovesToTheNextStopAndWritesNothing) {
  struct Case {
    int from;
    int to;
  } cases[] = {{1, 9}, {2, 9}, {8, 9}, {9, 17}, {16, 17}, {65, 73}, {72, 73}, {73, 80}, {79, 80}, {80, 80}};
  put_text(6, 1, std::string(80, '.').c_str(), ATTR_YELLOW);
  TextScreen before = text_screen();
  for (const Case& c : cases) {
    write("\x1b[6;" + std::to_string(c.from) + "H\t");
    EXPECT_EQ(console_state().column, c.to) << "from " << c.from;
    EXPECT_EQ(console_state().row, 6);
  }
  EXPECT_EQ(std::memcmp(&before, &text_screen(), sizeof before), 0);
  write("\x1b[7;1Ha\tb\t\tc");
  EXPECT_EQ(test_screen_row(7), padded("a       b               c", 25));
}

TEST_F(Console, WritingColumn80WrapsAtOnce) {
  write("\x1b[1;78Habc");
  expect_cursor(2, 1);  // not deferred until the next character
  write("de");
  EXPECT_EQ(test_screen_row(1), std::string(77, ' ') + "abc");
  EXPECT_EQ(test_screen_row(2), padded("de", 2));
  expect_cursor(2, 3);

  // A double-byte character ending in column 80 wraps the cursor too.
  write("\x1b[4;79H" + sjis("あ"));
  EXPECT_EQ(test_screen_row(4), std::string(78, ' ') + "あ");
  expect_cursor(5, 1);
}

TEST_F(Console, DoubleByteCharacterNeverStartsInColumn80) {
  put_text(3, 1, std::string(80, '.').c_str(), ATTR_YELLOW);
  write("\x1b[3;80H" + sjis("あい"));
  EXPECT_EQ(test_screen_row(3), std::string(80, '.'));
  EXPECT_EQ(test_screen_attrs(3), std::string(80, 'Y'));  // column 80 is left as it was
  EXPECT_EQ(test_screen_row(4), padded("あい", 4));
  EXPECT_EQ(test_screen_attrs(4), padded("WWWW", 4));
  expect_cursor(4, 5);
}

TEST_F(Console, LineFeedOnTheLastRowScrolls) {
  label_rows();
  write("\x1b[25;1H\n");
  std::vector<int> rows;
  for (int r = 2; r <= 25; ++r) rows.push_back(r);
  rows.push_back(0);
  expect_labelled(rows);
  expect_cursor(25, 1);
  // The new bottom row is spaces in the blank attribute.
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    ASSERT_EQ(text_screen().code[24][c], 0x0020);
    ASSERT_EQ(text_screen().attr[24][c], 0x01);
  }
}

TEST_F(Console, ThousandsOfLinesOnTheLastRowAmongOtherWrites) {
  // The console holds lines printed on the bottom row back for a while;
  // whatever is done in between (direct writes, reads of the grid, text on
  // other rows, line deletion, a cleared screen) the grid must always be what
  // scrolling line by line gives. The model: the label each row shows.
  std::vector<std::string> model(SCREEN_ROWS);
  std::vector<std::string> model_attrs(SCREEN_ROWS, std::string(80, ' '));
  auto set_row = [&](int row, const std::string& text, char look) {
    model[static_cast<std::size_t>(row - 1)] = text;
    model_attrs[static_cast<std::size_t>(row - 1)] =
        std::string(text.size(), look) + std::string(80 - text.size(), ' ');
  };
  // White text over the start of a row; the rest of the row stays.
  auto overwrite = [&](int row, const std::string& text) {
    std::string& line = model[static_cast<std::size_t>(row - 1)];
    std::string& look = model_attrs[static_cast<std::size_t>(row - 1)];
    if (line.size() < text.size()) line.resize(text.size(), ' ');
    line.replace(0, text.size(), text);
    look.replace(0, text.size(), std::string(text.size(), 'W'));
  };
  auto scroll_model = [&] {
    model.erase(model.begin());
    model.push_back("");
    model_attrs.erase(model_attrs.begin());
    model_attrs.push_back(std::string(80, ' '));
  };
  auto expect_model = [&](int step) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
      const std::string& line = model[static_cast<std::size_t>(r - 1)];
      ASSERT_EQ(test_screen_row(r), padded(line, static_cast<int>(line.size())))
          << "row " << r << " after step " << step;
      ASSERT_EQ(test_screen_attrs(r), model_attrs[static_cast<std::size_t>(r - 1)])
          << "row " << r << " after step " << step;
    }
  };

  write("\x1b[25;1H");
  uint32_t seed = 99;
  auto below = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int step = 0; step < 6000; ++step) {
    const int what = below(100);
    if (what < 85) {
      // A run of lines on the bottom row: the hot path.
      for (int n = below(60); n >= 0; --n) {
        const bool yellow = below(2) == 0;
        const char look = yellow ? 'Y' : 'W';
        const std::string text = "line" + std::to_string(step) + "." + std::to_string(n);
        const int form = below(8);
        write(std::string(yellow ? "\x1b[21m" : "\x1b[0m") + text);
        set_row(SCREEN_ROWS, text, look);
        if (form == 0) {
          // A tab: the cells it passes stay blank.
          write("\tx");
          std::string& line = model[SCREEN_ROWS - 1];
          const std::size_t stop = (line.size() / 8 + 1) * 8;
          line.resize(stop, ' ');
          line += 'x';
          model_attrs[SCREEN_ROWS - 1][stop] = look;
        } else if (form == 1) {
          // A carriage return and a shorter text over the line.
          write("\rab");
          overwrite(SCREEN_ROWS, "ab");
          model_attrs[SCREEN_ROWS - 1].replace(0, 2, std::string(2, look));
        }
        write("\n");
        scroll_model();
      }
    } else if (what < 89) {
      const int row = 1 + below(SCREEN_ROWS);
      put_text(row, 1, "direct", ATTR_WHITE);
      overwrite(row, "direct");
    } else if (what < 93) {
      expect_model(step);
      if (::testing::Test::HasFatalFailure()) return;
    } else if (what < 96) {
      // Text on another row, then back to the bottom.
      const int row = 1 + below(SCREEN_ROWS - 1);
      write("\x1b[0m\x1b[" + std::to_string(row) + ";1Hother\x1b[25;1H");
      overwrite(row, "other");
    } else if (what < 99) {
      // The top line deleted: the rows below move up.
      write("\x1b[1;1H\x1b[M\x1b[25;1H");
      scroll_model();
    } else {
      write("\x1b[2J\x1b[25;1H");
      for (int r = 1; r <= SCREEN_ROWS; ++r) set_row(r, "", ' ');
    }
  }
  expect_model(6000);
}

// A text written many times in one call must leave the console exactly as
// that many writes do: every cell, the cursor, the colour and standard
// output, and the lines it holds back on the bottom row, which the text
// written afterwards, before the grid is read, shows.
TEST_F(Console, RepeatedWritesLeaveWhatSeparateWritesLeave) {
  const struct {
    const char* name;
    std::function<void()> start;
  } starts[] = {
      {"empty screen", [] { write("\x1b[>5h"); }},
      {"text on the screen",
       [] {
         label_rows();
         write("\x1b[>5h");
       }},
      {"cursor mid-row",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[12;37H");
       }},
      {"blank below the cursor",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[9;1H\x1b[J\x1b[7;5H");
       }},
      {"blank below the cursor, but for a space's colour",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[9;1H\x1b[J\x1b[21m\x1b[20;30H \x1b[0m\x1b[7;5H");
       }},
      {"lines held on the bottom row",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[25;1Hheld1\nheld2\nhe");
       }},
      {"yellow at column 80 of the bottom row",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[21m\x1b[25;80H");
       }},
      {"an unfinished sequence",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[25;1H\x1b[3");
       }},
      {"a lead byte waiting",
       [] {
         label_rows();
         write("\x1b[>5h\x1b[25;1H\x88");
       }},
      {"before full-screen mode",
       [] {
         label_rows();
         write("\x1b[20;1H");
       }},
  };
  const std::string texts[] = {
      "over the max.\n",
      "\n",
      "a\nbb\nccc\n",
      std::string(80, 'x') + "\n",  // two line feeds a copy: the wrap and its own
      std::string(130, 'y') + "\n",
      "tab\there\n",  // not plain text: copy by copy
      "\x1b[22mcyan\n",
      "no line feed",
  };
  const std::size_t counts[] = {0, 1, 2, 24, 25, 26, 27, 49, 50, 51, 52, 75, 76, 1000, 10007};
  const std::string thens[] = {"", "tail1\ntail2\nta"};

  struct Outcome {
    TextScreen grid;
    ConsoleState state;
    std::string out;
  };
  auto outcome = [](const std::function<void()>& start, const std::string& text, std::size_t times, bool one_call,
                    const std::string& then) {
    test_host_reset();
    start();
    test_clear_output();
    if (one_call) {
      console_write_repeated(text.data(), text.size(), times);
    } else {
      for (std::size_t i = 0; i < times; ++i) write(text);
    }
    write(then);
    return Outcome{text_screen(), console_state(), test_stdout()};
  };
  for (const auto& start : starts) {
    for (const std::string& text : texts) {
      for (std::size_t times : counts) {
        for (const std::string& then : thens) {
          const Outcome repeated = outcome(start.start, text, times, true, then);
          const Outcome separate = outcome(start.start, text, times, false, then);
          const std::string where =
              std::string(start.name) + ", " + std::to_string(times) + " x \"" + text + "\", then \"" + then + "\"";
          for (int r = 1; r <= SCREEN_ROWS; ++r) {
            ASSERT_TRUE(grid_same_row(repeated.grid, separate.grid, r)) << where << ": row " << r;
          }
          ASSERT_EQ(repeated.state.row, separate.state.row) << where;
          ASSERT_EQ(repeated.state.column, separate.state.column) << where;
          ASSERT_EQ(repeated.state.attr, separate.state.attr) << where;
          ASSERT_EQ(repeated.out, separate.out) << where;
        }
      }
    }
  }
}

TEST_F(Console, WrapFromTheLastRowScrolls) {
  label_rows();
  write("\x1b[25;80Hz");
  std::vector<int> rows;
  for (int r = 2; r <= 25; ++r) rows.push_back(r);
  rows.push_back(0);
  std::string expected = labelled_screen(rows);
  expected.replace(expected.rfind('\n'), 1, std::string(74, ' ') + "z\n");  // z ended row 25, now 24
  EXPECT_EQ(test_screen_text(), expected);
  expect_cursor(25, 1);

  // A double-byte character that cannot start in column 80 of row 25.
  write("\x1b[25;80H" + sjis("目"));
  EXPECT_EQ(test_screen_row(25), padded("目", 2));
  EXPECT_EQ(test_screen_row(23), "row25" + std::string(74, ' ') + "z");
  expect_cursor(25, 3);
}

TEST_F(Console, EraseFromCursorToEndOfScreen) {
  label_rows();
  write("\x1b[24;1H\x1b[0J\x1b[23;1H");  // the sequence printed on leaving full screen
  std::vector<int> rows = identity_rows();
  rows[23] = rows[24] = 0;
  expect_labelled(rows);
  expect_cursor(23, 1);

  // From the middle of a row: the cells before the cursor stay. ESC[J is ESC[0J.
  write("\x1b[10;3H\x1b[J");
  EXPECT_EQ(test_screen_row(10), padded("ro", 2));
  EXPECT_EQ(test_screen_attrs(10), padded("YY", 2));
  for (int r = 11; r <= 25; ++r) EXPECT_EQ(test_screen_row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(test_screen_row(9), padded("row09", 5));
  expect_cursor(10, 3);
}

TEST_F(Console, EraseWholeScreenHomesTheCursor) {
  label_rows();
  write("\x1b[12;30H\x1b[22m\x1b[2J");
  expect_labelled(std::vector<int>(25, 0));
  expect_cursor(1, 1);
  write("title");
  EXPECT_EQ(test_screen_row(1), padded("title", 5));
  EXPECT_EQ(test_screen_attrs(1), padded("ccccc", 5));
}

TEST_F(Console, DeleteLinesMovesRowsUp) {
  struct Case {
    const char* sequence;
    std::vector<int> rows;
  };
  std::vector<int> after_top;  // ESC[1M on row 1, as the pop-up opens
  for (int r = 2; r <= 25; ++r) after_top.push_back(r);
  after_top.push_back(0);
  std::vector<int> three_at_20 = identity_rows();  // ESC[3M on row 20
  for (int r = 20; r <= 22; ++r) three_at_20[r - 1] = r + 3;
  three_at_20[22] = three_at_20[23] = three_at_20[24] = 0;
  std::vector<int> past_bottom = identity_rows();  // more lines than are left
  for (int r = 22; r <= 25; ++r) past_bottom[r - 1] = 0;
  std::vector<int> default_one = identity_rows();  // ESC[M deletes one
  for (int r = 24; r <= 24; ++r) default_one[r - 1] = r + 1;
  default_one[24] = 0;
  const Case cases[] = {
      {"\x1b[1;1H\x1b[1M", after_top},
      {"\x1b[20;9H\x1b[3M", three_at_20},
      {"\x1b[22;1H\x1b[30M", past_bottom},
      {"\x1b[24;1H\x1b[M", default_one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    test_host_reset();
    label_rows();
    write(c.sequence);
    expect_labelled(c.rows);
  }
}

TEST_F(Console, InsertLinesMovesRowsDown) {
  struct Case {
    const char* sequence;
    std::vector<int> rows;
  };
  std::vector<int> two_at_5;  // ESC[2L on row 5
  for (int r = 1; r <= 4; ++r) two_at_5.push_back(r);
  two_at_5.push_back(0);
  two_at_5.push_back(0);
  for (int r = 5; r <= 23; ++r) two_at_5.push_back(r);
  std::vector<int> two_at_25 = identity_rows();  // only row 25 is left to blank
  two_at_25[24] = 0;
  std::vector<int> two_at_24 = identity_rows();
  two_at_24[23] = two_at_24[24] = 0;
  std::vector<int> default_one = identity_rows();  // ESC[L inserts one
  default_one[0] = 0;
  for (int r = 2; r <= 25; ++r) default_one[r - 1] = r - 1;
  const Case cases[] = {
      {"\x1b[5;1H\x1b[2L", two_at_5},
      {"\x1b[25;1H\x1b[2L", two_at_25},
      {"\x1b[24;1H\x1b[2L", two_at_24},
      {"\x1b[1;1H\x1b[L", default_one},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    test_host_reset();
    label_rows();
    write(c.sequence);
    expect_labelled(c.rows);
  }
}

TEST_F(Console, LineMovesCarryDoubleByteCharactersAndReverseCells) {
  put_text(3, 1, sjis("項目").c_str(), ATTR_CYAN_REVERSE);
  put_text(3, 5, " 12 ", ATTR_WHITE_REVERSE);
  write("\x1b[1;1H\x1b[1M");
  EXPECT_EQ(test_screen_row(2), padded("項目 12 ", 8));
  EXPECT_EQ(test_screen_attrs(2), padded("CCCCRRRR", 8));
  write("\x1b[1;1H\x1b[2L");
  EXPECT_EQ(test_screen_row(4), padded("項目 12 ", 8));
  EXPECT_EQ(test_screen_attrs(4), padded("CCCCRRRR", 8));
  EXPECT_EQ(test_screen_text(), "\n\n\n項目 12" + std::string(21, '\n'));
}

TEST_F(Console, ColourEscapesChangeTheColourAndWriteNothing) {
  write("\x1b[20mg\x1b[21my\x1b[22mc\x1b[0mw\x1b[21my\x1b[mw\x1b[20;0mw\x1b[0;22mc");
  EXPECT_EQ(test_screen_row(1), padded("gycwywwc", 8));
  EXPECT_EQ(test_screen_attrs(1), padded("gYcWYWWc", 8));
  EXPECT_EQ(console_state().attr, ATTR_CYAN);
  // Colour sequences move nothing and write nothing.
  expect_cursor(1, 9);
}

TEST_F(Console, SequencesAndCharactersSplitAcrossWrites) {
  write("\x1b");
  write("[1");
  write("0;");
  write("5H");
  expect_cursor(10, 5);
  write("\x1b[2");
  write("1m");
  EXPECT_EQ(console_state().attr, ATTR_YELLOW);
  const std::string a = sjis("あ");
  write(a.substr(0, 1));
  EXPECT_EQ(test_screen_row(10), std::string(80, ' '));  // nothing yet: the trail byte may follow
  write(a.substr(1) + "x");
  EXPECT_EQ(test_screen_row(10), std::string(4, ' ') + "あx" + std::string(73, ' '));
  EXPECT_EQ(test_screen_attrs(10), std::string(4, ' ') + "YYY" + std::string(73, ' '));
  write("\x1b[>");
  write("5h");
  EXPECT_TRUE(test_in_fullscreen());
}

TEST_F(Console, UnknownSequencesAreDroppedWhole) {
  struct Case {
    std::string bytes;
    std::string row;  // row 1 afterwards, trailing spaces removed
  } cases[] = {
      {"a\x1b[5nb", "ab"},      // a final the program never prints
      {"a\x1b[?25lb", "ab"},    // a private sequence of other terminals
      {"a\x1b[31mb", "ab"},     // a colour that is not in the table
      {"a\x1b[20;31mb", "ab"},  // one unknown colour spoils the sequence
      {"a\x1b[>3hb", "ab"},     // an unknown mode
      {"a\x1b[1>hb", "ab"},     // '>' only counts right after '['
      {"a\x1b[1 qb", "ab"},     // intermediate byte
      {"a\x1b[2 Jb", "ab"},     // an intermediate spoils a known final
      {"a\x1b[?2Jb", "ab"},     // so does a marker other than '>'
      {"a\x1b[>2Jb", "ab"},     // '>' goes with h and l only
      {"a\x1b"
       "cb",
       "ab"},                   // two-byte escape
      {"a\x1b(Bb", "ab"},       // character set selection
      {"a\x1b[1;2;3Hb", "ab"},  // three coordinates
      {"a\x1b[2\x01"
       "b",
       "ab"},                            // unfinished, then a control byte
      {"a\x1b[12" + sjis("あ"), "aあ"},  // unfinished, then text
      {"a\x1b\x1b[21mb", "ab"},          // a doubled ESC
      {"a\x1b\x82\xa0", "aあ"},          // ESC before text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    test_host_reset();
    write(c.bytes);
    std::string row = test_screen_row(1);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(test_screen_text().find_first_not_of(" \n", row.size()), std::string::npos);
    EXPECT_EQ(console_state().row, 1);
    EXPECT_FALSE(console_state().cursor_hidden);
    EXPECT_FALSE(test_in_fullscreen());
  }
  // ESC[1J (erase to the cursor) is not one of ours and erases nothing.
  test_host_reset();
  write("abc\x1b[1J");
  EXPECT_EQ(test_screen_row(1), padded("abc", 3));
  // The colour stays what it was when a colour sequence is dropped.
  write("\x1b[22m\x1b[31mx\x1b[20;31mx");
  EXPECT_EQ(test_screen_attrs(1), padded("WWWcc", 5));
}

TEST_F(Console, LeadByteWithoutTrailByteStandsAlone) {
  // As in a direct write: one cell of its own, and the next byte is read as
  // what it is (here a space, a line feed and an escape sequence).
  write("\x82 x\x88\n\x9f\x1b[21my");
  EXPECT_EQ(test_screen_row(1), padded("? x?", 4));
  EXPECT_EQ(test_screen_row(2), padded("?y", 2));
  EXPECT_EQ(test_screen_attrs(2), padded("WY", 2));
  EXPECT_EQ(text_screen().code[0][0], 0x0082);
  expect_cursor(2, 3);
}

TEST_F(Console, ControlBytesAreDropped) {
  write("a");
  std::string controls;
  for (int b = 1; b < 0x20; ++b) {
    if (b != '\r' && b != '\n' && b != '\t' && b != 0x1B) controls.push_back(static_cast<char>(b));
  }
  controls += '\x7f';
  controls += std::string(1, '\0');
  write(controls + "b");
  EXPECT_EQ(test_screen_text(), "ab" + std::string(24, '\n'));
  expect_cursor(1, 3);
  EXPECT_EQ(test_stdout(), "ab");
}

TEST_F(Console, StandardOutputGetsPlainTextBeforeFullScreenOnly) {
  const std::string name = sjis("家計");
  write("\rDATA DIR : /home/" + name + "\x1b[2J\x07/\t\x1b[21mx\n");
  EXPECT_EQ(test_stdout(), "\rDATA DIR : /home/" + name + "/\tx\n");
  // The grid saw the same text and obeyed the sequences.
  EXPECT_EQ(test_screen_text(), "/       x" + std::string(24, '\n'));

  test_clear_output();
  write("before\x1b[>5hafter\x1b[>1h");
  EXPECT_EQ(test_stdout(), "before");
  write("\x1b[2J\x1b[1;1Hinside\n");
  EXPECT_EQ(test_stdout(), "before");
  EXPECT_EQ(test_screen_row(1), padded("inside", 6));

  write("\x1b[24;1H\x1b[0J\x1b[23;1H\x1b[>5l\x1b[>1lbye\n");
  EXPECT_EQ(test_stdout(), "beforebye\n");
}

TEST_F(Console, EnteringAndLeavingFullScreen) {
  EXPECT_FALSE(test_in_fullscreen());
  write("\x1b[>5h");
  EXPECT_TRUE(test_in_fullscreen());
  EXPECT_TRUE(console_state().fullscreen);
  EXPECT_TRUE(console_state().cursor_hidden);
  EXPECT_FALSE(console_state().function_line_hidden);
  write("\x1b[>1h");
  EXPECT_TRUE(console_state().function_line_hidden);
  EXPECT_TRUE(test_in_fullscreen());

  write("\x1b[24;1H\x1b[0J\x1b[23;1H\x1b[>5l");
  EXPECT_FALSE(test_in_fullscreen());
  EXPECT_FALSE(console_state().fullscreen);
  EXPECT_FALSE(console_state().cursor_hidden);
  EXPECT_TRUE(console_state().function_line_hidden);
  expect_cursor(23, 1);
  write("\x1b[>1l");
  EXPECT_FALSE(console_state().function_line_hidden);
  EXPECT_FALSE(test_in_fullscreen());

  // Either sequence alone enters; either alone leaves.
  write("\x1b[>1h");
  EXPECT_TRUE(test_in_fullscreen());
  write("\x1b[>1l");
  EXPECT_FALSE(test_in_fullscreen());
}

TEST_F(Console, PrintfWritesLongResultsWhole) {
  std::string long_text(1500, 'x');
  console_printf("%s|%d", long_text.c_str(), 42);
  EXPECT_EQ(test_stdout(), long_text + "|42");
  // 1503 cells: 18 full rows and 63 cells of row 19.
  EXPECT_EQ(test_screen_row(18), std::string(80, 'x'));
  EXPECT_EQ(test_screen_row(19), std::string(60, 'x') + "|42" + std::string(17, ' '));
  expect_cursor(19, 64);

  test_host_reset();
  console_printf("\r%2d/12 Read %s", 3, "LEDGRIX.048");
  console_printf("\r%2d/12 Read %s", 12, "LEDGRIX.029");
  EXPECT_EQ(test_screen_row(1), padded("12/12 Read LEDGRIX.029", 22));
}

TEST_F(Console, ResetClearsStateAndParser) {
  write("\x1b[>5h\x1b[>1h\x1b[20m\x1b[9;9H\x1b[2");
  console_reset();
  const ConsoleState& s = console_state();
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.column, 1);
  EXPECT_EQ(s.attr, ATTR_WHITE);
  EXPECT_FALSE(s.cursor_hidden);
  EXPECT_FALSE(s.function_line_hidden);
  EXPECT_FALSE(s.fullscreen);
  write("J");  // not the end of the sequence begun before the reset
  EXPECT_EQ(test_screen_row(1), padded("J", 1));
  EXPECT_EQ(test_screen_attrs(1), padded("W", 1));
}

}  // namespace
