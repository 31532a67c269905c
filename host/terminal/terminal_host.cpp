#include <cstdlib>
#include <unistd.h>

#include "host/host.h"

void host_start() {}
void host_write_stdout(const char* b, std::size_t n) { (void)!write(1, b, n); }
void host_write_stderr(const char*) {}
bool host_has_terminal() { return isatty(0) && isatty(1); }
void host_enter_fullscreen() {}
void host_leave_fullscreen(int, int) {}
void host_wait_key(KeyEvent& key) { key = KeyEvent{0, 0}; }
void host_flush_keys() {}
HostDate host_today() { return HostDate{126, 12}; }
void* host_allocate(std::size_t n) { return std::malloc(n); }
void host_release(void* p) { std::free(p); }
void host_exit(int status) { std::exit(status); }
