// Helpers for tests of the start-up chain: running the program's real entry
// in-process with given arguments, and the host ledger's text files built in
// Shift-JIS from UTF-8 text.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Runs run_program with argv = args (args[0] the program name) on the test
// host as the test has set it up (keys, today, terminal) and returns the exit
// status, whether the program returned it or ended through host_exit.
int run_viewer(const std::vector<std::string>& args);

// A category file: for each category its header line ("+" or "-" and the
// name) and its sub-category line, each ended by "\r\n", then the empty line
// "\r\n". The text is given in UTF-8 and written in Shift-JIS.
using CategoryLines = std::vector<std::pair<std::string, std::string>>;
std::string category_file(const CategoryLines& categories);
