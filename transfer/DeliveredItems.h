// What one transfer run has put in place so far, known by what the disk
// says each entry is (its device and inode), never by its name: on a disk
// that ignores letter case "notes" finds the "Notes" this run delivered, and
// on any other disk it is another item.
//
// A later item of the same run that would land on one of these is refused:
// the replace and keep choices are about what was there before the run,
// and what the run itself brought never gives way to, nor silently stands
// in for, a second item of that name.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "framework/core/files/FolderItem.h"

class DeliveredItems {
 public:
  // Records the entry now standing at `at` as this run's.
  void Add(const framework::FolderItemPtr& at);
  // Whether the entry the disk finds at `at` is one this run delivered.
  bool Holds(const framework::FolderItemPtr& at) const;
  void Clear() { entries_.clear(); }

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> entries_;
};
