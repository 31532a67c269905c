// Putting each month's entries in date order.
#include "export/dated_walk.h"

#include <cstring>

namespace {

constexpr int LAST_DAY = 31;

}  // namespace

DatedWalk::DatedWalk(EntryWalk& walk, const char* file_prefix, std::size_t buffered_entries)
    : walk_(walk), prefix_(file_prefix), buffered_limit_(buffered_entries) {}

// Takes the next month from the walk: into memory, put in order by a
// counting sort over the days (stable, so one day keeps its file order),
// or, past the limit, to be read again one day at a time.
bool DatedWalk::start_month() {
  month_.clear();
  order_.clear();
  at_ = 0;
  rereading_ = false;
  if (!has_ahead_) {
    if (walk_done_ || !walk_.next(ahead_)) {
      walk_done_ = true;
      return false;
    }
  }
  has_ahead_ = false;
  month_serial_ = month_serial_of(ahead_);
  // The walk's own copy of the name changes when it opens the next month.
  std::memcpy(file_name_, ahead_.file_name, FILE_NAME_BYTES);
  month_.push_back(ahead_);
  WalkedEntry entry;
  while (walk_.next(entry)) {
    if (month_serial_of(entry) != month_serial_) {
      ahead_ = entry;
      has_ahead_ = true;
      break;
    }
    if (!rereading_ && month_.size() == buffered_limit_) {
      rereading_ = true;
      month_.clear();
      month_.shrink_to_fit();
    }
    if (!rereading_) month_.push_back(entry);
  }
  if (!has_ahead_) walk_done_ = true;
  if (rereading_) {
    day_ = 0;
    reread_.reset();
    return true;
  }

  std::size_t starts[LAST_DAY + 2] = {};
  for (const WalkedEntry& held : month_) ++starts[dated_day_of(held) + 1];
  for (int day = 1; day <= LAST_DAY + 1; ++day) starts[day] += starts[day - 1];
  order_.resize(month_.size());
  for (std::size_t i = 0; i < month_.size(); ++i) order_[starts[dated_day_of(month_[i])]++] = i;
  return true;
}

bool DatedWalk::next_rereading(WalkedEntry& entry) {
  for (;;) {
    if (reread_) {
      while (reread_->next(entry)) {
        if (dated_day_of(entry) == day_) return true;
      }
      reread_.reset();
    }
    if (day_ == LAST_DAY) return false;
    ++day_;
    reread_.emplace(prefix_, MonthRange{month_serial_, month_serial_});
  }
}

bool DatedWalk::next(WalkedEntry& entry) {
  for (;;) {
    if (rereading_) {
      if (next_rereading(entry)) return true;
      rereading_ = false;
    } else if (at_ < order_.size()) {
      entry = month_[order_[at_++]];
      entry.file_name = file_name_;
      return true;
    }
    if (!start_month()) return false;
  }
}
