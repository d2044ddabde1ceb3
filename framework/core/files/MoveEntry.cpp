#include "framework/core/files/MoveEntry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "framework/core/files/Companion.h"
#include "framework/core/files/FileHandle.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/threads/Baton.h"

namespace framework {
namespace {

// The rename itself, never replacing.
bool Rename(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
  const char* from = name.c_str();
  const char* to = newName.c_str();
#ifdef __APPLE__
  return renameatx_np(fromFolder, from, toFolder, to, RENAME_EXCL) == 0;
#else
  if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  struct stat info {};
  if (fstatat(fromFolder, from, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    if (linkat(fromFolder, from, toFolder, to, 0) == 0) {
      if (unlinkat(fromFolder, from, 0) == 0) return true;
      const int error = errno;
      unlinkat(toFolder, to, 0);
      errno = error;
      return false;
    }
    if (errno == EEXIST) return false;
  }
  struct stat existing {};
  if (fstatat(toFolder, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return renameat(fromFolder, from, toFolder, to) == 0;
#endif
}

// The companion's name beside the entry `name` (a name, or a path).
std::string CompanionOf(const std::string& name) {
  const std::filesystem::path entry(name);
  return (entry.parent_path() / (std::string(companion::kPrefix) + entry.filename().string())).string();
}

// Whether the entry `name` of the folder open as folder lies on a disk that
// keeps stand-ins (ForeignDisk.h), and whether it has a well-formed
// companion there.
struct Beside {
  bool standIns = false;
  bool companion = false;
};
Beside LookBeside(int folder, const std::string& name) {
  const std::filesystem::path entry(name);
  const std::string holder = entry.has_parent_path() ? entry.parent_path().string() : ".";
  const FileHandle inside(openat(folder, holder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!inside.valid() || !foreign::HoldsStandIns(inside.get())) return {};
  return {true, foreign::ReadCompanion(inside.get(), entry.filename().string()).has_value()};
}

}  // namespace

bool MoveEntry(int fromFolder, const std::string& name, int toFolder, const std::string& newName) {
  BatonReleaser outside;
  const Beside beside = LookBeside(fromFolder, name);
  if (!beside.standIns) return Rename(fromFolder, name, toFolder, newName);
  // The companion goes first and comes back should the item not follow.
  const std::string companion = CompanionOf(name);
  const std::string newCompanion = CompanionOf(newName);
  if (beside.companion && !Rename(fromFolder, companion, toFolder, newCompanion)) return false;
  // A FUSE driver for FAT may lose a folder's contents as it renames the
  // folder (fusefat does): every move there is checked, and such a loss
  // fails it rather than pass for a move.
  const std::optional<std::size_t> before = foreign::CountNames(fromFolder, name);
  if (Rename(fromFolder, name, toFolder, newName)) {
    if (!before || foreign::CountNames(toFolder, newName) == before) return true;
    errno = EIO;
    return false;
  }
  const int error = errno;
  if (beside.companion) Rename(toFolder, newCompanion, fromFolder, companion);
  errno = error;
  return false;
}

bool ExchangeEntries(int fromFolder, const std::string& name, int toFolder, const std::string& otherName) {
  BatonReleaser outside;
  // An exchange would leave the companions behind: the caller moves the
  // two by renames instead, which take them along.
  if (LookBeside(fromFolder, name).companion || LookBeside(toFolder, otherName).companion) {
    errno = EOPNOTSUPP;
    return false;
  }
#ifdef __APPLE__
  return renameatx_np(fromFolder, name.c_str(), toFolder, otherName.c_str(), RENAME_SWAP) == 0;
#else
  return renameat2(fromFolder, name.c_str(), toFolder, otherName.c_str(), RENAME_EXCHANGE) == 0;
#endif
}

}  // namespace framework
