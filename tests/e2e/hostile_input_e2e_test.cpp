// Bytes from the terminal that are no key of the program - text, function
// keys, terminal reports, bracketed pastes, endless sequences, mouse reports
// of every form - typed into the real program in a real terminal (tmux):
// each is read whole and dropped, the screen does not change, and the next
// real key acts as it always does (nothing was half read into a key).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/browse_ledger.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_oracle.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

class HostileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
    ledger_ = browse_ledger();
    write_browse_ledger(data_, ledger_);
  }

  // On the summary's category row, each input in turn and then SPACE, which
  // switches the total column: the input must change nothing, and SPACE
  // must act after it.
  void expect_ignored(const std::vector<std::string>& inputs) {
    const OracleRun oracle = run_oracle(data_.path(), {ledger_.start_month}, {"DOWN", "SPACE", "SPACE"});
    ASSERT_EQ(oracle.screens.size(), 4u);
    const Screen modes[2] = {oracle.screens[1], oracle.screens[2]};
    ASSERT_EQ(oracle.screens[3], modes[0]);

    ViewerPaneOptions options;
    options.data_dir = data_.path();
    options.arguments = {ledger_.start_month};
    ViewerPane pane(options);
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.tmux().wait_for_screen(oracle.screens[0])) << describe(pane.tmux().last_screen());
    pane.tmux().send_keys({"Down"});
    ASSERT_TRUE(pane.tmux().wait_for_screen(modes[0])) << describe(pane.tmux().last_screen());
    int mode = 0;
    for (const std::string& input : inputs) {
      SCOPED_TRACE(testing::PrintToString(input));
      const long long read_calls = pane.read_calls();
      ASSERT_TRUE(pane.tmux().send_bytes(input)) << pane.tmux().error();
      ASSERT_TRUE(pane.wait_keys_handled(read_calls));
      EXPECT_EQ(describe(pane.tmux().capture()), describe(modes[mode])) << "the input acted as a key";
      pane.tmux().send_keys({"Space"});
      mode = 1 - mode;
      ASSERT_TRUE(pane.tmux().wait_for_screen(modes[mode])) << "SPACE after the input did not act; the terminal shows\n"
                                                            << describe(pane.tmux().last_screen());
    }
    pane.tmux().send_keys({"Escape"});
    EXPECT_EQ(pane.exit_status(), 0);
    EXPECT_EQ(terminal_given_back(pane), "");
  }

  TempDir data_;
  BrowseLedger ledger_;
};

TEST_F(HostileInput, BytesThatAreNoKeyChangeNothing) {
  expect_ignored({
      "abcXYZ019.,-"s, "日本語のテキスト"s,
      "\x1bOR\x1bOS\x1b[15~\x1b[24;5~\x1b[[C"s,          // function keys (F1 opens the help window, F2 the comparison)
      "\x1b[2~\x1b[2;5~"s,                               // Insert
      "\x1bx\x1b\x01"s,                                  // Alt with a letter, with a control byte
      "\x1b[I\x1b[O"s,                                   // focus reports
      "\x1b[200~pasted-text\x1b[201~"s,                  // a bracketed paste
      "\x1b[" + std::string(1000, '1') + "~",            // a sequence longer than any key
      "\x1b[" + std::string(200, ';') + "A",             // parameters without numbers
      "\x1b[13;1:3u\x1b[32;1:3u"s,                       // key releases (kitty)
      "\x1b[12;40R\x1b[?64;1;2c\x1b[?1u\x1b[>1;10;0c"s,  // answers to terminal queries
      "\x1b]11;rgb:0000/0000/0000\x1b\\"s,               // a colour report
      "\x01\x02\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1c\x1d\x1e\x1f\x7f"s,
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xff\xfe\x80"s,  // text beyond ASCII, and bytes that are none
  });
}

TEST_F(HostileInput, MouseReportsOfEveryFormAreReadWholeAndIgnored) {
  expect_ignored({
      "\x1b[M !!"s, "\x1b[M#!!"s, "\x1b[M`!!"s,     // X10 (mode 1000): press, release, wheel
      "\x1b[M \xc4\x80\xc4\x80"s,                   // its UTF-8 form (mode 1005), beyond column 223
      "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<64;10;5M"s,  // SGR (mode 1006)
      "\x1b[32;10;5M\x1b[35;10;5M"s,                // urxvt (mode 1015)
  });
}

// A slow link splits an arrow key between its Escape and the rest. Once
// the terminal has confirmed the kitty keyboard protocol (its answer is
// typed here as the terminal would send it), a lone Escape byte waits up to
// a second for its rest: the arrow moves the highlight and the viewer keeps
// running; the Escape key of that protocol still ends it.
TEST_F(HostileInput, AnArrowSplitBySlowLinkStaysAnArrowUnderTheKittyProtocol) {
  const OracleRun oracle = run_oracle(data_.path(), {ledger_.start_month}, {"DOWN"});
  ASSERT_EQ(oracle.screens.size(), 2u);
  ViewerPaneOptions options;
  options.data_dir = data_.path();
  options.arguments = {ledger_.start_month};
  ViewerPane pane(options);
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.tmux().wait_for_screen(oracle.screens[0])) << describe(pane.tmux().last_screen());
  ASSERT_TRUE(pane.tmux().send_bytes("\x1b[?1u"));
  ASSERT_TRUE(pane.wait_input_read());
  bool down = false;
  for (const int gap_ms : {1, 20, 60, 200, 500}) {
    SCOPED_TRACE(std::to_string(gap_ms) + " ms between the Escape and the rest");
    ASSERT_TRUE(pane.tmux().send_bytes("\x1b"));
    // The gap is the input itself: the terminal sends the rest this late.
    std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    ASSERT_TRUE(pane.tmux().send_bytes(down ? "[A" : "[B"));
    down = !down;
    ASSERT_TRUE(pane.tmux().wait_for_screen(oracle.screens[down ? 1 : 0]))
        << "the split arrow did not act as one; the terminal shows\n"
        << describe(pane.tmux().last_screen());
  }
  EXPECT_FALSE(pane.ended());
  ASSERT_TRUE(pane.tmux().send_bytes("\x1b[27u"));
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

}  // namespace
