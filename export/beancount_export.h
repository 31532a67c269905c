// The Beancount export: the journal's transactions as a Beancount ledger
// that bean-check accepts and fava shows. The operating currency is JPY;
// each account is opened on the date of its first use; the accounts lie
// under Assets, Income and Expenses as the journal's do (see
// CategoryBooking), each component beginning with its code
// ("Expenses:0200-食費:0201-主食"); the note is the narration and the
// source ("LEDGRIX.048#12") a metadata field, as is the stored date of an
// entry without a real one.
#pragma once

#include "export/accounts_seen.h"
#include "export/dated_walk.h"
#include "export/export_names.h"
#include "files/output_file.h"

inline constexpr char BEAN_CASH_ACCOUNT[] = "Assets:Cash";

inline constexpr char BEAN_HEADER[] = "option \"operating_currency\" \"JPY\"\n\n";

// Enough room for any entry's directives, with the room that fixed-size
// copies of short texts write past their end.
inline constexpr std::size_t BEAN_TRANSACTION_MAX_BYTES = 2048;

// The open directives of the entry's accounts not yet open, then the
// transaction and a blank line. Needs BEAN_TRANSACTION_MAX_BYTES.
// `cash_open` tells whether Assets:Cash is open yet.
char* put_bean_transaction(char* out, const WalkedEntry& entry, const ExportNames& names, AccountsSeen& opened,
                           bool& cash_open);

void write_beancount(DatedWalk& walk, const ExportNames& names, OutputFile& out);
