// The host of a program without a terminal (ledgrix-export): it never shows
// the grid and reads no keys. Its standard output carries the program's
// data, so the console's plain text (the start-up chain's messages, in the
// same words the viewer prints) goes to standard error, converted to the
// locale's code set as the terminal host converts it.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/encoding.h"
#include "files/fd_write.h"
#include "files/today.h"
#include "host/host.h"

namespace {

// Nowhere is left to report a failure of standard error itself.
void write_to_standard_error(const char* bytes, std::size_t length) {
  static_cast<void>(write_all(STDERR_FILENO, bytes, length));
}

}  // namespace

void host_start() {
  std::setlocale(LC_ALL, "");
  encoding_init();
}

void host_write_stdout(const char* cp932, std::size_t length) {
  const std::string converted = cp932_to_locale_marked(std::string_view(cp932, length));
  write_to_standard_error(converted.data(), converted.size());
}

void host_write_stderr(const char* text) { write_to_standard_error(text, std::strlen(text)); }

bool host_has_terminal() { return false; }

// Full-screen mode is never entered: nothing is shown.
void host_enter_fullscreen() {}
void host_leave_fullscreen(const TextScreen&, int, int) {}

// No key can ever come; a program that waits for one cannot go on.
void host_wait_key(const TextScreen&, KeyEvent&) {
  host_write_stderr("no keyboard in a program without a terminal\n");
  std::exit(1);
}

void host_flush_keys() {}

// No keyboard to look at; an ending signal ends the program by itself,
// since there is no terminal to give back.
void host_poll_interrupt() {}

HostDate host_today() { return today_month(); }

void* host_allocate(std::size_t bytes) { return std::malloc(bytes); }

void host_release(void* block) { std::free(block); }

void host_exit(int status) { std::exit(status); }
