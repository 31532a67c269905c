#include "tests/support/environment.h"

#include <fcntl.h>
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <cstdlib>
#include <stdexcept>

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  int result = value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  if (result != 0) throw std::runtime_error("cannot set " + name_);
}

ScopedVariable::~ScopedVariable() {
  if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
  else unsetenv(name_.c_str());
}

// The old directory is held open, so that the way back works however long
// or deep either path is.
ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path)
    : saved_fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (saved_fd_ < 0 || chdir(path.c_str()) != 0) {
    if (saved_fd_ >= 0) close(saved_fd_);
    throw std::runtime_error("cannot change into " + path);
  }
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  if (fchdir(saved_fd_) != 0) std::abort();  // every later test would run in the wrong place
  close(saved_fd_);
}

std::string utf8_locale_name() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8", "ja_JP.UTF-8", "ja_JP.utf8"}) {
    locale_t probe = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (probe != static_cast<locale_t>(0)) {
      freelocale(probe);
      return name;
    }
  }
  return "";
}
