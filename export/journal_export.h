// The journal export: one transaction per stored entry, in date order,
// readable by hledger and by ledger 3 and clean under their strict checks
// (`hledger check --strict ordereddates`, `ledger --pedantic`): the
// commodity JPY, every account and tag declared before its first use, and
// each transaction tagged with where it came from ("source:
// LEDGRIX.048#12", the month file and the entry's place in it).
//
// The entry's account gets minus its stored amount (so income stays
// negative and spending positive, as plain-text accounting books them) and
// assets:cash the balancing posting; the category's booking says which
// class of account that is (see CategoryBooking), so the income statement
// is the viewer's selected rows. An entry without a real date is dated the
// first of its file's month and keeps its stored date bytes in a tag. The
// journal holds flows, not balances: it asserts no balance.
#pragma once

#include "base/ledger_types.h"
#include "export/accounts_seen.h"
#include "export/dated_walk.h"
#include "export/export_names.h"
#include "files/output_file.h"

inline constexpr char JOURNAL_CASH_ACCOUNT[] = "assets:cash";

// Enough room for any entry's transaction, with the room that fixed-size
// copies of short texts write past their end.
inline constexpr std::size_t TRANSACTION_MAX_BYTES = 2048;

// The directives before the first transaction: the decimal mark, the
// commodity, the tags, the cash account and the accounts of every
// category and sub-category the category file names.
std::string journal_header(const ExportNames& names, const CategoryInfo& info, AccountsSeen& declared);

// The declarations of the entry's accounts that are not yet declared, one
// transaction and the blank line after it. Needs TRANSACTION_MAX_BYTES.
char* put_transaction(char* out, const WalkedEntry& entry, const ExportNames& names, AccountsSeen& declared);

void write_journal(DatedWalk& walk, const ExportNames& names, const CategoryInfo& info, OutputFile& out);
