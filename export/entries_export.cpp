// Writing the entries CSV.
#include "export/entries_export.h"

#include <cstring>

#include "export/csv.h"
#include "export/export_text.h"

// Each walked entry becomes one CSV record, written field by field into a block reserved for the
// longest record, after an optional byte-order mark and the header. An entry without a day gets an
// empty date, but its stored date bytes are still written. Names are looked up only for codes that
// have a place in the table and are otherwise left empty, while the codes themselves are written
// regardless.
char* put_entry_row(char* out, const WalkedEntry& entry, const ExportNames& names) {
  const LedgerRecord& record = entry.record;
  if (entry.day != 0) out = put_iso_date(out, entry.year, entry.month, entry.day);
  *out++ = ',';
  // The four date bytes as stored (month and day side by side); digits,
  // as the host ledger writes them, need no conversion.
  const StoredDate stored = stored_date_of(record);
  bool digits = true;
  for (char c : stored.bytes) digits &= c >= '0' && c <= '9';
  if (digits) {
    std::memcpy(out, stored.bytes, sizeof stored.bytes);
    out += sizeof stored.bytes;
  } else {
    // Trailing spaces and the unguarded form are kept, so the field shows the stored bytes rather
    // than a tidied text.
    out = put_csv_text_field(out, stored.bytes, sizeof stored.bytes, TrailingSpaces::KEPT, CsvText::RAW);
  }
  *out++ = ',';

  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  out = put_code(out, category);
  *out++ = ',';
  // Place 0 holds the category's own name, which is written even if the sub-category has no slot.
  if (has_table_slot(category)) out = put_short_text(out, names.csv[category][0]);
  *out++ = ',';
  out = put_code(out, subcategory);
  *out++ = ',';
  if (entry.has_slot) out = put_short_text(out, names.csv[category][subcategory]);
  *out++ = ',';
  out = put_decimal(out, entry.codes.amount);
  *out++ = ',';
  out = put_csv_text_field(out, record.note, sizeof record.note, TrailingSpaces::REMOVED, names.csv_text);
  *out++ = ',';
  // The copy may run past the name, but the end moves only by its real length, so the next fields
  // overwrite the surplus.
  std::memcpy(out, entry.file_name, FILE_NAME_BYTES);  // the whole block: a fixed copy
  out += entry.file_name_length;
  *out++ = ',';
  out = put_decimal(out, entry.number);
  std::memcpy(out, CSV_RECORD_END, 2);
  return out + 2;
}

void write_entries_csv(EntryWalk& walk, const ExportNames& names, bool bom, OutputFile& out) {
  if (bom) out.write(UTF8_BYTE_ORDER_MARK, sizeof UTF8_BYTE_ORDER_MARK - 1);
  out.write(ENTRIES_CSV_HEADER, sizeof ENTRIES_CSV_HEADER - 1);
  WalkedEntry entry;
  while (walk.next(entry)) {
    char* row = out.reserve(ENTRY_ROW_MAX_BYTES);
    out.advance(static_cast<std::size_t>(put_entry_row(row, entry, names) - row));
  }
}
