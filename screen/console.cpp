#include "screen/console.h"

namespace { ConsoleState state{1, 1, 0xE0, false, false, false}; }
void console_write(const char*, std::size_t) {}
void console_printf(const char*, ...) {}
const ConsoleState& console_state() { return state; }
void console_reset() {}
