#include "framework/core/files/CopyTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef __APPLE__
#include <copyfile.h>
#include <sys/clonefile.h>
#endif

#include "framework/core/files/Companion.h"
#include "framework/core/files/FileHandle.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/files/ForeignNames.h"
#include "framework/core/files/LinkFile.h"
#include "framework/core/files/RemoveTree.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/StopRequest.h"

namespace framework::copytree {
namespace {

namespace fs = std::filesystem;

#ifndef O_NOATIME
#define O_NOATIME 0
#endif
#ifdef __APPLE__
constexpr int kNoAttribute = ENOATTR;
#else
constexpr int kNoAttribute = ENODATA;
#endif

// A large file is copied in pieces of at most this size; between two pieces
// the copy takes the baton back for a moment, so waiting program code gets
// its turn, and a stop is honoured, even in the middle of a file of many
// gigabytes.
constexpr std::size_t kPieceSize = 8u << 20;
// On a slow disk a piece is made smaller, down to this size, so that it
// takes about kPieceTime: a stop then waits for no more than that.
constexpr std::size_t kSmallestPiece = 1u << 20;
constexpr auto kPieceTime = std::chrono::milliseconds(100);
// Buffer of the plain read/write copy, used where the kernel cannot copy
// between the two file systems itself.
constexpr std::size_t kBufferSize = 1u << 20;
// The plain copy passes over zero blocks of this size where it makes the
// holes itself: the smallest block the usual file systems allocate.
constexpr std::size_t kZeroBlock = 4096;

using Fd = FileHandle;

struct Times {
  timespec times[2];
};

Times TimesOf(const struct stat& info) {
#ifdef __APPLE__
  return {{info.st_atimespec, info.st_mtimespec}};
#else
  return {{info.st_atim, info.st_mtim}};
#endif
}

// Owners and times that the destination's file system cannot hold at all
// are let go (owners on a disk without owners); links, attributes and modes
// it cannot hold are kept in their stand-ins (ForeignDisk.h). Every other
// failure fails the copy.
bool CannotHold(int error) { return foreign::CannotHold(error) || error == EINVAL; }
bool CannotHoldAttributes(int error) { return error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS; }
// The answers of a disk that does not take a name: FAT's kernel drivers
// answer EINVAL, the FUSE drivers ENOENT or EPERM.
bool NameRefusedError(int error) {
  return error == EINVAL || error == ENOENT || error == EPERM || error == EILSEQ || error == ENAMETOOLONG;
}
// The largest file FAT32 holds; a larger one is tried first (HoldsSize).
constexpr off_t kLargestOnFat32 = 0xFFFFFFFF;

// The person's umask, read without changing it (another thread may be
// making files meanwhile); the usual one where the system does not tell.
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

// Where the copy of the item in hand goes.
struct Target {
  int folder = -1;       // the destination folder's handle
  std::string name;      // its name there; the disk's spelling once it refused the name
  std::string under;     // the path of that folder below the copy's destination ("" at the top)
  bool top = true;
  std::string Relative() const { return under.empty() ? name : under + "/" + name; }
};

using Metadata = companion::Metadata;

// The destination takes no more: full, or the file too large for it, or
// read-only.
bool DestinationRefuses(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

#ifndef __APPLE__

// Writes all `length` bytes at data to the place `at` of out; false with
// errno telling why it could not.
bool WriteAt(int out, const char* data, std::size_t length, off_t at) {
  for (std::size_t written = 0; written < length;) {
    const ssize_t n = pwrite(out, data + written, length - written, at + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// True when the `length` bytes at data are all zero: compared with
// themselves one byte on, which the library does fast.
bool AllZero(const char* data, std::size_t length) {
  return length == 0 || (data[0] == 0 && std::memcmp(data, data + 1, length - 1) == 0);
}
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

class TreeCopier {
 public:
  bool Run(const fs::path& source, const fs::path& destinationFolder);
  const Failure& failure() const { return failure_; }

 private:
  // `stored`: what the item's companion on the source's disk holds, where
  // that disk keeps stand-ins and the item has one.
  bool CopyItem(int sourceFolder, const std::string& name, Target target, const std::string& relative,
                const Metadata* stored);
  bool CopyFolder(int sourceFolder, const std::string& name, const struct stat& info, Target& target,
                  const std::string& relative, const Metadata* stored, OutsideBaton& outside);
  bool CopyFile(int sourceFolder, const std::string& name, Target& target, const std::string& relative,
                const Metadata* stored, OutsideBaton& outside);
  bool LinkToFirstCopy(const std::string& first, const Target& target);
  bool CopyLink(int sourceFolder, const std::string& name, const struct stat& info, Target& target,
                const std::string& relative);
  bool MakeLink(const std::string& link, const struct stat& info, Target& target, const std::string& relative);
  bool CopySpecial(const std::string& name, const struct stat& info, Target& target, const std::string& relative);
  // Makes the item in hand by make(name) under its name; below the top,
  // where the disk refuses that name, under the spelling a Mac gives it on
  // such a disk (ForeignNames.h), which target.name then holds. False,
  // recorded with the cause, when neither could be made.
  template <class Make>
  bool MakeNamed(Target& target, const std::string& relative, Make make);
  bool MakeFailed(const Target& target);
  // Where the source's disk keeps stand-ins: the companions of a folder's
  // items are taken out of its names, by the item's name.
  void TakeCompanions(int folder, std::vector<std::string>& names, std::map<std::string, Metadata>& companions);
  // The mode the copy is to have: the source's own; from a disk that holds
  // none, the one its companion kept, else one no more open than the
  // person's umask allows.
  mode_t ModeOf(const struct stat& info, const Metadata* stored) const;
  mode_t DefaultMode(const struct stat& info) const { return (S_ISDIR(info.st_mode) ? 0777 : 0666) & ~umask_; }
  // Whether the destination holds a file of `size` bytes: FAT32 refuses one
  // of 4 GiB or more, or (through FUSE) silently keeps less.
  bool HoldsSize(int out, off_t size);
  bool WriteCompanion(const Target& target, const Metadata& pending);
  bool CopyData(int in, int out, const struct stat& info, OutsideBaton& outside);
  bool CopyRange(int in, int out, off_t from, off_t to, OutsideBaton& outside, bool overZeros = false);
  // Reads up to `want` bytes at `at` and writes them at the same place in
  // out; with overZeros, blocks of nothing but zeros are passed over (the
  // size is set afterwards). The bytes read: 0 at the end of the file, -1
  // when it failed (recorded).
  ssize_t ReadAndWrite(int in, int out, off_t at, std::size_t want, bool overZeros);
  bool Pause(OutsideBaton& outside);
  // The attributes the destination's disk cannot hold go to `pending`, for
  // the item's companion.
  bool CopyAttributes(int in, int out, const Metadata* stored, Metadata& pending);
  bool ReadAttributes(int in, std::vector<std::pair<std::string, std::string>>& attributes);
  bool SetOwnerModeTimes(int fd, const struct stat& info, const Metadata* stored, Metadata& pending);
  bool SetOwnerModeTimesAt(int folder, const std::string& name, const struct stat& info);
  // The copy's top item is ours once a creating call made it: a failure
  // then removes it, and never an item that stood there before.
  void Created(const std::string& relative) {
    if (relative == top_) createdTop_ = true;
  }
  // Each records why the item in hand failed, errno telling, and returns
  // false. Only the first failure is kept: the innermost item's.
  bool Failed(Failure::Kind kind) {
    if (!failed_) {
      failed_ = true;
      failure_.kind = kind;
      failure_.error = errno;
      failure_.item = sourceParent_ / current_;
    }
    errno = failure_.error;
    return false;
  }
  bool Reading() { return Failed(Failure::Kind::Reading); }
  bool Writing() { return Failed(Failure::Kind::Writing); }
  bool Changed() {
    errno = EAGAIN;
    return Failed(Failure::Kind::Changed);
  }
  bool Stopped() {
    errno = ECANCELED;
    return Failed(Failure::Kind::Stopped);
  }
  bool NameRefused() { return Failed(Failure::Kind::NameRefused); }
  bool NameTwin() { return Failed(Failure::Kind::NameTwin); }
  bool IntoItself() {
    errno = EINVAL;
    Failed(Failure::Kind::IntoItself);
    failure_.item.clear();
    return false;
  }

  int destinationRoot_ = -1;
  std::string top_;
  // The top item's companion, once this copy wrote it beside the copy.
  std::string topCompanion_;
  // What the destination's disk was found not to hold, by its answers to
  // the first item that needed it; from then on the stand-ins are written
  // without asking again.
  bool holdsLinks_ = true;
  bool holdsHardLinks_ = true;
  bool holdsAttributes_ = true;
  bool holdsModes_ = true;
  // The source's disk keeps stand-ins (ForeignDisk.h): they are read as the
  // links, attributes, modes and names they stand for.
  bool fromStandIns_ = false;
  // The destination's disk is one such disk.
  bool toStandIns_ = false;
  const mode_t umask_ = CurrentUmask();
  fs::path sourceParent_;
  std::string current_;  // the item in hand, below sourceParent_
  bool createdTop_ = false;
  bool failed_ = false;
  Failure failure_;
  const bool root_ = geteuid() == 0;
  // Items with more than one name: the first copy's path below the
  // destination folder, so that the other names become links to it (or,
  // on a disk without hard links, second copies).
  std::map<std::pair<dev_t, ino_t>, std::string> linked_;
  // The folder this copy made for the top item, once it is made.
  std::pair<dev_t, ino_t> topCopy_{0, 0};
  bool kernelCopy_ = true;
  // Pieces of file data: the present size, and how much of one and since
  // when was copied since the copy last took the baton back.
  std::size_t piece_ = kPieceSize;
  std::size_t sincePause_ = 0;
  std::chrono::steady_clock::time_point pieceStart_ = std::chrono::steady_clock::now();
  std::vector<char> buffer_;
  std::vector<char> attributeNames_;
  std::vector<char> attributeValue_;
};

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
    if (fromStandIns_) stored = foreign::ReadCompanion(sourceParent.get(), top_);
  }
  Target target{destination.get(), top_, "", true};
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
  if (info.st_nlink > 1 && holdsHardLinks_) {
    const auto first = linked_.find(identity);
    if (first != linked_.end()) {
      if (LinkToFirstCopy(first->second, target)) {
        Created(relative);
        return true;
      }
      if (!foreign::CannotHold(errno) && errno != EMLINK) return Writing();
      holdsHardLinks_ = false;  // a second copy, then, and for every other name
    }
  }
  bool copied = false;
  std::optional<std::string> linkFile;
  if (S_ISREG(info.st_mode) && fromStandIns_ && info.st_size == static_cast<off_t>(linkfile::kSize)) {
    if (const auto bytes = foreign::ReadSmallFile(sourceFolder, name, linkfile::kSize)) {
      linkFile = linkfile::Decode(*bytes);
    }
  }
  if (linkFile) {
    copied = MakeLink(*linkFile, info, target, relative);
  } else if (S_ISREG(info.st_mode)) {
    copied = CopyFile(sourceFolder, name, target, relative, stored, outside);
  } else if (S_ISLNK(info.st_mode)) {
    copied = CopyLink(sourceFolder, name, info, target, relative);
  } else {
    copied = CopySpecial(name, info, target, relative);
  }
  if (copied && info.st_nlink > 1) linked_.emplace(identity, target.Relative());
  return copied;
}

template <class Make>
bool TreeCopier::MakeNamed(Target& target, const std::string& relative, Make make) {
  bool made = make(target.name.c_str());
  if (!made && !target.top && NameRefusedError(errno)) {
    const std::string onDisk = foreignnames::ToDisk(target.name);
    if (onDisk != target.name && make(onDisk.c_str())) {
      target.name = onDisk;
      made = true;
    }
  }
  if (!made) return MakeFailed(target);
  Created(relative);
  return true;
}

bool TreeCopier::MakeFailed(const Target& target) {
  const int error = errno;
  // Below the top every folder is one this copy made, and the names of a
  // folder's items differ: a name taken there is another item's that the
  // disk does not tell apart by letter case.
  if (error == EEXIST && !target.top) return NameTwin();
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
  if (!MakeNamed(target, relative, [&](const char* made) { return mkdirat(target.folder, made, S_IRWXU) == 0; })) {
    return false;
  }
  Fd out(openat(target.folder, target.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!out.valid()) return Writing();
  if (target.top) {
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
    const Target inner{out.get(), as, target.Relative(), false};
    if (!CopyItem(in.get(), child, inner, relative + "/" + child, held == companions.end() ? nullptr : &held->second)) {
      return false;
    }
  }

  current_ = relative;
  OutsideBaton finishing;
  // The times last: adding the contents changed the folder's.
  Metadata pending;
  return CopyAttributes(in.get(), out.get(), stored, pending) && SetOwnerModeTimes(out.get(), info, stored, pending) &&
         (out.Close() || Writing()) && WriteCompanion(target, pending);
}

bool SameContentState(const struct stat& before, const struct stat& after) {
  const Times a = TimesOf(before);
  const Times b = TimesOf(after);
  return before.st_size == after.st_size && a.times[1].tv_sec == b.times[1].tv_sec &&
         a.times[1].tv_nsec == b.times[1].tv_nsec;
}

bool TreeCopier::CopyFile(int sourceFolder, const std::string& name, Target& target, const std::string& relative,
                          const Metadata* stored, OutsideBaton& outside) {
  // O_NOATIME: copying leaves the old machine's access times as they were.
  // O_NONBLOCK: should the item have turned into a pipe meanwhile, opening
  // it must not wait for a writer.
  const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  Fd in(openat(sourceFolder, name.c_str(), flags | O_NOATIME));
  if (!in.valid() && errno == EPERM) in = Fd(openat(sourceFolder, name.c_str(), flags));
  if (!in.valid()) return Reading();
  struct stat info {};
  if (fstat(in.get(), &info) != 0) return Reading();
  if (!S_ISREG(info.st_mode)) return Changed();

#ifdef __APPLE__
  // A clone shares the blocks and brings mode and attributes along; owner
  // and times are set as for any copy.
  if (clonefileat(sourceFolder, name.c_str(), target.folder, target.name.c_str(), CLONE_NOFOLLOW) == 0) {
    Created(relative);
    return SetOwnerModeTimesAt(target.folder, target.name, info);
  }
#endif
  Fd out;
  const auto create = [&](const char* made) {
    out = Fd(openat(target.folder, made, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return out.valid();
  };
  if (!MakeNamed(target, relative, create)) return false;
  if (info.st_size > kLargestOnFat32 && !HoldsSize(out.get(), info.st_size)) return Writing();
  // A file written to while it was copied (its size or modification time
  // moved) is copied once more as it then stands; a second change fails it,
  // rather than pass off a mixture of two versions as the file.
  for (int attempt = 1;; ++attempt) {
    if (!CopyData(in.get(), out.get(), info, outside)) return false;
    struct stat after {};
    if (fstat(in.get(), &after) != 0) return Reading();
    if (SameContentState(info, after)) break;
    if (attempt == 2) return Changed();
    info = after;
    if (ftruncate(out.get(), 0) != 0) return Writing();
  }
  // Attributes before the mode: a read-only mode would forbid writing them.
  Metadata pending;
  return CopyAttributes(in.get(), out.get(), stored, pending) && SetOwnerModeTimes(out.get(), info, stored, pending) &&
         (out.Close() || Writing()) && WriteCompanion(target, pending);
}

bool TreeCopier::HoldsSize(int out, off_t size) {
  struct stat made {};
  if (ftruncate(out, size) != 0) {
    // Refused for want of room or by a failing disk, the file may still fit.
    if (DestinationRefuses(errno) || errno == EIO) return false;
    errno = EFBIG;
    return false;
  }
  if (fstat(out, &made) != 0) return false;
  if (made.st_size != size) {
    errno = EFBIG;
    return false;
  }
  return ftruncate(out, 0) == 0;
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
  if (target.top) topCompanion_ = name;
  return true;
}

bool TreeCopier::CopyData(int in, int out, const struct stat& info, OutsideBaton& outside) {
#ifdef __APPLE__
  (void)info;
  (void)outside;
  return fcopyfile(in, out, nullptr, COPYFILE_DATA) == 0 || Writing();
#else
  // Only the extents that hold data are copied: a hole stays a hole, so a
  // sparse file takes no more room in the copy than in the original (and no
  // more time). A file with as many blocks as its size needs has no holes
  // to look for.
  const off_t size = info.st_size;
  if (info.st_blocks * 512 >= size) return CopyRange(in, out, 0, size, outside);
  // A file system that cannot tell where the holes are (many a FUSE disk)
  // reports the whole file as data: the runs of zero blocks are then taken
  // for the holes, as the file is read.
  const off_t firstHole = lseek(in, 0, SEEK_HOLE);
  if (firstHole < 0 || firstHole >= size) {
    return CopyRange(in, out, 0, size, outside, /*overZeros=*/true) && (ftruncate(out, size) == 0 || Writing());
  }
  off_t at = 0;
  while (at < size) {
    off_t data = lseek(in, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    if (data < 0) data = at;
    if (data >= size) break;
    off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    if (!CopyRange(in, out, data, hole, outside)) return false;
    at = hole;
  }
  // A hole at the end is made by the size alone.
  return at >= size || ftruncate(out, size) == 0 || Writing();
#endif
}

#ifndef __APPLE__
bool TreeCopier::CopyRange(int in, int out, off_t from, off_t to, OutsideBaton& outside, bool overZeros) {
  // The kernel copies within the file system itself (and shares blocks where
  // the file system can); between other pairs it refuses, and the plain
  // read/write loop copies instead. The plain loop also takes over for the
  // rest of the range where the kernel's copy fails without telling which
  // side failed, or finds nothing more before the end: a read tells both,
  // and only a read that finds nothing is the end. Zero blocks are passed
  // over by the plain loop alone.
  bool kernel = kernelCopy_ && !overZeros;
  off_t inAt = from;
  off_t outAt = from;
  while (inAt < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - inAt, static_cast<off_t>(piece_ - sincePause_)));
    ssize_t copied = 0;
    if (kernel) {
      copied = copy_file_range(in, &inAt, out, &outAt, want, 0);
      if (copied < 0 && errno == EINTR) continue;
      if (copied < 0 && DestinationRefuses(errno)) return Writing();
      if (copied <= 0) {
        // Refused for this pair of file systems: for every file after this one too.
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
          kernelCopy_ = false;
        }
        kernel = false;
        continue;
      }
    } else {
      copied = ReadAndWrite(in, out, inAt, want, overZeros);
      if (copied < 0) return false;
      if (copied == 0) return true;  // shorter than it was: the check after the copy sees it
      inAt += copied;
      outAt += copied;
    }
    sincePause_ += static_cast<std::size_t>(copied);
    if (sincePause_ >= piece_ && !Pause(outside)) return false;
  }
  return true;
}

ssize_t TreeCopier::ReadAndWrite(int in, int out, off_t at, std::size_t want, bool overZeros) {
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  ssize_t got = 0;
  do {
    got = pread(in, buffer_.data(), std::min(want, buffer_.size()), at);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    Reading();
    return -1;
  }
  const char* data = buffer_.data();
  const std::size_t length = static_cast<std::size_t>(got);
  for (std::size_t done = 0; done < length;) {
    // A block of zeros is passed over (it stays a hole); a run of blocks
    // that hold data is written at once.
    std::size_t end = length;
    if (overZeros) {
      const auto blockEnd = [&](std::size_t from) { return std::min(from + kZeroBlock, length); };
      for (end = done; end < length && !AllZero(data + end, blockEnd(end) - end);) end = blockEnd(end);
      if (end == done) {
        done = blockEnd(done);
        continue;
      }
    }
    if (!WriteAt(out, data + done, end - done, at + static_cast<off_t>(done))) {
      Writing();
      return -1;
    }
    done = end;
  }
  return got;
}
#endif

bool TreeCopier::Pause(OutsideBaton& outside) {
  // The next piece sized to take about kPieceTime on this disk.
  const auto now = std::chrono::steady_clock::now();
  if (now - pieceStart_ > kPieceTime) {
    piece_ = std::max(kSmallestPiece, piece_ / 2);
  } else if (now - pieceStart_ < kPieceTime / 4) {
    piece_ = std::min(kPieceSize, piece_ * 2);
  }
  // Between pieces: waiting program code runs, and a stop is honoured.
  outside.Return();
  Yield();
  if (StopRequested()) return Stopped();
  outside.Leave();
  pieceStart_ = std::chrono::steady_clock::now();
  sincePause_ = 0;
  return true;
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

bool TreeCopier::CopyLink(int sourceFolder, const std::string& name, const struct stat& info, Target& target,
                          const std::string& relative) {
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
  return MakeLink(link, info, target, relative);
}

bool TreeCopier::MakeLink(const std::string& link, const struct stat& info, Target& target,
                          const std::string& relative) {
  const Times times = TimesOf(info);
  if (holdsLinks_) {
    const auto make = [&](const char* made) { return symlinkat(link.c_str(), target.folder, made) == 0; };
    if (make(target.name.c_str())) {
      Created(relative);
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
    if (!foreign::CannotHold(errno)) return MakeNamed(target, relative, make);
    holdsLinks_ = false;
  }
  // A disk without links keeps the link as a link file, as the Mac does.
  const std::optional<std::string> bytes = linkfile::Encode(link);
  if (!bytes) {
    errno = EOPNOTSUPP;  // a target too long for a link file
    return Writing();
  }
  return MakeNamed(target, relative, [&](const char* made) {
    return foreign::WriteNewFile(target.folder, made, *bytes, times.times);
  });
}

bool TreeCopier::CopySpecial(const std::string& name, const struct stat& info, Target& target,
                             const std::string& relative) {
#ifdef __APPLE__
  (void)name;
  (void)info;
  (void)target;
  (void)relative;
  errno = ENOTSUP;
  return Reading();  // pipes and devices have no place in what is migrated
#else
  (void)name;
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
  Created(relative);
  return SetOwnerModeTimesAt(target.folder, target.name, info);
#endif
}

bool TreeCopier::ReadAttributes(int in, std::vector<std::pair<std::string, std::string>>& attributes) {
  ssize_t length = ListAttributes(in, nullptr, 0);
  while (length > 0) {
    attributeNames_.resize(static_cast<std::size_t>(length));
    length = ListAttributes(in, attributeNames_.data(), attributeNames_.size());
    if (length >= 0 || errno != ERANGE) break;
    length = ListAttributes(in, nullptr, 0);  // one was added meanwhile
  }
  if (length < 0) return CannotHoldAttributes(errno) || Reading();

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
      if (!CannotHoldAttributes(errno)) return Writing();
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

}  // namespace

bool CopyInto(const fs::path& source, const fs::path& destinationFolder, Failure* failure) {
  TreeCopier copier;
  if (copier.Run(source, destinationFolder)) return true;
  if (failure) *failure = copier.failure();
  errno = copier.failure().error;
  return false;
}

}  // namespace framework::copytree
