// The bundled demo ledger: the generator's files, read by the viewer's own
// readers, give exactly the screen the README shows, so the README can never
// drift from what a newcomer sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "tests/support/environment.h"
#include "tests/support/fixtures.h"
#include "tests/support/startup_fixtures.h"
#include "tests/support/test_screen.h"
#include "tests/support/tmux_session.h"

namespace {

// The lines of the first fenced block after `marker` in the README.
std::vector<std::string> readme_block_after(const std::string& marker) {
  std::ifstream file(LEDGRIX_README);
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  std::vector<std::string> lines;
  const std::size_t at = readme.find(marker);
  if (at == std::string::npos) return lines;
  const std::size_t open = readme.find("\n```\n", at);
  if (open == std::string::npos) return lines;
  const std::size_t close = readme.find("\n```", open + 5);
  std::stringstream block(readme.substr(open + 5, close == std::string::npos ? 0 : close - open - 5));
  for (std::string line; std::getline(block, line);) lines.push_back(line);
  return lines;
}

std::string without_trailing_spaces(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST(DemoLedger, OpensOnTheScreenTheReadmeShows) {
  test_host_reset();
  TempDir dir;
  const std::string command =
      shell_quoted(LEDGRIX_DEMO_GENERATOR) + " " + shell_quoted(dir.path()) + " --today 202612 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::vector<std::string> expected = readme_block_after("`tools/run-demo --today 202612` opens on this screen");
  ASSERT_EQ(expected.size(), 25u) << "the README's screen is no longer a 25-row block after its sentence";

  // The screen as the summary first shows it, taken while it waits for the
  // first key.
  std::vector<std::string> shown;
  test_on_key_wait([&] {
    if (!shown.empty()) return;
    for (int row = 1; row <= 25; ++row) shown.push_back(without_trailing_spaces(test_screen_row(row)));
  });
  ScopedCurrentDirectory in_ledger(dir.path());
  test_set_today(126, 12);
  test_push_keys("ESC");
  EXPECT_EQ(run_viewer({"ledgrix-summary", "4"}), 0);
  test_on_key_wait({});

  ASSERT_EQ(shown.size(), 25u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(shown[row], without_trailing_spaces(expected[row])) << "row " << row + 1;
  EXPECT_EQ(test_stdout(), "\rDATA DIR : " + dir.data_dir() + "\n");
}

}  // namespace
