// Links and names on the way to and from disks that keep stand-ins (FAT
// and exFAT sticks): a link made as a link, or as a link file where the
// disk holds none, and a link file read back as its link; a name the disk refuses made in the Mac's spelling for
// it, and the cause told where neither goes; the companions of a folder's
// items read apart from its names. Part of the copy (TreeCopier.h).
#include "framework/core/files/TreeCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/files/Companion.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/files/ForeignNames.h"
#include "framework/core/files/LinkFile.h"

namespace framework::copytree {
namespace {

// The answers of a disk that does not take a name: FAT's kernel drivers
// answer EINVAL (the kernel's exFAT EILSEQ or EOVERFLOW for a name that is
// not UTF-8, by where its bytes break), the FUSE drivers ENOENT or EPERM.
bool NameRefusedError(int error) {
  return error == EINVAL || error == ENOENT || error == EPERM || error == EILSEQ || error == EOVERFLOW ||
         error == ENAMETOOLONG;
}

}  // namespace

std::optional<std::string> TreeCopier::LinkFileTarget(int sourceFolder, const std::string& name,
                                                      const struct stat& info) const {
  if (!fromStandIns_ || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(linkfile::kSize)) {
    return std::nullopt;
  }
  const std::optional<std::string> bytes = foreign::ReadSmallFile(sourceFolder, name, linkfile::kSize);
  return bytes ? linkfile::Decode(*bytes) : std::nullopt;
}

bool TreeCopier::CopyLink(int sourceFolder, const std::string& name, const struct stat& info, Target& target) {
  std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
  while (true) {
    const ssize_t length = readlinkat(sourceFolder, name.c_str(), link.data(), link.size());
    if (length < 0) return Reading();
    if (static_cast<std::size_t>(length) < link.size()) {
      link.resize(static_cast<std::size_t>(length));
      break;
    }
    link.resize(link.size() * 2);  // the link changed meanwhile
  }
  return MakeLink(link, info, target);
}

bool TreeCopier::MakeLink(const std::string& link, const struct stat& info, Target& target) {
  const Times times = TimesOf(info);
  if (holdsLinks_) {
    const auto make = [&](const char* made) { return symlinkat(link.c_str(), target.folder, made) == 0; };
    if (make(target.name.c_str())) {
      Created(target);
      // A link has no mode of its own to keep, and Linux allows it no user
      // attributes.
      if (root_ && !fromStandIns_ &&
          fchownat(target.folder, target.name.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW) != 0 &&
          !CannotHold(errno)) {
        return Writing();
      }
      return utimensat(target.folder, target.name.c_str(), times.times, AT_SYMLINK_NOFOLLOW) == 0 ||
             CannotHold(errno) || Writing();
    }
    if (!foreign::CannotHold(errno)) return MakeNamed(target, make);
    holdsLinks_ = false;
  }
  // A disk without links keeps the link as a link file, as the Mac does.
  const std::optional<std::string> bytes = linkfile::Encode(link);
  if (!bytes) {
    errno = EOPNOTSUPP;  // a target too long for a link file
    return Writing();
  }
  return MakeNamed(target, [&](const char* made) {
    return foreign::WriteNewFile(target.folder, made, *bytes, times.times);
  });
}

bool TreeCopier::MakeNamed(Target& target, const std::function<bool(const char*)>& make) {
  bool made = make(target.name.c_str());
  if (!made && !target.Top() && NameRefusedError(errno)) {
    const std::string onDisk = foreignnames::ToDisk(target.name);
    if (onDisk != target.name && make(onDisk.c_str())) {
      target.name = onDisk;
      made = true;
    }
  }
  if (!made) return MakeFailed(target);
  Created(target);
  return true;
}

bool TreeCopier::MakeFailed(const Target& target) {
  const int error = errno;
  // Below the top every folder is one this copy made, and the names of a
  // folder's items differ: a name taken there is another item's that the
  // disk does not tell apart by letter case.
  if (error == EEXIST && !target.Top()) return NameTwin();
  // A folder that is still there and may be written: the refusal is the
  // name's.
  struct stat folder {};
  if (NameRefusedError(error) && faccessat(target.folder, ".", W_OK, AT_EACCESS) == 0 &&
      fstat(target.folder, &folder) == 0 && folder.st_nlink > 0) {
    return NameRefused();
  }
  errno = error;
  return Writing();
}

void TreeCopier::TakeCompanions(int folder, std::vector<std::string>& names,
                                std::map<std::string, Metadata>& companions) {
  const std::string prefix(companion::kPrefix);
  for (const std::string& name : names) {
    if (!name.starts_with(prefix)) continue;
    const std::string item = name.substr(prefix.size());
    if (!std::binary_search(names.begin(), names.end(), item)) continue;  // no item of its own: a file
    if (std::optional<Metadata> held = foreign::ReadCompanion(folder, item)) companions.emplace(item, *held);
  }
  std::erase_if(names, [&](const std::string& name) {
    return name.starts_with(prefix) && companions.contains(name.substr(prefix.size()));
  });
}

}  // namespace framework::copytree
