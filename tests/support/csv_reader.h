// A strict RFC 4180 reader for tests of what the export writes: every
// record ends in CR LF, a field is either plain (no comma, quote, CR or LF)
// or quoted with its quotes doubled, and every record has as many fields as
// the first. Anything else is an error, never a guess.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using CsvRecord = std::vector<std::string>;

// True and the records when `text` is strict CSV; false and `error` (what
// and at which byte) otherwise.
bool read_strict_csv(std::string_view text, std::vector<CsvRecord>& records, std::string& error);
