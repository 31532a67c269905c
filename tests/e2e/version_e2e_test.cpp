// The version through the real executables: each program's --version, the
// report's footer and both manual pages name the one version the build
// sets.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/process.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/startup_fixtures.h"

namespace {

TEST(Version, BothProgramsPrintTheBuildsVersion) {
  const std::string version = LEDGRIX_PROJECT_VERSION;
  ASSERT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
  struct Case {
    const char* executable;
    const char* name;
  };
  for (const Case& c : {Case{LEDGRIX_EXECUTABLE, "ledgrix-summary"}, Case{LEDGRIX_EXPORT_EXECUTABLE, "ledgrix-export"}}) {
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
  if (locale.empty()) GTEST_SKIP() << "no UTF-8 locale on this machine";
  const ProcessResult made = run_export_tool({"report", "-o", out.file("r.html")}, ledger.path(), "2026-06", locale);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string page = read_text_file(out.file("r.html"));
  EXPECT_NE(page.find("<dd id=\"version\">ledgrix-export " + version + "</dd>"), std::string::npos);

  // The header's source field, and every version a page's text quotes.
  const std::regex quoted("ledgrix-(summary|export) ([0-9]+\\.[0-9]+\\.[0-9]+)");
  for (const char* page_name : {"ledgrix-summary.1", "ledgrix-export.1"}) {
    const std::string text = read_text_file(std::string(LEDGRIX_MAN_DIR) + "/" + page_name);
    ASSERT_FALSE(text.empty()) << page_name;
    const std::regex header("\\.TH [A-Z-]+ 1 [0-9-]+ \"ledgrix-summary ([^\"]*)\" ");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, header)) << page_name << ": no .TH line with the version";
    EXPECT_EQ(match[1].str(), version) << page_name;
    int quotes = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
      EXPECT_EQ((*it)[2].str(), version) << page_name << ": " << (*it)[0].str();
      ++quotes;
    }
    EXPECT_GE(quotes, 2) << page_name << ": the header and the --version text";
  }
}

}  // namespace
