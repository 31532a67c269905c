// Help for a user whom a start-up message alone leaves stuck: one line on
// standard error, after the message on standard output (which stays as the
// host ledger's users know it), saying what to do next.
#pragma once

#include <cstdint>
#include <string>

#include "base/ledger_types.h"

class InputFile;

// After "can't open" for `cp932_path`: when the path names a DOS drive that
// has no directory here, the variable to set for it.
void hint_after_cant_open(const char* cp932_path);

// A ledger of another decade: when LEDGRIX_TODAY is not set and the month
// files were last changed more than twelve months before the month the
// newest-month search took its file for (latest_month, year since 1900 *
// 100 + month), the line that names the file, the month it is read as, the
// month of the last change and the setting that opens the ledger on its
// own years. "" otherwise. Both programs print it at start, the viewer
// again when it ends, below its last frame.
std::string another_decade_hint(const PathBuffer& data_dir, int16_t latest_month);

// After "No data-file.": when LEDGRIX_TODAY names a month before January
// 1990, that the search goes back no further than that.
void hint_after_no_data();

// After "can't open" for the category file: as above, and when the data
// directory is the current directory (LEDGRIX unset), where the viewer looks
// for a ledger and how to point it elsewhere.
void hint_after_missing_category_file(const char* cp932_path);

// After "can't open" for `file`: when the open failed because every file
// descriptor was in use, says so, in place of the hints above, whose premise
// (no such file) would be false. True when it did.
bool hint_if_out_of_descriptors(const InputFile& file);
