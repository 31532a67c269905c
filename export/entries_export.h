// The entries export: one CSV record per stored entry of the months walked,
// with its date, stored date bytes, codes, names, amount, note and where it
// came from.
#pragma once

#include "export/entry_walk.h"
#include "export/export_names.h"
#include "files/output_file.h"

inline constexpr char ENTRIES_CSV_HEADER[] =
    "date,stored_date,category_code,category,subcategory_code,subcategory,amount,note,file,record\r\n";

// Enough room for any entry's record, with the room that fixed-size copies
// of short texts write past their end.
inline constexpr std::size_t ENTRY_ROW_MAX_BYTES = 1024;

// One record, CR LF included. Needs ENTRY_ROW_MAX_BYTES of room.
char* put_entry_row(char* out, const WalkedEntry& entry, const ExportNames& names);

// The header and every entry of the walk.
void write_entries_csv(EntryWalk& walk, const ExportNames& names, bool bom, OutputFile& out);
