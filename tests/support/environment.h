// Scoped changes to the process environment for tests: a variable set or
// unset, or the current directory changed, for the life of one object, and
// put back as it was afterwards (also when the test fails).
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
