// The version through the real executables: each program's --version, the
// report's footer and both manual pages name the one version the build
// sets.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

namespace {

// "1.2.3": three numbers joined by dots.
bool is_version(std::string_view text) {
  int numbers = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && digits) {
      ++numbers;
      digits = false;
    } else {
      return false;
    }
  }
  return digits && numbers == 2;
}

// The version-like word after each "ledgrix-summary " or "ledgrix-export "
// in the text: digits and dots with a dot inside ("ledgrix-summary 4" is
// a command line, not a version).
std::vector<std::string> quoted_versions(const std::string& text) {
  std::vector<std::string> versions;
  for (const std::string name : {"ledgrix-summary ", "ledgrix-export "}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t start = at + name.size();
      const std::size_t end = text.find_first_not_of("0123456789.", start);
      const std::string word = text.substr(start, end - start);
      if (word.find('.') != std::string::npos && word.back() != '.') versions.push_back(word);
    }
  }
  return versions;
}

TEST(Version, BothProgramsPrintTheBuildsVersion) {
  const std::string version = LEDGRIX_PROJECT_VERSION;
  ASSERT_TRUE(is_version(version)) << version;
  struct Case {
    const char* executable;
    const char* name;
  };
  for (const Case& c :
       {Case{LEDGRIX_EXECUTABLE, "ledgrix-summary"}, Case{LEDGRIX_EXPORT_EXECUTABLE, "ledgrix-export"}}) {
    TempDir nowhere;  // no ledger: the version needs none
    ProcessCall call;
    call.argv = {c.executable, "--version"};
    call.directory = nowhere.path();
    call.environment = {{"LEDGRIX", std::nullopt}};
    const ProcessResult result = run_process(call);
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.out, std::string(c.name) + " " + version + "\n");
    EXPECT_EQ(result.err, "") << c.name;
  }

  // Anything after --version is the viewer's old command line again: a
  // wrong one, which prints the usage.
  ProcessCall more;
  more.argv = {LEDGRIX_EXECUTABLE, "--version", "5"};
  const ProcessResult usage = run_process(more);
  EXPECT_NE(usage.out.find("usage:"), std::string::npos) << usage.out;
}

TEST(Version, TheReportAndTheManualPagesNameIt) {
  const std::string version = LEDGRIX_PROJECT_VERSION;
  TempDir ledger;
  ledger.write("LEDGRIX.DAT", category_file({{"+収入", "給与"}, {"-食費", "主食"}}));
  ledger.write("HIMOKSUM.PRF", "0,0,0,0,0,");
  ledger.write(month_file_name(126, 5), ledger_record(5, 1, 1, 1, 1000) + ledger_record(5, 2, 2, 1, -300));
  TempDir out;
  const std::string locale = utf8_locale_name();
  if (locale.empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE);
  const ProcessResult made = run_export_tool({"report", "-o", out.file("r.html")}, ledger.path(), "2026-06", locale);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string page = read_text_file(out.file("r.html"));
  EXPECT_NE(page.find("<dd id=\"version\">ledgrix-export " + version + "</dd>"), std::string::npos);

  // The header's source field, and every version a page's text quotes.
  for (const char* page_name : {"ledgrix-summary.1", "ledgrix-export.1"}) {
    // A line feed first, so that a header on the first line is found too.
    const std::string text = "\n" + read_text_file(std::string(LEDGRIX_MAN_DIR) + "/" + page_name);
    ASSERT_GT(text.size(), 1u) << page_name;
    const std::size_t header = text.find("\n.TH ");
    ASSERT_NE(header, std::string::npos) << page_name;
    const std::string header_line = text.substr(header + 1, text.find('\n', header + 1) - header - 1);
    EXPECT_NE(header_line.find(" \"ledgrix-summary " + version + "\" "), std::string::npos)
        << page_name << ": " << header_line;
    const std::vector<std::string> versions = quoted_versions(text);
    for (const std::string& quoted : versions) EXPECT_EQ(quoted, version) << page_name;
    EXPECT_GE(versions.size(), 2u) << page_name << ": the header and the --version text";
  }
}

}  // namespace
