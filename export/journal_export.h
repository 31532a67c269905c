// The journal export: one transaction per stored entry, readable by hledger
// and by ledger 3. The entry's account gets minus its stored amount (so
// income stays negative and spending positive, as plain-text accounting
// books them) and assets:cash the balancing posting, so every transaction
// balances. An entry without a real date is dated the first of its file's
// month and keeps its stored date bytes in a comment.
#pragma once

#include "export/entry_walk.h"
#include "export/export_names.h"
#include "files/output_file.h"

inline constexpr char JOURNAL_CASH_ACCOUNT[] = "assets:cash";

// Enough room for any entry's transaction, with the room that fixed-size
// copies of short texts write past their end.
inline constexpr std::size_t TRANSACTION_MAX_BYTES = 1024;

// One transaction and the blank line after it. Needs TRANSACTION_MAX_BYTES.
char* put_transaction(char* out, const WalkedEntry& entry, const ExportNames& names);

void write_journal(EntryWalk& walk, const ExportNames& names, OutputFile& out);
