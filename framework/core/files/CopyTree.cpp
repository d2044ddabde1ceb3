// The walk over the tree behind CopyInto: the item at the top, then each
// folder's items one after the other by directory handles, so that a tree
// deeper than a path can name is copied whole; the second name of an item
// with several becomes a link to the first copy. What is done with each
// file, link or folder's metadata lives beside it (TreeCopier.h).
#include "framework/core/files/CopyTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "framework/core/files/FileHandle.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/files/ForeignNames.h"
#include "framework/core/files/RemoveTree.h"
#include "framework/core/files/TreeCopier.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/StopRequest.h"

namespace framework::copytree {

namespace fs = std::filesystem;
using Fd = FileHandle;

bool TreeCopier::Run(const fs::path& source, const fs::path& destinationFolder) {
  top_ = source.filename().string();
  sourceParent_ = source.parent_path();
  current_ = top_;
  if (top_.empty() || top_ == "." || top_ == "..") {
    errno = EINVAL;
    return Reading();
  }

  Fd sourceParent;
  Fd destination;
  {
    OutsideBaton outside;
    struct stat info {};
    if (lstat(source.c_str(), &info) != 0) return Reading();
    if (S_ISDIR(info.st_mode)) {
      // A folder copied into itself would never end.
      std::error_code error;
      const fs::path from = fs::canonical(source, error);
      if (error) return Reading();
      const fs::path into = fs::canonical(destinationFolder, error);
      if (error) return Writing();
      if (std::mismatch(from.begin(), from.end(), into.begin(), into.end()).first == from.end()) return IntoItself();
    }
    sourceParent = Fd(open(sourceParent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceParent.valid()) return Reading();
    destination = Fd(open(destinationFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!destination.valid()) return Writing();
  }
  destinationRoot_ = destination.get();
  std::optional<Metadata> stored;
  {
    OutsideBaton outside;
    fromStandIns_ = foreign::HoldsStandIns(sourceParent.get());
    toStandIns_ = foreign::HoldsStandIns(destination.get());
    // Such a disk shows its mount's mask as every item's mode, and the
    // kernel's drivers take a mode they cannot keep without a word: a mode
    // that matches by chance says nothing of the next item's, so every
    // mode goes into the companion.
    holdsModes_ = !toStandIns_;
    if (fromStandIns_) stored = foreign::ReadCompanion(sourceParent.get(), top_);
  }
  Target target{destination.get(), top_, ""};
  if (CopyItem(sourceParent.get(), top_, target, top_, stored ? &*stored : nullptr)) return true;
  if (createdTop_) RemoveAt(destination.get(), top_);
  if (!topCompanion_.empty()) unlinkat(destination.get(), topCompanion_.c_str(), 0);
  errno = failure_.error;  // the reason, for the caller; the clean-up must not change it
  return false;
}

bool TreeCopier::CopyItem(int sourceFolder, const std::string& name, Target target, const std::string& relative,
                          const Metadata* stored) {
  current_ = relative;
  // Asked with the baton held, before each item, the first one included.
  if (StopRequested()) return Stopped();
  OutsideBaton outside;
  struct stat info {};
  if (fstatat(sourceFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Reading();
  if (S_ISDIR(info.st_mode)) return CopyFolder(sourceFolder, name, info, target, relative, stored, outside);

  const std::pair<dev_t, ino_t> identity{info.st_dev, info.st_ino};
  const auto first = info.st_nlink > 1 && holdsHardLinks_ ? linked_.find(identity) : linked_.end();
  if (first != linked_.end()) {
    if (LinkToFirstCopy(first->second, target)) {
      Created(target);
      return true;
    }
    if (!foreign::CannotHold(errno) && errno != EMLINK) return Writing();
    holdsHardLinks_ = false;  // a second copy, then, and for every other name
  }
  bool copied = false;
  if (const std::optional<std::string> link = LinkFileTarget(sourceFolder, name, info)) {
    copied = MakeLink(*link, info, target);
  } else if (S_ISREG(info.st_mode)) {
    copied = CopyFile(sourceFolder, name, target, stored, outside);
  } else if (S_ISLNK(info.st_mode)) {
    copied = CopyLink(sourceFolder, name, info, target);
  } else {
    copied = CopySpecial(info, target);
  }
  if (copied && info.st_nlink > 1) linked_.emplace(identity, target.Relative());
  return copied;
}

bool TreeCopier::CopyFolder(int sourceFolder, const std::string& name, const struct stat& info, Target& target,
                            const std::string& relative, const Metadata* stored, OutsideBaton& outside) {
  Fd in(openat(sourceFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.valid()) return Reading();
  std::vector<std::string> names;
  if (!ReadNames(in.get(), names)) return Reading();
  std::map<std::string, Metadata> companions;
  if (fromStandIns_) {
    std::sort(names.begin(), names.end());
    TakeCompanions(in.get(), names, companions);
  }
  // The folder copied from is the copy being made: the destination lies
  // inside the item by a way the check of paths cannot see (a mount).
  if (std::pair{info.st_dev, info.st_ino} == topCopy_) return IntoItself();
  // Only the owner may enter while the contents arrive; the folder's own
  // mode follows when they are in.
  if (!MakeNamed(target, [&](const char* made) { return mkdirat(target.folder, made, S_IRWXU) == 0; })) {
    return false;
  }
  Fd out(openat(target.folder, target.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!out.valid()) return Writing();
  if (target.Top()) {
    struct stat made {};
    if (fstat(out.get(), &made) != 0) return Writing();
    topCopy_ = {made.st_dev, made.st_ino};
  }
  outside.Return();

  for (const std::string& child : names) {
    Yield();
    const auto held = companions.find(child);
    // Onto such a disk a name takes the Mac's spelling there from the
    // start: a disk may also take a name without a word and keep another
    // (the kernel's FAT drops a trailing dot).
    std::string as = fromStandIns_ ? foreignnames::FromDisk(child) : child;
    if (toStandIns_) as = foreignnames::ToDisk(as);
    const Target inner{out.get(), as, target.Relative()};
    if (!CopyItem(in.get(), child, inner, relative + "/" + child, held == companions.end() ? nullptr : &held->second)) {
      return false;
    }
  }

  current_ = relative;
  OutsideBaton finishing;
  // The times last: adding the contents changed the folder's.
  return CopyMetadata(in.get(), out, info, stored, target);
}

bool TreeCopier::LinkToFirstCopy(const std::string& first, const Target& target) {
  // The way to the first copy is taken one folder at a time, by handles: in
  // a tree deeper than a path can name, its path is too long for any call.
  Fd folder;
  int at = destinationRoot_;
  std::size_t start = 0;
  for (std::size_t slash = first.find('/'); slash != std::string::npos; slash = first.find('/', start)) {
    folder = Fd(openat(at, first.substr(start, slash - start).c_str(), kFolderPlace | O_NOFOLLOW));
    if (!folder.valid()) return false;
    at = folder.get();
    start = slash + 1;
  }
  return linkat(at, first.c_str() + start, target.folder, target.name.c_str(), 0) == 0;
}

bool TreeCopier::CopySpecial(const struct stat& info, Target& target) {
#ifdef __APPLE__
  (void)info;
  (void)target;
  errno = ENOTSUP;
  return Reading();  // pipes and devices have no place in what is migrated
#else
  // Pipes and sockets are made anew as names; devices only where the
  // system allows it (it fails the copy elsewhere): only the administrator
  // may make one.
  // A disk that keeps stand-ins has no such items (and its FUSE driver may
  // leave a file behind where it fails to make one).
  if (toStandIns_) {
    errno = EOPNOTSUPP;
    return Writing();
  }
  if (mknodat(target.folder, target.name.c_str(), (info.st_mode & S_IFMT) | S_IRUSR | S_IWUSR, info.st_rdev) != 0) {
    const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    if (errno == EPERM && device && !root_) return Failed(Failure::Kind::AdministratorOnly);
    if (foreign::CannotHold(errno)) {
      errno = EOPNOTSUPP;
      return Writing();
    }
    return MakeFailed(target);
  }
  Created(target);
  return SetOwnerModeTimesAt(target.folder, target.name, info);
#endif
}

bool CopyInto(const fs::path& source, const fs::path& destinationFolder, Failure* failure) {
  TreeCopier copier;
  if (copier.Run(source, destinationFolder)) return true;
  if (failure) *failure = copier.failure();
  errno = copier.failure().error;
  return false;
}

}  // namespace framework::copytree
