// Headless Chromium as the report's test oracle: a page file opened at a
// given window size, its DOM dumped after loading, every message of its
// console and every network request a page made collected, or a
// screenshot taken. Each run gets a fresh profile and nothing of the
// browser's own reaches another machine (every host name fails to
// resolve; the requests are still recorded).
#pragma once

#include <string>
#include <vector>

// A path to the browser to use instead of the one on PATH.
inline constexpr char CHROMIUM_VARIABLE[] = "LEDGRIX_CHROMIUM";

// LEDGRIX_CHROMIUM when set, else chromium (Debian's name) or
// chromium-browser on PATH; "" when there is none.
std::string find_chromium();

// tools/install-deps installs Chromium on this machine (Debian), so a
// missing browser is a broken set-up, not a reason to skip.
bool install_deps_provides_chromium();

struct PageLoad {
  bool ran = false;                   // the browser ended with status 0
  std::string failure;                // why not, with its standard error
  std::string dom;                    // the DOM after loading, serialized
  std::vector<std::string> console;   // each console message: errors, warnings, logs
  std::vector<std::string> requests;  // the URL of each network request that a page made
};

// Opens the file (an absolute path) at width x height pixels and dumps its
// DOM.
PageLoad load_page(const std::string& chromium, const std::string& page_path, int width, int height);

// A screenshot of the page's first width x height pixels as a PNG. False
// and `failure` when the browser fails.
bool screenshot_page(const std::string& chromium, const std::string& page_path, int width, int height,
                     const std::string& png_path, std::string& failure);

// The page printed to a PDF as the browser's print dialog would print it
// with no header and footer; the page's own @page rule sets the paper.
// False and `failure` when the browser fails.
bool print_page_to_pdf(const std::string& chromium, const std::string& page_path, const std::string& pdf_path,
                       std::string& failure);

// file:// and the path, each byte outside the unreserved ones (and "/")
// percent-encoded, so that a path with spaces or Japanese names is one URL.
std::string file_url(const std::string& path);
