/*
 * Runs headless Chromium on one local page and turns what it leaves behind into test results. Each
 * run makes a scratch profile, builds the shared arguments, adds those for its own output and
 * waits in run_browser for the process to end. A load gathers three sources: the DOM from standard
 * output, the console from standard error and the requests from a net log in the profile. The
 * screenshot and PDF runs check the file that the browser wrote instead.
 */
#include "tests/support/chromium.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/fixtures.h"
#include "tests/support/process.h"

namespace {

// What a page has no part in: the first-run set-up, the browser's own
// services and updates, extensions, the GPU. QUIC off so that a request
// shows as one, and no host name resolves.
const char* const QUIET_FLAGS[] = {
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-default-apps",
    "--hide-scrollbars",
    "--host-resolver-rules=MAP * ~NOTFOUND",
};

std::vector<std::string> browser_arguments(const std::string& chromium, const TempDir& profile, int width, int height) {
  std::vector<std::string> argv{chromium};
  for (const char* flag : QUIET_FLAGS) argv.emplace_back(flag);
  // Chromium's sandbox cannot start as root.
  if (geteuid() == 0) argv.emplace_back("--no-sandbox");
  // The profile lies in the caller's scratch directory, so no state passes from one run to the
  // next and it goes when that directory does.
  argv.push_back("--user-data-dir=" + profile.file("profile"));
  argv.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
  return argv;
}

ProcessResult run_browser(std::vector<std::string> argv, const TempDir& profile) {
  ProcessCall invocation;
  invocation.argv = std::move(argv);
  // Whatever the browser keeps besides its profile goes to the scratch
  // directory as well.
  invocation.environment = {
      {"HOME", profile.path()}, {"XDG_CONFIG_HOME", profile.file("config")}, {"XDG_CACHE_HOME", profile.file("cache")}};
  return run_process(invocation);
}

// The text of a JSON string value that starts at `at` (just after its
// opening quote), escapes left as they stand.
std::string json_string_at(std::string_view text, std::size_t at) {
  std::string value;
  for (; at < text.size() && text[at] != '"'; ++at) {
    // A backslash is copied together with the character after it, so an escaped quote does not end
    // the value: a\"b followed by a plain quote gives a\"b.
    if (text[at] == '\\' && at + 1 < text.size()) value += text[at++];
    value += text[at];
  }
  return value;
}

// The net log holds one event a line. A request that a page made names
// the page's origin ("null" for a file) as its initiator; the browser's
// own requests have "not an origin".
std::vector<std::string> page_requests(const std::string& net_log) {
  std::vector<std::string> urls;
  const std::string_view log(net_log);
  constexpr std::string_view INITIATOR = "\"initiator\":\"";
  constexpr std::string_view URL = "\"url\":\"";
  std::size_t line_start = 0;
  while (line_start < log.size()) {
    std::size_t line_end = log.find('\n', line_start);
    // The last line may lack a newline; it then reaches to the end of the log, and the step past
    // line_end ends the loop.
    if (line_end == std::string_view::npos) line_end = log.size();
    const std::string_view line = log.substr(line_start, line_end - line_start);
    const std::size_t initiator = line.find(INITIATOR);
    // A line without an initiator is passed over, as are the browser's own requests.
    if (initiator != std::string_view::npos && json_string_at(line, initiator + INITIATOR.size()) != "not an origin") {
      const std::size_t url = line.find(URL);
      // A page request whose line holds no URL is reported as the whole line, so that it still
      // counts as a request.
      urls.push_back(url != std::string_view::npos ? json_string_at(line, url + URL.size()) : std::string(line));
    }
    line_start = line_end + 1;
  }
  return urls;
}

// Console messages reach the log as "...:INFO:CONSOLE(line)] "text", source: ...".
std::vector<std::string> console_messages(const std::string& log) {
  std::vector<std::string> messages;
  std::size_t line_start = 0;
  while (line_start < log.size()) {
    std::size_t line_end = log.find('\n', line_start);
    if (line_end == std::string::npos) line_end = log.size();
    const std::string line = log.substr(line_start, line_end - line_start);
    if (line.find(":CONSOLE") != std::string::npos) {
      const std::size_t text = line.find("] ");
      // Keeps what follows the log prefix, the quoted text and its source; a line without the "] "
      // mark is kept whole.
      messages.push_back(text != std::string::npos ? line.substr(text + 2) : line);
    }
    line_start = line_end + 1;
  }
  return messages;
}

}  // namespace

std::string find_chromium() {
  const char* chosen = std::getenv(CHROMIUM_VARIABLE);
  // A variable that is set decides alone: when its path cannot be executed the answer is "", with
  // no fallback to PATH, so that a wrong setting does not quietly test another browser.
  if (chosen != nullptr && chosen[0] != '\0') return access(chosen, X_OK) == 0 ? chosen : "";
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string path = find_on_path(name);
    if (!path.empty()) return path;
  }
  return "";
}

// The presence of dpkg-query on PATH is taken as the sign of a Debian system.
bool install_deps_provides_chromium() { return !find_on_path("dpkg-query").empty(); }

std::string file_url(const std::string& path) {
  static const char HEX[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (char c : path) {
    // The byte must be unsigned, since a negative char shifted right would index before HEX. A
    // space becomes %20, and the UTF-8 bytes E3 81 82 become %E3%81%82.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += HEX[byte >> 4];
      url += HEX[byte & 0x0F];
    }
  }
  return url;
}

PageLoad load_page(const std::string& chromium, const std::string& page_path, int width, int height) {
  TempDir profile;
  const std::string net_log = profile.file("net-log.json");
  std::vector<std::string> argv = browser_arguments(chromium, profile, width, height);
  argv.emplace_back("--enable-logging=stderr");
  argv.emplace_back("--v=0");
  argv.push_back("--log-net-log=" + net_log);
  argv.emplace_back("--dump-dom");
  argv.push_back(file_url(page_path));
  const ProcessResult result = run_browser(argv, profile);

  PageLoad load;
  // An empty dump counts as a failure even with status 0, as there would be no DOM to test.
  load.ran = result.status == 0 && !result.out.empty();
  if (!load.ran) load.failure = "chromium ended with status " + std::to_string(result.status) + ":\n" + result.err;
  load.dom = result.out;
  load.console = console_messages(result.err);
  // The log is inside the profile directory, so it has to be read after the browser has ended and
  // before profile goes out of scope.
  const std::string log = read_text_file(net_log);
  // A missing or unreadable log reads as "" and would look like a page that made no requests, so
  // the load fails unless the log has its events key.
  if (load.ran && log.find("\"events\"") == std::string::npos) {
    load.ran = false;
    load.failure = "chromium wrote no net log";
  }
  load.requests = page_requests(log);
  return load;
}

bool screenshot_page(const std::string& chromium, const std::string& page_path, int width, int height,
                     const std::string& png_path, std::string& failure) {
  TempDir profile;
  std::vector<std::string> argv = browser_arguments(chromium, profile, width, height);
  argv.push_back("--screenshot=" + png_path);
  argv.push_back(file_url(page_path));
  const ProcessResult result = run_browser(argv, profile);
  // Status 0 is not enough: the picture must also be there and hold at least one byte.
  if (result.status != 0 || read_text_file(png_path).empty()) {
    failure = "chromium ended with status " + std::to_string(result.status) + " and no screenshot:\n" + result.err;
    return false;
  }
  return true;
}

bool print_page_to_pdf(const std::string& chromium, const std::string& page_path, const std::string& pdf_path,
                       std::string& failure) {
  TempDir profile;
  std::vector<std::string> argv = browser_arguments(chromium, profile, 1280, 900);
  argv.emplace_back("--no-pdf-header-footer");
  argv.push_back("--print-to-pdf=" + pdf_path);
  argv.push_back(file_url(page_path));
  const ProcessResult result = run_browser(argv, profile);
  // Searching backwards from position 0 can match only at the start, so this asks whether the file
  // begins with the PDF signature; a missing or empty file fails as well.
  if (result.status != 0 || read_text_file(pdf_path).rfind("%PDF", 0) != 0) {
    failure = "chromium ended with status " + std::to_string(result.status) + " and no PDF:\n" + result.err;
    return false;
  }
  return true;
}
