// Writing the entries CSV.
#include "export/entries_export.h"

#include <cstring>

#include "export/csv.h"
#include "export/export_text.h"
#include "host/utf8_text.h"

namespace {

char* put_string(char* out, const std::string& text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

char* put_iso_date(char* out, int year, int month, int day) {
  out[0] = static_cast<char>('0' + year / 1000 % 10);
  out[1] = static_cast<char>('0' + year / 100 % 10);
  out[2] = static_cast<char>('0' + year / 10 % 10);
  out[3] = static_cast<char>('0' + year % 10);
  out[4] = '-';
  out[5] = static_cast<char>('0' + month / 10);
  out[6] = static_cast<char>('0' + month % 10);
  out[7] = '-';
  out[8] = static_cast<char>('0' + day / 10);
  out[9] = static_cast<char>('0' + day % 10);
  return out + 10;
}

char* put_entry_row(char* out, const WalkedEntry& entry, const ExportNames& names) {
  const LedgerRecord& record = entry.record;
  if (entry.day != 0) out = put_iso_date(out, entry.year, entry.month, entry.day);
  *out++ = ',';

  // The four date bytes as stored (month and day side by side).
  char text[EXPORT_TEXT_BYTES_PER_BYTE * sizeof record.note];
  const StoredDate stored = stored_date_of(record);
  std::size_t size = cp932_to_utf8_text(stored.bytes, sizeof stored.bytes, text);
  out = put_csv_field(out, std::string_view(text, size));
  *out++ = ',';

  const int category = entry.codes.category;
  const int subcategory = entry.codes.subcategory;
  out = put_code(out, category);
  *out++ = ',';
  if (has_slot(category)) out = put_string(out, names.csv[category][0]);
  *out++ = ',';
  out = put_code(out, subcategory);
  *out++ = ',';
  if (entry.has_slot) out = put_string(out, names.csv[category][subcategory]);
  *out++ = ',';
  out = put_decimal(out, entry.codes.amount);
  *out++ = ',';
  size = put_text_field(record.note, sizeof record.note, text);
  out = put_csv_field(out, std::string_view(text, size));
  *out++ = ',';
  const std::size_t name_length = std::strlen(entry.file_name);
  std::memcpy(out, entry.file_name, name_length);
  out += name_length;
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
