// The state of one copy behind copytree::CopyInto (CopyTree.h), shared by the
// files that do its steps: the walk over the tree (CopyTree.cpp), one file's
// data (CopyFileData.cpp), the metadata step (CopyMetadata.cpp), and the
// links, names and companions of disks that keep stand-ins
// (CopyStandIns.cpp). What the destination's disk was found not to hold is
// learnt once and kept here for every later item. Internal to the copy.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/files/Companion.h"
#include "framework/core/files/CopyTree.h"
#include "framework/core/files/FileHandle.h"
#include "framework/core/files/FileTimes.h"
#include "framework/core/files/ForeignDisk.h"
#include "framework/core/threads/Baton.h"

namespace framework::copytree {

using Metadata = companion::Metadata;

// A large file is copied in pieces of at most this size; between two pieces
// the copy takes the baton back for a moment, so waiting program code gets
// its turn, and a stop is honoured, even in the middle of a file of many
// gigabytes.
constexpr std::size_t kPieceSize = 8u << 20;

struct Times {
  timespec times[2];
};

inline Times TimesOf(const struct stat& info) { return {{AccessTime(info), ModificationTime(info)}}; }

// Owners and times that the destination's file system cannot hold at all
// are let go (owners on a disk without owners); links, attributes and modes
// it cannot hold are kept in their stand-ins (ForeignDisk.h). Every other
// failure fails the copy.
inline bool CannotHold(int error) { return foreign::CannotHold(error) || error == EINVAL; }

// The person's umask, read without changing it (another thread may be
// making files meanwhile); the usual one where the system does not tell.
mode_t CurrentUmask();

// Where the copy of the item in hand goes.
struct Target {
  int folder = -1;       // the destination folder's handle
  std::string name;      // its name there; the disk's spelling once it refused the name
  std::string under;     // the path of that folder below the copy's destination ("" at the top)
  bool Top() const { return under.empty(); }
  std::string Relative() const { return under.empty() ? name : under + "/" + name; }
};

class TreeCopier {
 public:
  bool Run(const std::filesystem::path& source, const std::filesystem::path& destinationFolder);
  const Failure& failure() const { return failure_; }

 private:
  // The walk (CopyTree.cpp).
  // `stored`: what the item's companion on the source's disk holds, where
  // that disk keeps stand-ins and the item has one.
  bool CopyItem(int sourceFolder, const std::string& name, Target target, const std::string& relative,
                const Metadata* stored);
  bool CopyFolder(int sourceFolder, const std::string& name, const struct stat& info, Target& target,
                  const std::string& relative, const Metadata* stored, OutsideBaton& outside);
  bool LinkToFirstCopy(const std::string& first, const Target& target);
  bool CopySpecial(const struct stat& info, Target& target);

  // One file's data (CopyFileData.cpp).
  bool CopyFile(int sourceFolder, const std::string& name, Target& target, const Metadata* stored,
                OutsideBaton& outside);
  // Whether the destination holds a file of `size` bytes: FAT32 refuses one
  // of 4 GiB or more, or (through FUSE) silently keeps less.
  bool HoldsSize(int out, off_t size);
  bool CopyData(int in, int out, const struct stat& info, OutsideBaton& outside);
  bool CopyRange(int in, int out, off_t from, off_t to, OutsideBaton& outside, bool overZeros = false);
  // Reads up to `want` bytes at `at` and writes them at the same place in
  // out; with overZeros, blocks of nothing but zeros are passed over (the
  // size is set afterwards). The bytes read: 0 at the end of the file, -1
  // when it failed (recorded).
  ssize_t ReadAndWrite(int in, int out, off_t at, std::size_t want, bool overZeros);
  bool Pause(OutsideBaton& outside);

  // Attributes, modes, owners and times (CopyMetadata.cpp).
  // The mode the copy is to have: the source's own; from a disk that holds
  // none, the one its companion kept, else one no more open than the
  // person's umask allows.
  mode_t ModeOf(const struct stat& info, const Metadata* stored) const;
  mode_t DefaultMode(const struct stat& info) const { return (S_ISDIR(info.st_mode) ? 0777 : 0666) & ~umask_; }
  // The last step of a file or a folder, `out` its copy: the metadata set
  // on it and out closed, then the companion written where it needs one.
  bool CopyMetadata(int in, FileHandle& out, const struct stat& info, const Metadata* stored, const Target& target);
  bool WriteCompanion(const Target& target, const Metadata& pending);
  // The attributes the destination's disk cannot hold go to `pending`, for
  // the item's companion.
  bool CopyAttributes(int in, int out, const Metadata* stored, Metadata& pending);
  bool ReadAttributes(int in, std::vector<std::pair<std::string, std::string>>& attributes);
  bool SetOwnerModeTimes(int fd, const struct stat& info, const Metadata* stored, Metadata& pending);
  bool SetOwnerModeTimesAt(int folder, const std::string& name, const struct stat& info);

  // Links, names and companions (CopyStandIns.cpp).
  bool CopyLink(int sourceFolder, const std::string& name, const struct stat& info, Target& target);
  bool MakeLink(const std::string& link, const struct stat& info, Target& target);
  // The target of the link that the regular file `name` stands for, where
  // the source's disk keeps stand-ins and the file is a well-formed link
  // file.
  std::optional<std::string> LinkFileTarget(int sourceFolder, const std::string& name, const struct stat& info) const;
  // Makes the item in hand by make(name) under its name; below the top,
  // where the disk refuses that name, under the spelling a Mac gives it on
  // such a disk (ForeignNames.h), which target.name then holds. False,
  // recorded with the cause, when neither could be made.
  bool MakeNamed(Target& target, const std::function<bool(const char*)>& make);
  bool MakeFailed(const Target& target);
  // Where the source's disk keeps stand-ins: the companions of a folder's
  // items are taken out of its names, by the item's name.
  void TakeCompanions(int folder, std::vector<std::string>& names, std::map<std::string, Metadata>& companions);

  // The copy's top item is ours once a creating call made it: a failure
  // then removes it, and never an item that stood there before.
  void Created(const Target& target) {
    if (target.Top()) createdTop_ = true;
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
  std::filesystem::path sourceParent_;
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

}  // namespace framework::copytree
