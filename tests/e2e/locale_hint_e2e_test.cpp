// The real program under a locale that cannot show Japanese (LC_ALL=C): it
// still runs, and one line on standard error names the code set and points
// to a UTF-8 locale, at start and again once the last frame is left on the
// terminal (the frame covers the first line).
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_pane.h"

namespace {

using namespace std::chrono_literals;

class LocaleHintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string generate =
        shell_quoted(LEDGRIX_DEMO_GENERATOR) + " " + shell_quoted(ledger_.path()) + " > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
  }

  // The program in the ledger's directory under the C locale.
  std::string run_in_c_locale() const {
    return "cd " + shell_quoted(ledger_.path()) + " && unset LEDGRIX LANGUAGE && LC_ALL=C LANG=C " +
           shell_quoted(LEDGRIX_EXECUTABLE) + " 4";
  }

  TempDir ledger_;
  TempDir output_;
};

// One line within the 80 columns, naming the C locale's code set
// ("ANSI_X3.4-1968" with glibc, "US-ASCII" on macOS).
const std::string HINT = [] {
  locale_t c_locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  const std::string codeset = nl_langinfo_l(CODESET, c_locale);
  freelocale(c_locale);
  return "ledgrix-summary: code set " + codeset + " cannot show Japanese; use LANG=C.UTF-8";
}();

TEST_F(LocaleHintEndToEnd, AtStartBeforeTheStartUpMessages) {
  // Without a terminal the start-up chain runs to its end all the same.
  const std::string command = run_in_c_locale() + " < /dev/null > " + shell_quoted(output_.file("out")) + " 2> " +
                              shell_quoted(output_.file("err"));
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_text_file(output_.file("err")), HINT + "\nledgrix-summary: needs a terminal\n");
  EXPECT_EQ(read_text_file(output_.file("out")).rfind("\rDATA DIR : ", 0), 0u) << read_text_file(output_.file("out"));
}

// The program in a pane, its standard error on the terminal as a user has
// it, under the C locale.
ViewerPaneOptions in_c_locale(const std::string& directory) {
  ViewerPaneOptions o;
  o.data_dir = directory;
  o.prelude = "unset LANGUAGE; LC_ALL=C; LANG=C; export LC_ALL LANG";
  o.stderr_to_terminal = true;
  return o;
}

TEST_F(LocaleHintEndToEnd, AgainBelowTheLastFrame) {
  ViewerPane pane(in_c_locale(ledger_.path()));
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  // The summary runs, its Japanese shown as "?".
  ASSERT_TRUE(tmux.wait_for_text("code   ??  ??")) << tmux.last_screen().text;
  EXPECT_EQ(tmux.last_screen().text.find(HINT), std::string::npos) << "the frame covers the first hint";
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  ASSERT_TRUE(tmux.wait_for_text(HINT)) << tmux.last_screen().text;
  // Where the program leaves the terminal's cursor, below the frame's rows,
  // which stay.
  const std::vector<std::string> rows = screen_rows(tmux.last_screen().text);
  EXPECT_EQ(rows[1].rfind("code   ??  ??", 0), 0u) << rows[1];
  EXPECT_EQ(rows[23], HINT) << tmux.last_screen().text;
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

TEST_F(LocaleHintEndToEnd, AgainAfterCtrlC) {
  ViewerPane pane(in_c_locale(ledger_.path()));
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  ASSERT_TRUE(tmux.wait_for_text("code   ??  ??")) << tmux.last_screen().text;
  ASSERT_TRUE(tmux.send_keys({"C-c"}));
  ASSERT_TRUE(tmux.wait_for_text(HINT)) << tmux.last_screen().text;
  EXPECT_EQ(pane.exit_status(), 130);
  EXPECT_EQ(terminal_given_back(pane), "");
}

}  // namespace
