// The copy behind FolderItem::CopyFileTo. Internal to the file layer.
#pragma once

#include <filesystem>

namespace framework::copytree {

// Copies the item at `source` (a file, a link as a link, or a folder with
// everything in it) into the folder `destinationFolder` under its own name.
// Never replaces an item of that name; refuses to copy a folder into itself
// (Kind::IntoItself).
// True only when everything was copied; on a failure whatever it created is
// removed again. Gives the baton up during its system calls and yields
// between items; ends early, as a failure with errno ECANCELED, when
// StopRequested() says so before an item or between pieces of a file.
//
// Where the destination's disk holds no links, no extended attributes or no
// modes (FAT and exFAT sticks), they are kept there as the Mac keeps them on
// such disks: a link as a link file, attributes and a mode (where it differs
// from what the umask gives) in the item's "._" companion, a name with a
// character the disk forbids in the Mac's spelling for it, below the top
// item; a hard link becomes a second copy. Copied from such a disk, these
// stand-ins, where well-formed, become again what they stand for, and the
// companions are no items of their own (ForeignDisk.h); an item there
// without a kept mode gets one no more open than the umask allows.
//
// A file whose size or modification time changed while it was copied is
// copied once more; a second change fails it (Kind::Changed). Only the
// extents of a file that hold data are copied: holes stay holes. Where the
// source's file system cannot tell the holes of a file that holds fewer
// blocks than its size needs, its blocks of zeros become the copy's holes.
struct Failure {
  enum class Kind {
    Reading,  // the source could not be read
    Writing,  // the destination could not be written
    Changed,  // a source file changed while it was copied, twice
    Stopped,  // a stop was requested
    // The destination folder lies inside the item (a folder copied into
    // itself, through a link or a mount as well): the whole item fails.
    IntoItself,
    AdministratorOnly,  // a device, which only the administrator may make
    NameRefused,        // the destination's disk does not take the item's name
    // The destination's disk does not tell the item's name from another
    // one's that differs in letter case alone.
    NameTwin,
  };
  Kind kind = Kind::Writing;
  int error = 0;  // errno of the failing call
  // The innermost source item that failed; empty when the whole item did
  // (IntoItself).
  std::filesystem::path item;
};
bool CopyInto(const std::filesystem::path& source, const std::filesystem::path& destinationFolder,
              Failure* failure = nullptr);

}  // namespace framework::copytree
