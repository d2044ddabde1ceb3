#include "framework/core/files/ForeignDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef __APPLE__
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#endif
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "framework/core/files/FileHandle.h"
#include "framework/core/files/FinderInfo.h"

namespace framework::foreign {
namespace {

// A companion holds attributes and a resource fork, rarely more than this.
constexpr std::size_t kLargestCompanion = 64u << 20;

#ifndef __APPLE__
constexpr long kFatMagic = 0x4d44;        // the kernel's msdos and vfat
constexpr long kExfatMagic = 0x2011BAB0;  // the kernel's exfat
constexpr long kFuseMagic = 0x65735546;   // every FUSE disk

// The file system type the mount table gives the disk of `folder`: a FUSE
// disk is known by its driver's name there ("fuse.fusefat"), or as
// "fuseblk" for a driver on a block device (exfat-fuse).
std::string MountedType(int folder) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return "";
  const std::string device = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
  FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (!table) return "";
  std::string type;
  char line[4096];
  while (type.empty() && std::fgets(line, sizeof line, table)) {
    // id parent major:minor root point options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, at, field;
    fields >> id >> parent >> at;
    if (at != device) continue;
    while (fields >> field && field != "-") {
    }
    fields >> type;
  }
  std::fclose(table);
  return type;
}
#endif

}  // namespace

bool CannotHold(int error) {
  return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

bool CannotHoldAttributes(int error) { return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS; }

bool HoldsStandIns(int folder) {
#ifdef __APPLE__
  // The Mac's own file layer reads and writes the stand-ins itself.
  (void)folder;
  return false;
#else
  if (fgetxattr(folder, finderinfo::kAttributeName, nullptr, 0) >= 0) return false;
  if (!CannotHoldAttributes(errno)) return false;
  struct statfs disk {};
  if (fstatfs(folder, &disk) != 0) return false;
  const long type = static_cast<long>(disk.f_type);
  if (type == kFatMagic || type == kExfatMagic) return true;
  if (type != kFuseMagic) return false;
  // Of the FUSE disks only the FAT drivers' (a disk of another kind through
  // FUSE may hold links and modes without attributes).
  const std::string mounted = MountedType(folder);
  return mounted == "fuseblk" || mounted.find("fat") != std::string::npos;
#endif
}

std::optional<std::string> ReadSmallFile(int folder, const std::string& name, std::size_t limit) {
  FileHandle in(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!in.valid() || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > limit) {
    return std::nullopt;
  }
  std::string bytes;
  if (!ReadFromStart(in.get(), static_cast<std::size_t>(info.st_size), bytes) ||
      bytes.size() != static_cast<std::size_t>(info.st_size)) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<companion::Metadata> ReadCompanion(int folder, const std::string& name) {
  const std::optional<std::string> bytes =
      ReadSmallFile(folder, std::string(companion::kPrefix) + name, kLargestCompanion);
  if (!bytes) return std::nullopt;
  return companion::Decode(*bytes);
}

bool WriteNewFile(int folder, const std::string& name, std::string_view bytes, const struct timespec* times) {
  FileHandle out(openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out.valid()) return false;
  if (!WriteAll(out.get(), bytes, /*at=*/0)) return false;
  if (times && futimens(out.get(), times) != 0 && !CannotHold(errno)) return false;
  return out.Close();
}

std::optional<std::size_t> CountNames(int folder, const std::string& name) {
  FileHandle inside(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> names;
  if (!inside.valid() || !ReadNames(inside.get(), names)) return std::nullopt;
  return names.size();
}

}  // namespace framework::foreign
