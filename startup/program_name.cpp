// The program's name for its messages.
#include "startup/program_name.h"

namespace {

const char* name_in_use = "ledgrix-summary";

}  // namespace

void set_program_name(const char* name) { name_in_use = name; }

const char* program_name() { return name_in_use; }
