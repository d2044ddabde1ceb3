#include "transfer/StagedCopy.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/files/FileHandle.h"
#include "framework/core/files/MarkFile.h"
#include "framework/core/files/MoveEntry.h"
#include "framework/core/files/WorkingFolder.h"
#include "framework/core/threads/Baton.h"

namespace StagedCopy {
namespace {

namespace fs = std::filesystem;
using framework::FileError;
using framework::FileHandle;
using framework::FolderItem;
using framework::FolderItemPtr;
using framework::MarkFile;
using framework::WorkingFolder;
using framework::String;

const std::string kStagePrefix = ".olvan-incoming-";
// The mark's file, and its first line: what no person and no other program
// writes there (the mark then names the folder it was made in).
constexpr WorkingFolder::Mark kMark{".olvan-mark", "OLVAN migration assistant: working folder of a transfer, version 2\n"};
// Inside the working folder: the copy, and the old item set aside.
const std::string kNew = "new";
const std::string kOld = "old";

// Enough tries to step over working folders that cannot be removed, and
// over names beside a set-aside item's that are taken.
constexpr std::int32_t kStageTries = 100;

std::function<bool(Step)>& StepHook() {
  static std::function<bool(Step)> hook;
  return hook;
}

std::function<bool(const std::string&)>& LookHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

// False when the test hook stops the machine here.
bool Reached(Step step) { return !StepHook() || StepHook()(step); }

// Bytes of a name read from the disk, as a name to give the framework back.
String AsName(const std::string& bytes) { return String::FromBytes(bytes, framework::EncodingId::None); }

// What the disk says of an entry: there, not there, or it could not say.
enum class Look { Absent, Present, Failed };

// Any directory entry under exactly this name, as the disk finds it (a link
// that leads nowhere is an item too); errno tells why a look failed.
Look LookAt(int folderFd, const std::string& name) {
  struct stat info {};
  if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Look::Present;
  return errno == ENOENT || errno == ENOTDIR ? Look::Absent : Look::Failed;
}

// A folder opened for listing and for acting inside it through its handle:
// the folder itself, never a link's target, unless the link is followed on
// purpose (a destination such as Documents may be a link to elsewhere).
FileHandle OpenFolder(int at, const std::string& name, bool followLink = false) {
  framework::BatonReleaser outside;
  return FileHandle(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

bool Names(int folderFd, std::vector<std::string>& names) {
  framework::BatonReleaser outside;
  return framework::ReadNames(folderFd, names);
}

// Two names that a disk which ignores letter case takes for one.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The name under which the disk keeps the entry it finds for `name` in the
// folder open as folderFd: that name, unless the disk ignores letter case
// and keeps the entry otherwise spelled; then the listed entry that is the
// same file, found by the disk's own lookup of each. Where hard links give
// that file several names here, only the one spelled as `name` but for
// letter case is that entry; where no single one is, `name` itself, which
// the disk resolves.
std::string NameOnDisk(int folderFd, const std::string& name) {
  struct stat found {};
  std::vector<std::string> names;
  const FileHandle listing = OpenFolder(folderFd, ".");
  if (fstatat(folderFd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !listing.valid() ||
      !Names(listing.get(), names)) {
    return name;
  }
  if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  std::vector<std::string> sameFile;
  for (const std::string& listed : names) {
    struct stat info {};
    if (fstatat(folderFd, listed.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == found.st_dev &&
        info.st_ino == found.st_ino) {
      sameFile.push_back(listed);
    }
  }
  if (sameFile.size() == 1) return sameFile.front();
  const auto spelled = [&](const std::string& listed) { return SameIgnoringCase(listed, name); };
  const auto match = std::find_if(sameFile.begin(), sameFile.end(), spelled);
  return match != sameFile.end() && std::count_if(sameFile.begin(), sameFile.end(), spelled) == 1 ? *match : name;
}

// A working folder: its path, only to name it to the person, and the folder
// itself, held by handle with its mark. Dropping it without Remove is what
// a stopped machine does.
struct Stage {
  FolderItemPtr folder;
  WorkingFolder held{kMark};
};

// A new working folder inside the destination open as destinationFd,
// marked, with its new/ folder; nullopt when none can be made (a disk that
// cannot be written, a destination that is not a folder). Its name is never
// the item's own.
std::optional<Stage> MakeStage(const FolderItemPtr& destination, int destinationFd, const String& itemName,
                               FileError& why) {
  why = FileError::Other;
  for (std::int32_t n = 1; n <= kStageTries; ++n) {
    const std::string name = kStagePrefix + std::to_string(n);
    if (SameIgnoringCase(name, itemName.Bytes())) continue;
    Stage stage{destination->Child(String(name))};
    if (!stage.held.Create(destinationFd, name)) {
      why = stage.held.LastError();
      if (why != FileError::NameTaken) return std::nullopt;
      continue;
    }
    if (!stage.held.MakePart(kNew)) {
      why = stage.held.LastError();
      stage.held.Remove();
      return std::nullopt;
    }
    return stage;
  }
  return std::nullopt;
}

// The name with a number added, as file managers name a second item of one
// name: before a file's extension ("memo 2.txt"), else at the end.
std::string NameBeside(const std::string& name, std::int32_t number, bool folder) {
  const std::size_t dot = name.rfind('.');
  const std::size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
  bool beforeExtension = !folder && dot != std::string::npos && dot > 0 && extension >= 1 && extension <= 8;
  for (std::size_t i = dot + 1; beforeExtension && i < name.size(); ++i) {
    beforeExtension = std::isalnum(static_cast<unsigned char>(name[i])) != 0;
  }
  const std::string suffix = " " + std::to_string(number);
  if (!beforeExtension) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

// A part of a working folder as recovery sees it: not there, a real folder
// with these names, or unsure (a failed look, or something else than a
// real folder, such as a link: nothing of it is acted on).
struct PartSeen {
  enum class State { Absent, Folder, Unsure } state = State::Unsure;
  FileHandle fd;
  std::vector<std::string> names;
  bool mounted = false;  // a disk mounted on it: what it holds is not the working folder's

  bool Holds() const { return state != State::Absent && !(state == State::Folder && names.empty()); }
};

PartSeen SeePart(const Stage& stage, const std::string& name) {
  PartSeen seen;
  if (LookHook() && !LookHook()(name)) return seen;
  struct stat info {};
  const int at = stage.held.Fd();
  if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) seen.state = PartSeen::State::Absent;
    return seen;
  }
  if (!S_ISDIR(info.st_mode)) return seen;
  seen.fd = OpenFolder(at, name);
  if (seen.fd.valid() && Names(seen.fd.get(), seen.names)) seen.state = PartSeen::State::Folder;
  struct stat own {};
  seen.mounted = seen.fd.valid() && (fstat(at, &own) != 0 || framework::MountStandsOn(seen.fd.get(), own.st_dev));
  return seen;
}

// What a working folder that stays holds, in the person's words: nothing
// at all; an old item beside its copy was set aside and not put back; an
// old item alone was replaced as chosen; else an unfinished copy.
Recovered::What LeftIn(const Stage& stage) {
  if (stage.held.Emptied()) return Recovered::What::EmptyNotRemoved;
  const PartSeen copies = SeePart(stage, kNew);
  const PartSeen old = SeePart(stage, kOld);
  if (old.Holds()) return copies.Holds() ? Recovered::What::NotPutBack : Recovered::What::ReplacedNotRemoved;
  return Recovered::What::CopyNotRemoved;
}

// Moves a set-aside old item back into folder: under its own name when the
// disk has no entry of exactly that name, else beside it. False when it
// stays.
bool PutBack(const PartSeen& old, const std::string& name, const FolderItemPtr& folder, int folderFd,
             std::vector<Recovered>& told) {
  struct stat info {};
  const bool isFolder = fstatat(old.fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
  for (std::int32_t n = 1; n <= kStageTries; ++n) {
    const std::string candidate = n == 1 ? name : NameBeside(name, n, isFolder);
    if (framework::MoveEntry(old.fd.get(), name, folderFd, candidate)) {
      if (n > 1) told.push_back({Recovered::What::PutBackBeside, folder->Child(AsName(candidate))});
      return true;
    }
    // Taken: the next number. Any other failure is the item's own.
    if (errno != EEXIST && errno != ENOTEMPTY) return false;
  }
  return false;
}

// Recovers one working folder that a stopped run left (its mark held now).
// Only what recovery has seen is acted on: a part it cannot see, or that is
// not a real folder, leaves the working folder whole.
void RecoverStage(Stage& stage, const FolderItemPtr& folder, int folderFd, std::vector<Recovered>& told) {
  const PartSeen copies = SeePart(stage, kNew);
  PartSeen old = SeePart(stage, kOld);
  if (copies.state == PartSeen::State::Unsure || old.state == PartSeen::State::Unsure) {
    told.push_back({Recovered::What::NotLooked, stage.folder});
    return;
  }
  // A disk mounted on the working folder or a part of it cannot be emptied,
  // nor anything moved out of it: it stays whole, marked.
  if (stage.held.Mounted() || copies.mounted || old.mounted) {
    told.push_back({LeftIn(stage), stage.folder});
    return;
  }
  // An old item set aside while its copy is still beside it: the run
  // stopped between its two renames, and the old item goes back. Without
  // a copy beside it, the copy took its place, as the person chose.
  if (!copies.names.empty() && !old.names.empty()) {
    bool allBack = true;
    for (const std::string& name : old.names) {
      if (!PutBack(old, name, folder, folderFd, told)) allBack = false;
    }
    if (!allBack) {
      told.push_back({Recovered::What::NotPutBack, stage.folder});
      return;
    }
    // Gone from old/ is seen, not assumed.
    old = SeePart(stage, kOld);
    if (old.state != PartSeen::State::Folder || !old.names.empty()) {
      told.push_back({Recovered::What::NotLooked, stage.folder});
      return;
    }
  }
  if (!stage.held.Remove()) told.push_back({LeftIn(stage), stage.folder});
}

// The item the list shows: a link at the top followed once, where the
// framework follows it (on the old machine's disk, as that machine does).
FolderItemPtr WhatMoves(const FolderItemPtr& item) { return item->LinkTarget(); }

// The end of a copy that stands under its name: the working folder goes,
// with the old item it replaced, if any. What cannot go stays there, and
// the failure names that folder, where the person finds it (the next run
// tries again), and tells whether anything is left in it.
Outcome Finished(Stage& stage, bool replaced, Failure& failed) {
  if (stage.held.Remove()) return Outcome::Copied;
  failed.item = stage.folder;
  return replaced && !stage.held.Emptied() ? Outcome::OldLeftOver : Outcome::FolderLeftOver;
}

// Whether the destination refused: its disk or folder full, read-only,
// closed to this user, failing, gone, or no folder at all.
bool DestinationRefused(FileError why) {
  return why == FileError::NoRoom || why == FileError::ReadOnly || why == FileError::NotPermitted ||
         why == FileError::WriteFailed || why == FileError::DestinationGone || why == FileError::NotAFolder;
}

// Where the move of an entry into the destination failed, why: the
// destination's own disappearance is its fault.
FileError MoveFailure(const FolderItemPtr& destination) {
  const FileError why = framework::FileErrorOf(errno);
  return why == FileError::NotFound && !destination->Exists() ? FileError::DestinationGone : why;
}

Outcome Copy(const FolderItemPtr& item, const FolderItemPtr& destination, Existing existing, Failure& failed) {
  const String name = item->Name();
  const FolderItemPtr there = destination->Child(name);
  if (!there) return Outcome::CopyFailed;
  // The entry's name as the disk spells it.
  const std::string entry = there->PosixPath().filename().string();
  // Held only for its place (a folder that cannot be listed is no bar to
  // writing into it), a link followed: Documents may lead elsewhere.
  FileHandle into;
  {
    framework::BatonReleaser outside;
    into = FileHandle(open(destination->PosixPath().c_str(), framework::kFolderPlace));
  }
  const Look before = into.valid() ? LookAt(into.get(), entry) : Look::Failed;
  if (before == Look::Failed) {
    failed.why = framework::FileErrorOf(errno);
    return Outcome::CopyFailed;
  }
  // Nothing is copied that could not be put in place anyway.
  if (before == Look::Present && existing == Existing::Keep) return Outcome::Kept;
  if (before == Look::Present && existing == Existing::Refuse) return Outcome::NameTaken;
  // A link that leads nowhere has nothing to move.
  const FolderItemPtr source = WhatMoves(item);
  if (!source) return Outcome::CopyFailed;

  std::optional<Stage> made = MakeStage(destination, into.get(), name, failed.why);
  if (!made) return Outcome::CopyFailed;
  Stage& stage = *made;
  // The copy itself goes by the folder's path (the tree copy walks by
  // handles below it); everything else by handle.
  if (!source->CopyFileTo(stage.folder->Child(String(kNew)))) {
    failed.why = source->LastError();
    failed.item = source->LastErrorItem();
    if (failed.item && failed.item->PosixPath() == item->PosixPath()) failed.item = nullptr;
    // The copy removed what it made; the destination is as it was.
    stage.held.Remove();
    return Outcome::CopyFailed;
  }
  const FileHandle copies = OpenFolder(stage.held.Fd(), kNew);
  const std::string arrived = source->PosixPath().filename().string();
  // The link's target arrived under its own name; it moves under the link's.
  if (!copies.valid() || (arrived != entry && !framework::MoveEntry(copies.get(), arrived, copies.get(), entry))) {
    failed.why = framework::FileErrorOf(errno);
    stage.held.Remove();
    return Outcome::CopyFailed;
  }
  if (!Reached(Step::Copied)) return Outcome::CopyFailed;

  // Looked at again: the copy yielded, and a long copy gives other programs
  // time to put something there.
  const Look now = LookAt(into.get(), entry);
  if (now != Look::Present) {
    if (now == Look::Failed || !framework::MoveEntry(copies.get(), entry, into.get(), entry)) {
      // Everything arrived, but could not be put in its place: say why.
      failed.why = now == Look::Failed ? framework::FileErrorOf(errno) : MoveFailure(destination);
      stage.held.Remove();
      return Outcome::CopyFailed;
    }
    return Finished(stage, /*replaced=*/false, failed);
  }
  if (existing != Existing::Replace) {
    stage.held.Remove();
    return existing == Existing::Keep ? Outcome::Kept : Outcome::NameTaken;
  }

  // A disk that ignores letter case may keep the old item otherwise
  // spelled. An exchange would leave the new item under the old spelling,
  // and such a disk will not respell it in place (FAT refuses, or answers
  // yes and changes nothing): the two renames below give it its own.
  const std::string oldName = NameOnDisk(into.get(), entry);
  if (oldName == entry && framework::ExchangeEntries(copies.get(), entry, into.get(), oldName)) {
    if (!Reached(Step::SwappedIn)) return Outcome::CopyFailed;
    // The old item now in new/ goes to old/, so that its place tells a
    // replaced version from an unfinished copy, should it stay behind
    // (should this move fail, it goes all the same, only told otherwise).
    framework::MoveEntry(stage.held.Fd(), kNew, stage.held.Fd(), kOld);
    return Finished(stage, /*replaced=*/true, failed);
  }

  // No exchange on this file system: two renames, the old item set aside
  // in old/ first (where the next run finds it beside its copy, should the
  // machine stop in between).
  FileHandle aside;
  if (stage.held.MakePart(kOld)) aside = OpenFolder(stage.held.Fd(), kOld);
  if (!aside.valid() || !framework::MoveEntry(into.get(), oldName, aside.get(), oldName)) {
    failed.why = aside.valid() ? framework::FileErrorOf(errno) : stage.held.LastError();
    stage.held.Remove();
    return Outcome::ReplaceFailed;
  }
  if (!Reached(Step::SetAside)) return Outcome::CopyFailed;
  if (!framework::MoveEntry(copies.get(), entry, into.get(), entry)) {
    failed.why = MoveFailure(destination);
    // The old item could not go back: it stays in the working folder, which
    // is therefore kept (and the next run puts it back). Lost it is not, but
    // its name no longer shows it, and the person is told where it is.
    if (!framework::MoveEntry(aside.get(), oldName, into.get(), oldName)) {
      failed.item = stage.folder;
      return Outcome::OldSetAside;
    }
    stage.held.Remove();
    return Outcome::ReplaceFailed;
  }
  return Finished(stage, /*replaced=*/true, failed);
}

}  // namespace

void SetStepHookForTesting(std::function<bool(Step)> hook) { StepHook() = std::move(hook); }

void SetLookHookForTesting(std::function<bool(const std::string&)> hook) { LookHook() = std::move(hook); }

Outcome CopyInto(const FolderItemPtr& item, const FolderItemPtr& destination, Existing existing,
                 Failure* failure) {
  Failure local;
  Failure& failed = failure ? *failure : local;
  failed = Failure{FileError::NotFound, nullptr};
  if (!item || !destination) return Outcome::CopyFailed;
  const Outcome outcome = Copy(item, destination, existing, failed);
  // Where the destination refused, the line names the item that was to
  // stand there, not the source; a destination that is no folder, itself.
  if ((outcome == Outcome::CopyFailed || outcome == Outcome::ReplaceFailed) && DestinationRefused(failed.why)) {
    failed.item = failed.why == FileError::NotAFolder ? destination : destination->Child(item->Name());
  }
  return outcome;
}

std::vector<Recovered> Recover(const FolderItemPtr& folder) {
  std::vector<Recovered> told;
  if (!folder) return told;
  const FileHandle folderFd = OpenFolder(AT_FDCWD, folder->PosixPath().string(), /*followLink=*/true);
  // A folder that cannot be listed (or is none) shows nothing of the
  // program's: nothing is told of it, and what was listed is looked at.
  std::vector<std::string> names;
  if (!folderFd.valid()) return told;
  Names(folderFd.get(), names);
  for (const std::string& name : names) {
    if (!name.starts_with(kStagePrefix)) continue;
    Stage stage{folder->Child(AsName(name))};
    // Unmarked, or marked for another folder, or no real folder: the
    // person's. Held: a live run's.
    switch (stage.held.Take(folderFd.get(), name)) {
      case MarkFile::Taken::Yes:
        RecoverStage(stage, folder, folderFd.get(), told);
        break;
      case MarkFile::Taken::Unsure:
        told.push_back({Recovered::What::NotLooked, stage.folder});
        break;
      case MarkFile::Taken::NotAMark:
      case MarkFile::Taken::HeldElsewhere:
        break;
    }
    framework::Yield();
  }
  return told;
}

bool IsWorkingFolder(const FolderItemPtr& item) {
  if (!item || !item->PosixPath().filename().string().starts_with(kStagePrefix)) return false;
  const FileHandle parent = OpenFolder(AT_FDCWD, item->PosixPath().parent_path().string(), /*followLink=*/true);
  return parent.valid() && WorkingFolder::Is(kMark, parent.get(), item->PosixPath().filename().string());
}

}  // namespace StagedCopy
