// The metadata step of the copy: extended attributes, owner, mode and times
// set on the copy where its disk holds them, and where it does not (FAT and
// exFAT sticks) the attributes and the mode kept in the item's companion
// instead; from such a disk, what its companion kept. Part of the copy
// (TreeCopier.h).
#include "framework/core/files/TreeCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/files/Companion.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/threads/Baton.h"

namespace framework::copytree {
namespace {

#ifdef __APPLE__
constexpr int kNoAttribute = ENOATTR;
#else
constexpr int kNoAttribute = ENODATA;
#endif

#ifdef __APPLE__
ssize_t ListAttributes(int fd, char* names, std::size_t size) { return flistxattr(fd, names, size, 0); }
ssize_t GetAttribute(int fd, const char* name, void* value, std::size_t size) {
  return fgetxattr(fd, name, value, size, 0, 0);
}
int SetAttribute(int fd, const char* name, const void* value, std::size_t size) {
  return fsetxattr(fd, name, value, size, 0, 0);
}
// macOS keeps the Finder's information and resource forks as attributes of
// its own; every one goes with the copy.
bool CopiedAttribute(const char*) { return true; }
#else
ssize_t ListAttributes(int fd, char* names, std::size_t size) { return flistxattr(fd, names, size); }
ssize_t GetAttribute(int fd, const char* name, void* value, std::size_t size) {
  return fgetxattr(fd, name, value, size);
}
int SetAttribute(int fd, const char* name, const void* value, std::size_t size) {
  return fsetxattr(fd, name, value, size, 0);
}
// The user's attributes, FinderInfo among them; security labels and access
// lists belong to the destination machine's policy.
bool CopiedAttribute(const char* name) { return std::strncmp(name, "user.", 5) == 0; }
#endif

}  // namespace

mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "re");
  mode_t mask = 022;
  if (!status) return mask;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(status);
  return mask;
}

bool TreeCopier::CopyMetadata(int in, FileHandle& out, const struct stat& info, const Metadata* stored,
                              const Target& target) {
  // Attributes before the mode: a read-only mode would forbid writing them.
  Metadata pending;
  return CopyAttributes(in, out.get(), stored, pending) && SetOwnerModeTimes(out.get(), info, stored, pending) &&
         (out.Close() || Writing()) && WriteCompanion(target, pending);
}

bool TreeCopier::WriteCompanion(const Target& target, const Metadata& pending) {
  // Only a stick of the Mac's kind gets companions: on another disk without
  // attributes (a network share, say) a "._" file would be one more file in
  // the person's folder, and what it cannot hold is let go as before.
  if (pending.Empty() || !toStandIns_) return true;
  OutsideBaton outside;
  const std::string name = std::string(companion::kPrefix) + target.name;
  if (!foreign::WriteNewFile(target.folder, name, companion::Encode(pending), nullptr)) {
    // The companion's name taken: an item of the person's holds it.
    if (errno == EEXIST) return NameTwin();
    return Writing();
  }
  if (target.Top()) topCompanion_ = name;
  return true;
}

bool TreeCopier::ReadAttributes(int in, std::vector<std::pair<std::string, std::string>>& attributes) {
  ssize_t length = ListAttributes(in, nullptr, 0);
  while (length > 0) {
    attributeNames_.resize(static_cast<std::size_t>(length));
    length = ListAttributes(in, attributeNames_.data(), attributeNames_.size());
    if (length >= 0 || errno != ERANGE) break;
    length = ListAttributes(in, nullptr, 0);  // one was added meanwhile
  }
  if (length < 0) return foreign::CannotHoldAttributes(errno) || Reading();

  for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
    const char* name = attributeNames_.data() + at;
    at += std::strlen(name) + 1;
    if (!CopiedAttribute(name)) continue;
    ssize_t size = GetAttribute(in, name, nullptr, 0);
    while (size >= 0) {
      attributeValue_.resize(static_cast<std::size_t>(size) + 1);
      size = GetAttribute(in, name, attributeValue_.data(), attributeValue_.size());
      if (size >= 0 || errno != ERANGE) break;
      size = GetAttribute(in, name, nullptr, 0);
    }
    if (size < 0 && errno == kNoAttribute) continue;  // removed meanwhile
    if (size < 0) return Reading();
    attributes.emplace_back(name, std::string(attributeValue_.data(), static_cast<std::size_t>(size)));
  }
  return true;
}

bool TreeCopier::CopyAttributes(int in, int out, const Metadata* stored, Metadata& pending) {
  std::vector<std::pair<std::string, std::string>> attributes;
  if (fromStandIns_) {
    if (stored) attributes = stored->attributes;
  } else if (!ReadAttributes(in, attributes)) {
    return false;
  }
  for (auto& attribute : attributes) {
    if (holdsAttributes_) {
      if (SetAttribute(out, attribute.first.c_str(), attribute.second.data(), attribute.second.size()) == 0) continue;
      if (!foreign::CannotHoldAttributes(errno)) return Writing();
      holdsAttributes_ = false;
    }
    pending.attributes.push_back(std::move(attribute));
  }
  return true;
}

mode_t TreeCopier::ModeOf(const struct stat& info, const Metadata* stored) const {
  if (!fromStandIns_) return info.st_mode & 07777;
  if (stored && stored->mode) return static_cast<mode_t>(*stored->mode);
  // The disk's own modes are its mount's mask, or all open (through FUSE),
  // nothing of the item's.
  return DefaultMode(info);
}

bool TreeCopier::SetOwnerModeTimes(int fd, const struct stat& info, const Metadata* stored, Metadata& pending) {
  // The owner first: changing it clears the set-id bits that the mode then
  // puts back. A disk that keeps stand-ins has no owners, to take or to give.
  if (root_ && !fromStandIns_ && !toStandIns_ && fchown(fd, info.st_uid, info.st_gid) != 0 && !CannotHold(errno)) {
    return Writing();
  }
  const mode_t mode = ModeOf(info, stored);
  if (holdsModes_) {
    struct stat made {};
    if (fchmod(fd, mode) != 0) {
      if (!CannotHold(errno)) return Writing();
      holdsModes_ = false;
    } else if (fstat(fd, &made) == 0 && (made.st_mode & 0777) != (mode & 0777)) {
      // Taken without a word but not kept (exFAT through FUSE shows every
      // item open to all).
      holdsModes_ = false;
    }
  }
  // Kept in the companion where it differs from what the umask gives an
  // item that has none.
  if (!holdsModes_ && mode != DefaultMode(info)) pending.mode = mode;
  const Times times = TimesOf(info);
  return futimens(fd, times.times) == 0 || CannotHold(errno) || Writing();
}

bool TreeCopier::SetOwnerModeTimesAt(int folder, const std::string& name, const struct stat& info) {
  if (root_ && fchownat(folder, name.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW) != 0 &&
      !CannotHold(errno)) {
    return Writing();
  }
  if (fchmodat(folder, name.c_str(), info.st_mode & 07777, 0) != 0 && !CannotHold(errno)) return Writing();
  const Times times = TimesOf(info);
  return utimensat(folder, name.c_str(), times.times, AT_SYMLINK_NOFOLLOW) == 0 || CannotHold(errno) || Writing();
}

}  // namespace framework::copytree
