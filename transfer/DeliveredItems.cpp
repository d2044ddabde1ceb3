#include "transfer/DeliveredItems.h"

#include <sys/stat.h>

#include <optional>

namespace {

// The entry itself, a link not followed; nothing when the disk finds none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> IdentityAt(const framework::FolderItemPtr& at) {
  struct stat info {};
  if (!at || lstat(at->PosixPath().c_str(), &info) != 0) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{info.st_dev, info.st_ino};
}

}  // namespace

void DeliveredItems::Add(const framework::FolderItemPtr& at) {
  if (const auto identity = IdentityAt(at)) entries_.insert(*identity);
}

bool DeliveredItems::Holds(const framework::FolderItemPtr& at) const {
  const auto identity = IdentityAt(at);
  return identity && entries_.contains(*identity);
}
