// The name the start-up chain's own lines are signed with (the hints, the
// refusal of LEDGRIX_TODAY): "ledgrix-summary" unless the program's entry
// names itself otherwise, as the export does, so that a hint tells the user
// which program to run.
#pragma once

void set_program_name(const char* name);
const char* program_name();
