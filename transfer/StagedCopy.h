// How the transfer worker puts one item into its destination folder without
// ever leaving the destination worse off than it found it.
//
// The item is copied into a fresh hidden working folder ".olvan-incoming-N"
// beside its destination (framework/core/files/WorkingFolder.h: known by
// handle and by the mark it holds, never by its name; any other entry is the
// person's, whatever its name). Inside it, new/ holds the copy and, where
// the disk cannot exchange two names, old/ the old item set aside. An item
// of exactly the same name (as the disk finds it; a name that differs in
// case or bytes is another item, unless the disk itself ignores case) is,
// with Replace, swapped with the copy in one atomic exchange, or set aside
// and the copy moved in by two renames; either way it goes with the
// working folder afterwards. An item that is a link is followed once.
//
// A run removes its working folder however it ends; a machine that stops
// in the middle leaves one, which the next paste or network copy recovers
// (Recover) when no live run holds its mark. Recovery acts only on what it
// has seen, through handles, never across a mount, and never deletes a
// version it set aside:
//   - old/ beside a copy in new/ (stopped between the renames): the old
//     item goes back under its name, or beside it when that name is taken;
//   - a copy alone in new/, or a replaced old item alone in old/: removed;
//   - a look that fails, a part that is no real folder, or a disk mounted
//     on the folder or a part: the working folder stays whole and is told.
// What recovery tells is the program's leftover, never a failure of the run
// that finds it. Where the disk cannot lock, every mark is taken for a dead
// run's: a live run may then fail its item in hand, which it reports, but
// nothing of the person's is lost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/core/files/FolderItem.h"

namespace StagedCopy {

// What to do about an item of the same name already in the destination.
enum class Existing {
  Replace,  // replace it
  Keep,     // leave it, and do not copy (the person chose to keep such items)
  Refuse,   // leave it, and count the copy as failed (nothing may be lost)
};

enum class Outcome {
  Copied,         // the item stands under its own name in the destination
  Kept,           // an item of that name was there and stays (Existing::Keep)
  CopyFailed,     // nothing changed in the destination
  NameTaken,      // an item of that name was there (Existing::Refuse); nothing changed
  ReplaceFailed,  // the copy succeeded but could not take the old item's place; the old item stays
  OldLeftOver,    // replaced, but the old item could not be deleted completely
                  // (what is left of it lies in the working folder beside the new
                  // one, which the failure names)
  FolderLeftOver,  // copied; the working folder (emptied, where the old item went) could not
                   // go, and the failure names it
  OldSetAside,    // where the disk cannot exchange: the copy could not take the old item's
                  // place, and the old item could not go back either (its name was taken
                  // meanwhile); it stays set aside in the working folder, which the
                  // failure names, for the next run's recovery to bring back
};

// Why a copy failed (CopyFailed, ReplaceFailed, OldSetAside), where the system told.
struct Failure {
  framework::FileError why = framework::FileError::None;
  // What the person's line names, when it is not the item itself: where
  // the destination refused (full, read-only, not permitted, failing, gone)
  // the item that was to stand in the destination, or the destination
  // itself where it is no folder (NotAFolder); else the innermost item
  // that could not be copied (a file deep inside a folder); with
  // OldSetAside and OldLeftOver the working folder that holds the old item;
  // else nullptr.
  framework::FolderItemPtr item;
};

Outcome CopyInto(const framework::FolderItemPtr& item, const framework::FolderItemPtr& destination,
                 Existing existing, Failure* failure = nullptr);

// What recovery did or left that the person must be told of.
struct Recovered {
  enum class What {
    PutBackBeside,       // a set-aside old item came back beside its name: item is where it stands now
    NotPutBack,          // a set-aside old item could not move: item is the working folder that holds it
    ReplacedNotRemoved,  // an old item replaced as chosen could not be deleted: item is its working folder
    CopyNotRemoved,      // an unfinished copy could not be deleted: item is its working folder
    EmptyNotRemoved,     // the working folder, emptied, could not go itself: item is that folder
    NotLooked,           // a look failed or a part is not a real folder: item (a working folder, or
                         // the folder that could not be listed) stays as it is
  };
  What what;
  framework::FolderItemPtr item;
};

// Recovers what stopped runs left in folder (see above); returns what the
// person must be told, nothing when all went back as it was.
std::vector<Recovered> Recover(const framework::FolderItemPtr& folder);

// Whether item is a working folder of this program's (marked), live or left.
bool IsWorkingFolder(const framework::FolderItemPtr& item);

// For tests: the steps of one CopyInto between which a machine may stop.
enum class Step {
  Copied,     // the copy is complete in the hidden folder
  SetAside,   // the old item was moved into the hidden folder (no exchange here)
  SwappedIn,  // the copy stands under the name; the old item is in the hidden folder
};
// While set, asked after each step; false ends CopyInto there at once as a
// machine that stops would (nothing cleaned up), returning CopyFailed.
void SetStepHookForTesting(std::function<bool(Step)> hook);
// While set, asked before recovery looks into a part of a working folder
// ("new", "old"); false makes that look fail as a failing disk would.
void SetLookHookForTesting(std::function<bool(const std::string&)> hook);

}  // namespace StagedCopy
