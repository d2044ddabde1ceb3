// A folder the program makes for its own work inside another folder, known
// by handle from its making to its removal: the handle of the folder that
// holds it and its name there (mkdirat, openat without following a link,
// unlinkat), its own handle, and a mark written into it and held while the
// object lives (MarkFile.h). No path is ever walked to it again.
//
// The mark names the very folder it was made in (its inode number, and its
// birth time where the disk keeps one): a copy of the folder, a restore
// from a backup or a forgery carries a mark that does not count, and is
// nobody's work but the person's. The device number is left out on
// purpose: a network or user-space disk gets another one each time it is
// mounted, and a restart is just what a working folder must outlive.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "framework/core/files/FileHandle.h"
#include "framework/core/files/FolderItem.h"
#include "framework/core/files/MarkFile.h"

namespace framework {

class WorkingFolder {
 public:
  // The mark's file name and the fixed line that says whose work it is.
  struct Mark {
    std::string_view file;
    std::string_view line;
  };

  explicit WorkingFolder(Mark mark) : kind_(mark) {}

  // Makes the folder `name` in the folder open as parentFd (never over an
  // entry there) and marks it. False, with nothing of it left, when that
  // fails; LastError says why (NameTaken when the name is taken).
  bool Create(int parentFd, const std::string& name);
  // Takes the folder `name` in the folder open as parentFd when it is a
  // real folder holding its own mark that no live run holds.
  MarkFile::Taken Take(int parentFd, const std::string& name);
  // Whether `name` in the folder open as parentFd is such a folder, held or
  // not; false also where the look failed.
  static bool Is(Mark mark, int parentFd, const std::string& name);

  int Fd() const { return fd_.get(); }
  const std::string& Name() const { return name_; }
  // A disk mounted on the folder itself: nothing in it is the folder's own.
  bool Mounted() const;
  // Makes the folder `part` inside it.
  bool MakePart(const std::string& part);
  // Removes everything in it but the mark, then the mark, then the folder
  // by its name, while that name is still this folder. True when it is
  // gone; else Emptied() tells whether only the empty folder stayed.
  bool Remove();
  bool Emptied() const { return emptied_; }
  FileError LastError() const { return lastError_; }

 private:
  // The mark's content for the folder open now.
  bool Content(std::string& content) const;
  // Opens `name` in parentFd as this object's folder.
  bool Open(int parentFd, const std::string& name);

  Mark kind_;
  FileHandle parent_;
  std::string name_;
  FileHandle fd_;
  MarkFile mark_;
  dev_t around_ = 0;  // the device of the folder that holds it
  bool emptied_ = false;
  FileError lastError_ = FileError::None;
};

}  // namespace framework
