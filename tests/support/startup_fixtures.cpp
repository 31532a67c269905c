/*
 * Runs the program's entry point inside the test process and builds category files for it to read.
 */
#include "tests/support/startup_fixtures.h"

#include "files/encoding.h"
#include "host/test/test_host.h"
#include "tests/support/sjis_literal.h"
#include "viewer/entry.h"

int run_viewer(const std::vector<std::string>& args) {
  // The entry takes writable char pointers, so they point into copies and the caller's strings
  // stay untouched.
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  try {
    return run_program(static_cast<int>(copies.size()), argv.data());
  } catch (const HostExit& exit) {
    return exit.status;
  }
}

std::string category_file(const CategoryLines& categories) {
  std::string bytes;
  for (const auto& [header, subcategories] : categories) bytes += sjis(header) + "\r\n" + sjis(subcategories) + "\r\n";
  return bytes + "\r\n";
}
