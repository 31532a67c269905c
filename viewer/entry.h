// The program's entry: the command line, the start-up chain, full-screen
// mode and the summary browser.
#pragma once

// Returns the exit status.
int run_program(int argc, char** argv);
