// The export's entry: the command line, the viewer's start-up chain (data
// directory, category file, profile, newest month) without a screen, then
// one command's text to standard output or a new file.
#pragma once

// Returns the exit status: 0 done, 1 a start-up failure or an output that
// could not be written, 2 a wrong command line.
int run_export(int argc, char** argv);
