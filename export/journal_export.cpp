// Writing the journal.
#include "export/journal_export.h"

#include <cstring>

#include "export/csv.h"
#include "export/export_text.h"
#include "files/utf8_text.h"

namespace {

constexpr char POSTING_INDENT[] = "    ";
constexpr char AMOUNT_GAP[] = "  ";  // two spaces end an account name
constexpr char COMMODITY[] = " JPY";
constexpr char SOURCE_TAG[] = "    ; source: ";
constexpr char STORED_DATE_TAG[] = "    ; stored_date: ";
constexpr char ACCOUNT_DIRECTIVE[] = "account ";
constexpr char UNKNOWN_ROOT[] = "assets:unknown:";

// hledger reads "1,000" in a commodity directive as a decimal comma, and
// ledger refuses "1,000."; so the decimal mark is given once (ledger passes
// over the directive), the commodity is declared bare, and every amount is
// written with its thousands separators, from which both programs take
// the style they show: whole yen, "1,234,567 JPY".
constexpr char HEADER_START[] =
    "decimal-mark .\n"
    "\n"
    "commodity JPY\n"
    "\n"
    "tag source\n"
    "tag stored_date\n"
    "\n";

char* put_bytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

// N counts the literal's closing zero byte, so N - 1 bytes are copied and no NUL lands in the
// journal.
template <std::size_t N>
char* put_literal(char* out, const char (&text)[N]) {
  return put_bytes(out, text, N - 1);
}

char* put_account(char* out, int account_class, const WalkedEntry& entry, const ExportNames& names) {
  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  if (entry.has_slot) return put_short_text(out, names.account[account_class][category][subcategory]);
  out = put_literal(out, UNKNOWN_ROOT);
  out = put_code(out, category);
  return put_code(out, subcategory);
}

// The amount after an account name, and the line end.
char* put_posting_end(char* out, int64_t amount) {
  out = put_literal(out, AMOUNT_GAP);
  out = put_grouped_decimal(out, amount);
  out = put_literal(out, COMMODITY);
  *out++ = '\n';
  return out;
}

}  // namespace

std::string journal_header(const ExportNames& names, const CategoryInfo& info, AccountsSeen& declared) {
  std::string header = HEADER_START;
  header += ACCOUNT_DIRECTIVE;
  header += JOURNAL_CASH_ACCOUNT;
  header += '\n';
  // The chart of accounts the category file names, each account of a class
  // its category books to.
  for (int j = 1; j <= info[0].count; ++j) {
    for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
      if (names.booking[j].share[c] == 0) continue;
      for (int s = 0; s <= info[j].count; ++s) {
        declared.first_use(c, j, s);
        header += ACCOUNT_DIRECTIVE;
        header += view_of(names.account[c][j][s]);
        header += '\n';
      }
    }
  }
  header += '\n';
  return header;
}

char* put_transaction(char* out, const WalkedEntry& entry, const ExportNames& names, AccountsSeen& declared) {
  const LedgerRecord& record = entry.record;
  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  const CategoryBooking booking =
      entry.has_slot ? names.booking[category] : CategoryBooking{{1, 0, 0}};  // no slot: counted nowhere

  // An account outside the chart (a code the category file has no name for)
  // is declared where it is first used.
  bool declaration = false;
  for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
    if (booking.share[c] == 0 || !declared.first_use(c, category, subcategory)) continue;
    out = put_literal(out, ACCOUNT_DIRECTIVE);
    out = put_account(out, c, entry, names);
    *out++ = '\n';
    declaration = true;
  }
  if (declaration) *out++ = '\n';

  out = put_iso_date(out, entry.year, entry.month, dated_day_of(entry));
  char description[DESCRIPTION_BYTES];
  const std::size_t description_length = put_description(record, description);
  if (description_length != 0) {
    *out++ = ' ';
    out = put_bytes(out, description, description_length);
  }
  *out++ = '\n';

  out = put_literal(out, SOURCE_TAG);
  out = put_bytes(out, entry.file_name, entry.file_name_length);
  *out++ = '#';
  out = put_decimal(out, entry.number);
  *out++ = '\n';
  if (entry.day == 0) {
    out = put_literal(out, STORED_DATE_TAG);
    const StoredDate stored = stored_date_of(record);
    char text[EXPORT_TEXT_BYTES_PER_BYTE * sizeof stored.bytes];
    out = put_bytes(out, text, cp932_to_utf8_text(stored.bytes, sizeof stored.bytes, text));
    *out++ = '\n';
  }

  const int64_t stored_amount = entry.codes.amount;
  for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
    if (booking.share[c] == 0) continue;
    out = put_literal(out, POSTING_INDENT);
    out = put_account(out, c, entry, names);
    out = put_posting_end(out, -booking.share[c] * stored_amount);
  }
  out = put_literal(out, POSTING_INDENT);
  out = put_literal(out, JOURNAL_CASH_ACCOUNT);
  out = put_posting_end(out, stored_amount);
  *out++ = '\n';
  return out;
}

void write_journal(DatedWalk& walk, const ExportNames& names, const CategoryInfo& info, OutputFile& out) {
  AccountsSeen declared;
  out.write(journal_header(names, info, declared));
  WalkedEntry entry;
  while (walk.next(entry)) {
    char* transaction = out.reserve(TRANSACTION_MAX_BYTES);
    out.advance(static_cast<std::size_t>(put_transaction(transaction, entry, names, declared) - transaction));
  }
}
