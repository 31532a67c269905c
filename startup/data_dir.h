// The host ledger's data directory (DataDir): named by the first line of the
// settings file LEDGRIX.ENV in the directory that the variable LEDGRIX names,
// or the current directory when LEDGRIX is unset or empty. Every file name
// of the ledger is DataDir with the file's name appended, no separator
// inserted, so a DataDir that is not empty always ends in "/" or "\": one is
// added where the current directory or a hand-written settings line lacks it.
#pragma once

#include <cstddef>

#include "base/ledger_types.h"

// The settings file's first line is read up to this many bytes.
inline constexpr std::size_t SETTINGS_LINE_BYTES = 4094;
// The longest current directory taken, so that "/" and every file name of the
// ledger still fit a PathBuffer.
inline constexpr std::size_t CURRENT_DIRECTORY_BYTES = 4082;

// Fills data_dir and returns data_dir.data(), or prints the reason and
// returns null.
const char* find_data_dir(PathBuffer& data_dir);

// LEDGRIX is unset or empty: the data directory is the current directory.
bool data_dir_is_current_directory();

// DataDir followed by file_name, in out. False when the name does not fit;
// out then holds "".
bool form_data_file_name(PathBuffer& out, const PathBuffer& data_dir, const char* file_name);
