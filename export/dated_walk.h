// The entries of an entry walk in date order, as the journal and the
// Beancount ledger list them: month by month as the walk gives them, and
// within a month by day, the entries of one day in their order in the file
// (an entry without a real day counts as the first of its month, the date
// the writers give it). The host ledger keeps a month's entries in the
// order they were typed in, which need not be the order of their days.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "export/entry_walk.h"

// A month of up to this many entries is put in order in memory (about 100
// bytes an entry); a larger one is read again from its file once for each
// day, so that no month file, however large, needs more memory than this.
inline constexpr std::size_t DATED_WALK_BUFFERED_ENTRIES = std::size_t{1} << 18;

class DatedWalk {
 public:
  // file_prefix is the one `walk` was made with (DataDir + "LEDGRIX.").
  DatedWalk(EntryWalk& walk, const char* file_prefix, std::size_t buffered_entries = DATED_WALK_BUFFERED_ENTRIES);
  bool next(WalkedEntry& entry);

 private:
  bool start_month();
  bool next_rereading(WalkedEntry& entry);

  EntryWalk& walk_;
  const char* prefix_;
  std::size_t buffered_limit_;
  WalkedEntry ahead_{};  // the first entry of the month after the one in hand
  bool has_ahead_ = false;
  bool walk_done_ = false;
  // The month in hand, when it is held in memory: its entries in file
  // order, and their places in date order.
  std::vector<WalkedEntry> month_;
  std::vector<std::size_t> order_;
  std::size_t at_ = 0;
  char file_name_[FILE_NAME_BYTES] = {};
  // The month in hand, when it is read again day by day.
  bool rereading_ = false;
  int month_serial_ = 0;
  int day_ = 0;
  std::optional<EntryWalk> reread_;
};

// The month of an entry as a serial number (year since 1900 * 12 + month - 1).
inline int month_serial_of(const WalkedEntry& entry) { return (entry.year - 1900) * 12 + entry.month - 1; }

// The day an entry is dated: its stored day, or the first for one without.
inline int dated_day_of(const WalkedEntry& entry) { return entry.day != 0 ? entry.day : 1; }
