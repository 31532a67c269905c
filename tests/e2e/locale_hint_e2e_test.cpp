// The real program under a locale that cannot show Japanese (LC_ALL=C): it
// still runs, and one line on standard error names the code set and points
// to a UTF-8 locale, at start and again once the last frame is left on the
// terminal (the frame covers the first line). Where the cause lies
// elsewhere the message names it instead: a C library without the CP932
// converter (a preloaded shim takes it away), or no file descriptor left.
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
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

// --- the real cause named -------------------------------------------------------

// Each line within the 80 columns, so that none wraps below the last frame.
const std::string NO_CONVERTER = "Shift-JIS cannot be converted: iconv has no CP932 converter\n";
const std::string INSTALL_MODULES = "install the C library's gconv modules, e.g. glibc-gconv-extra\n";

// LD_PRELOAD is a list separated by spaces or colons, so a path with a space
// (a checkout below "家計簿 テスト/") cannot be named in it: the shim is
// named by its file name alone and found in its directory through
// LD_LIBRARY_PATH.
const std::string SHIM_NAME = std::filesystem::path(LEDGRIX_NO_CP932_SHIM).filename().string();
const std::string SHIM_DIRECTORY = std::filesystem::path(LEDGRIX_NO_CP932_SHIM).parent_path().string();

// The environment of a run in a UTF-8 locale, with the shim that takes the
// CP932 converter away when `without_converter` (the sanitizers' runtime
// must then let another library come first).
std::vector<std::pair<std::string, std::optional<std::string>>> run_environment(bool without_converter) {
  std::vector<std::pair<std::string, std::optional<std::string>>> environment = {
      {"LC_ALL", utf8_locale_name()}, {"LEDGRIX", std::nullopt}, {"GCONV_PATH", std::nullopt}};
  if (without_converter) {
    environment.push_back({"LD_PRELOAD", SHIM_NAME});
    environment.push_back({"LD_LIBRARY_PATH", SHIM_DIRECTORY});
    environment.push_back({"ASAN_OPTIONS", "verify_asan_link_order=0"});
  }
  return environment;
}

TEST_F(LocaleHintEndToEnd, WithoutTheConverterTheMessageSaysSoAndTheExportWritesNothing) {
  if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  ProcessCall viewer;
  viewer.argv = {LEDGRIX_EXECUTABLE, "4"};
  viewer.environment = run_environment(true);
  viewer.directory = ledger_.path();
  const ProcessResult started = run_process(viewer);
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(started.err, "ledgrix-summary: " + NO_CONVERTER + "ledgrix-summary: " + INSTALL_MODULES +
                             "ledgrix-summary: needs a terminal\n");
  // ASCII still shows: the start-up chain's own lines.
  EXPECT_EQ(started.out.rfind("\rDATA DIR : ", 0), 0u) << started.out;

  // The export fails without writing, to a file or to standard output.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"summary", "-o", output_.file("out.csv")}, {"entries"}, {"report"}}) {
    ProcessCall call;
    call.argv = {LEDGRIX_EXPORT_EXECUTABLE};
    call.argv.insert(call.argv.end(), args.begin(), args.end());
    call.environment = run_environment(true);
    call.directory = ledger_.path();
    const ProcessResult result = run_process(call);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.err, "ledgrix-export: " + NO_CONVERTER + "ledgrix-export: " + INSTALL_MODULES) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
  }
  EXPECT_FALSE(std::filesystem::exists(output_.file("out.csv")));

  // A module path that the user set is named as the likely cause.
  viewer.environment.push_back({"GCONV_PATH", "/nowhere"});
  EXPECT_EQ(run_process(viewer).err, "ledgrix-summary: " + NO_CONVERTER +
                                         "ledgrix-summary: unset GCONV_PATH, or set it to the gconv modules' "
                                         "directory\nledgrix-summary: needs a terminal\n");
}

// The screen without the converter is the screen under a locale that has
// no Japanese: ASCII text and every figure as digits, each other character
// as "?"; on leaving, the line below the frame names the cause.
TEST_F(LocaleHintEndToEnd, WithoutTheConverterTheScreenStillShowsTextAndFigures) {
  if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  ViewerPane c_locale(in_c_locale(ledger_.path()));
  ASSERT_TRUE(c_locale.ok()) << c_locale.error();
  ASSERT_TRUE(c_locale.tmux().wait_for_text("code   ??  ??")) << c_locale.tmux().last_screen().text;
  const std::string expected = c_locale.tmux().capture().text;
  EXPECT_NE(expected.find_first_of("123456789"), std::string::npos) << expected;

  ViewerPaneOptions o;
  o.data_dir = ledger_.path();
  o.prelude = "unset LANGUAGE GCONV_PATH; LD_PRELOAD=" + shell_quoted(SHIM_NAME) +
              "; LD_LIBRARY_PATH=" + shell_quoted(SHIM_DIRECTORY) +
              "; ASAN_OPTIONS=verify_asan_link_order=0; export LD_PRELOAD LD_LIBRARY_PATH ASAN_OPTIONS";
  o.stderr_to_terminal = true;
  ViewerPane pane(o);
  ASSERT_TRUE(pane.ok()) << pane.error();
  TmuxSession& tmux = pane.tmux();
  ASSERT_TRUE(tmux.wait_for_screen(expected)) << "the terminal shows\n" << tmux.last_screen().text;
  ASSERT_TRUE(tmux.send_keys({"Escape"}));
  ASSERT_TRUE(tmux.wait_for_text("ledgrix-summary: " + NO_CONVERTER.substr(0, NO_CONVERTER.size() - 1)))
      << tmux.last_screen().text;
  // Each line whole on a row of its own, one after the other.
  const std::vector<std::string> rows = screen_rows(tmux.last_screen().text);
  bool found = false;
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    found = found || (rows[row] + "\n" == "ledgrix-summary: " + NO_CONVERTER &&
                      rows[row + 1] + "\n" == "ledgrix-summary: " + INSTALL_MODULES);
  }
  EXPECT_TRUE(found) << tmux.last_screen().text;
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(terminal_given_back(pane), "");
}

// Every open fails with EMFILE: the messages say so, and neither the hint
// that there is no ledger here nor the one about the locale is shown.
TEST_F(LocaleHintEndToEnd, TooManyOpenFilesIsNamedAndNoFalseHintIsShown) {
  if (utf8_locale_name().empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  ProcessCall viewer;
  viewer.argv = {LEDGRIX_EXECUTABLE, "4"};
  viewer.environment = run_environment(false);
  viewer.directory = ledger_.path();
  viewer.limits = {{RLIMIT_NOFILE, 5}};
  const ProcessResult result = run_process(viewer);
  EXPECT_NE(result.out.find("can't open"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("ledgrix-summary: too many open files; raise the limit (ulimit -n)\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("no ledger in the current directory"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("cannot show Japanese"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(NO_CONVERTER), std::string::npos) << "the converter is there: " << result.err;
}

}  // namespace
