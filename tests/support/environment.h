// Scoped changes to the process environment for tests: a variable set or
// unset, or the current directory changed, for the life of one object, and
// put back as it was afterwards (also when the test fails); and the locales
// this machine offers.
#pragma once

#include <optional>
#include <string>

class ScopedVariable {
 public:
  // Sets name to value; a null value unsets it.
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& path);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  int saved_fd_;
};

// The name of a UTF-8 locale this machine has ("C.UTF-8" on Linux,
// "en_US.UTF-8" on macOS), or "" when there is none.
std::string utf8_locale_name();

// A test that cannot run without a tool (a program, a package's files, a
// locale) skips itself in this one form, "missing tool <tool>: <why>",
// which tools/run-tests gathers into its summary of skips; in CI a skip for
// anything tools/install-deps installs is a failure there.
#define SKIP_FOR_MISSING_TOOL(tool, why) GTEST_SKIP() << "missing tool " << (tool) << ": " << why

// The tool name of a UTF-8 locale, which tools/install-deps makes.
inline constexpr const char* UTF8_LOCALE_TOOL = "UTF-8 locale";

// Tests that need a UTF-8 locale (the end-to-end tests read the program's
// Japanese screens in one) are skipped on a machine without one, all with
// this one message: in SetUp, REQUIRE_UTF8_LOCALE(locale_) sets locale_ to
// the locale's name or skips the test.
inline constexpr const char* NO_UTF8_LOCALE_MESSAGE =
    "this machine has no UTF-8 locale (tools/install-deps makes one on Debian)";
#define REQUIRE_UTF8_LOCALE(locale)                                                        \
  do {                                                                                     \
    (locale) = utf8_locale_name();                                                         \
    if ((locale).empty()) SKIP_FOR_MISSING_TOOL(UTF8_LOCALE_TOOL, NO_UTF8_LOCALE_MESSAGE); \
  } while (0)
