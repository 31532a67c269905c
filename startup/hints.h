// Help for a user whom a start-up message alone leaves stuck: one line on
// standard error, after the message on standard output (which stays as the
// host ledger's users know it), saying what to do next.
#pragma once

class InputFile;

// After "can't open" for `cp932_path`: when the path names a DOS drive that
// has no directory here, the variable to set for it.
void hint_after_cant_open(const char* cp932_path);

// After "can't open" for the category file: as above, and when the data
// directory is the current directory (LEDGRIX unset), where the viewer looks
// for a ledger and how to point it elsewhere.
void hint_after_missing_category_file(const char* cp932_path);

// After "can't open" for `file`: when the open failed because every file
// descriptor was in use, says so, in place of the hints above, whose premise
// (no such file) would be false. True when it did.
bool hint_if_out_of_descriptors(const InputFile& file);
