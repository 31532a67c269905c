// Writing the journal.
#include "export/journal_export.h"

#include <cstring>

#include "export/csv.h"
#include "export/export_text.h"
#include "files/utf8_text.h"

namespace {

constexpr char POSTING_INDENT[] = "    ";
constexpr char AMOUNT_GAP[] = "  ";  // two spaces end an account name
constexpr char STORED_DATE_COMMENT[] = "    ; stored_date: ";
constexpr char UNKNOWN_ROOT[] = "unknown:";

char* put_bytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

template <std::size_t N>
char* put_literal(char* out, const char (&text)[N]) {
  return put_bytes(out, text, N - 1);
}

char* put_account(char* out, const WalkedEntry& entry, const ExportNames& names) {
  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  if (entry.has_slot) return put_short_text(out, names.account[category][subcategory]);
  out = put_literal(out, UNKNOWN_ROOT);
  out = put_code(out, category);
  return put_code(out, subcategory);
}

// The amount after an account name, and the line end.
char* put_posting_end(char* out, int64_t amount) {
  out = put_literal(out, AMOUNT_GAP);
  out = put_decimal(out, amount);
  *out++ = '\n';
  return out;
}

}  // namespace

char* put_transaction(char* out, const WalkedEntry& entry, const ExportNames& names) {
  const LedgerRecord& record = entry.record;
  out = put_iso_date(out, entry.year, entry.month, entry.day != 0 ? entry.day : 1);
  char description[DESCRIPTION_BYTES];
  const std::size_t description_length = put_description(record, description);
  if (description_length != 0) {
    *out++ = ' ';
    out = put_bytes(out, description, description_length);
  }
  *out++ = '\n';

  if (entry.day == 0) {
    out = put_literal(out, STORED_DATE_COMMENT);
    const StoredDate stored = stored_date_of(record);
    char text[EXPORT_TEXT_BYTES_PER_BYTE * sizeof stored.bytes];
    out = put_bytes(out, text, cp932_to_utf8_text(stored.bytes, sizeof stored.bytes, text));
    *out++ = '\n';
  }

  const int64_t stored_amount = entry.codes.amount;
  out = put_literal(out, POSTING_INDENT);
  out = put_account(out, entry, names);
  out = put_posting_end(out, -stored_amount);
  out = put_literal(out, POSTING_INDENT);
  out = put_literal(out, JOURNAL_CASH_ACCOUNT);
  out = put_posting_end(out, stored_amount);
  *out++ = '\n';
  return out;
}

void write_journal(EntryWalk& walk, const ExportNames& names, OutputFile& out) {
  WalkedEntry entry;
  while (walk.next(entry)) {
    char* transaction = out.reserve(TRANSACTION_MAX_BYTES);
    out.advance(static_cast<std::size_t>(put_transaction(transaction, entry, names) - transaction));
  }
}
