// Writing the Beancount ledger.
#include "export/beancount_export.h"

#include <cstring>
#include <string>

#include "export/csv.h"
#include "export/export_text.h"
#include "files/utf8_text.h"

namespace {

// Each walked entry becomes the open directives its accounts still need, then a dated transaction
// whose postings are offset by one on cash. The put_ helpers write at `out` and return the new
// end, so calls chain; none checks bounds, and the block reserved for the entry has to hold
// everything. The set of opened accounts and the cash flag last for the whole run, and since the
// walk gives entries in date order, an account's open carries the date of its earliest
// transaction.
constexpr char POSTING_INDENT[] = "  ";
constexpr char OPEN[] = " open ";
constexpr char COMMODITY[] = " JPY";
constexpr char TRANSACTION_FLAG[] = " * \"";
constexpr char SOURCE_KEY[] = "  source: \"";
constexpr char STORED_DATE_KEY[] = "  stored_date: \"";
constexpr char UNKNOWN_ROOT[] = "Assets:Unknown:C";

char* put_bytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

template <std::size_t N>
char* put_literal(char* out, const char (&text)[N]) {
  // N counts the terminating zero, which must not reach the ledger: " open " has N = 7 and writes
  // 6 bytes.
  return put_bytes(out, text, N - 1);
}

char* put_string(char* out, std::string_view text) { return put_bytes(out, text.data(), text.size()); }

// Codes without a slot may be negative: "Assets:Unknown:C25-S01",
// "Assets:Unknown:C-5-S01", the letters keeping each component's start a
// capital.
char* put_account(char* out, int account_class, const WalkedEntry& entry, const ExportNames& names) {
  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  // The name table is indexed by both codes, so it is read only for an entry with a slot; other
  // codes are spelled out below.
  if (entry.has_slot) return put_short_text(out, names.bean_account[account_class][category][subcategory]);
  out = put_literal(out, UNKNOWN_ROOT);
  out = put_code(out, category);
  out = put_literal(out, "-S");
  return put_code(out, subcategory);
}

char* put_open(char* out, const WalkedEntry& entry, const char* account_start, std::size_t account_length) {
  out = put_iso_date(out, entry.year, entry.month, dated_day_of(entry));
  out = put_literal(out, OPEN);
  out = put_bytes(out, account_start, account_length);
  out = put_literal(out, COMMODITY);
  *out++ = '\n';
  return out;
}

char* put_posting(char* out, const char* account_start, std::size_t account_length, int64_t amount) {
  out = put_literal(out, POSTING_INDENT);
  out = put_bytes(out, account_start, account_length);
  out = put_literal(out, "  ");
  out = put_decimal(out, amount);
  out = put_literal(out, COMMODITY);
  *out++ = '\n';
  return out;
}

}  // namespace

char* put_bean_transaction(char* out, const WalkedEntry& entry, const ExportNames& names, AccountsSeen& opened,
                           bool& cash_open) {
  const LedgerRecord& record = entry.record;
  // An entry without a slot still gets one posting, in class 0 with share 1, so cash has something
  // to balance against.
  const CategoryBooking booking =
      entry.has_slot ? names.booking[entry.codes.category] : CategoryBooking{{1, 0, 0}};  // counted nowhere

  // Each account's name, written once into a scratch block.
  char accounts[ACCOUNT_CLASSES][SHORT_TEXT_BYTES + 64];
  std::size_t lengths[ACCOUNT_CLASSES] = {};
  bool opening = false;
  for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
    if (booking.share[c] == 0) continue;
    // The name is built even when the account is already open, because the posting loop below
    // needs the text; a class with share 0 leaves its block unwritten, and that loop skips it too.
    lengths[c] = static_cast<std::size_t>(put_account(accounts[c], c, entry, names) - accounts[c]);
    // Asking also records the account, so the open directive has to follow whenever the answer is
    // true.
    if (!opened.first_use(c, entry.codes.category, entry.codes.subcategory)) continue;
    out = put_open(out, entry, accounts[c], lengths[c]);
    opening = true;
  }
  if (!cash_open) {
    out = put_open(out, entry, BEAN_CASH_ACCOUNT, sizeof BEAN_CASH_ACCOUNT - 1);
    cash_open = true;
    opening = true;
  }
  if (opening) *out++ = '\n';

  out = put_iso_date(out, entry.year, entry.month, dated_day_of(entry));
  out = put_literal(out, TRANSACTION_FLAG);
  char note[EXPORT_TEXT_BYTES_PER_BYTE * sizeof record.note];
  out =
      put_string(out, bean_string_text(std::string_view(note, put_text_field(record.note, sizeof record.note, note))));
  *out++ = '"';
  *out++ = '\n';

  out = put_literal(out, SOURCE_KEY);
  out = put_bytes(out, entry.file_name, entry.file_name_length);
  *out++ = '#';
  out = put_decimal(out, entry.number);
  *out++ = '"';
  *out++ = '\n';
  // The transaction is dated the first of the month in this case, so the stored bytes are kept as
  // metadata.
  if (entry.day == 0) {
    out = put_literal(out, STORED_DATE_KEY);
    const StoredDate stored = stored_date_of(record);
    char text[EXPORT_TEXT_BYTES_PER_BYTE * sizeof stored.bytes];
    out = put_string(
        out, bean_string_text(std::string_view(text, cp932_to_utf8_text(stored.bytes, sizeof stored.bytes, text))));
    *out++ = '"';
    *out++ = '\n';
  }

  const int64_t stored_amount = entry.codes.amount;
  for (int c = 0; c < ACCOUNT_CLASSES; ++c) {
    // Each class takes the opposite of the stored amount, times its share: 500 with share 1 gives
    // -500 here and 500 on cash. The transaction sums to zero as long as the shares add up to 1.
    if (booking.share[c] != 0) out = put_posting(out, accounts[c], lengths[c], -booking.share[c] * stored_amount);
  }
  out = put_posting(out, BEAN_CASH_ACCOUNT, sizeof BEAN_CASH_ACCOUNT - 1, stored_amount);
  *out++ = '\n';
  return out;
}

void write_beancount(DatedWalk& walk, const ExportNames& names, OutputFile& out) {
  out.write(BEAN_HEADER, sizeof BEAN_HEADER - 1);
  AccountsSeen opened;
  bool cash_open = false;
  WalkedEntry entry;
  while (walk.next(entry)) {
    char* transaction = out.reserve(BEAN_TRANSACTION_MAX_BYTES);
    out.advance(
        static_cast<std::size_t>(put_bean_transaction(transaction, entry, names, opened, cash_open) - transaction));
  }
}
