// The category dictionary LEDGRIX.DAT: up to 20 categories, each a header
// line ("+" income or "-" expense, then its name) and a line of
// comma-separated sub-category names, the list ended by an empty line. A
// category's code is its position in the file, a sub-category's its
// position in its line, both from 1.
#pragma once

#include "base/ledger_types.h"

// Clears both tables, then reads DataDir + "LEDGRIX.DAT" into them. Returns
// the number of categories (1..20, also stored in info[0].count), or 0: after
// a message for a file that cannot be opened or is malformed, silently for a
// file whose first line is empty.
//
// Whatever the file holds, every count it stores is in the range
// CategoryRecord documents: a file of more than MAX_CATEGORIES categories
// ends after the last of them. This is the one place the counts are held to
// their tables; their consumers rely on it.
//
// A name keeps at most NAME_BYTES - 1 bytes, cut before a double-byte
// character that would not fit whole. A sub-category line keeps its first
// MAX_SUBCATEGORIES names and the rest of the line is skipped. A file that
// ends inside a line, before its carriage return, is malformed.
int read_category_file(const PathBuffer& data_dir, CategoryNames& names, CategoryInfo& info);
