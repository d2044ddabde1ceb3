/*
 * Makes, takes over, checks and removes a folder that a run claims by a mark file inside it, whose
 * content is the kind's line followed by the folder's own identity. Open fills the shared handles
 * (the folder, a copy of its parent's handle, the name and the parent's disk); Content, Mounted,
 * MakePart and Remove all work through them, so Open has to succeed first. Create and Take hand
 * the content to mark_, and Is checks it without holding anything.
 */
#include "framework/core/files/WorkingFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "framework/core/files/RemoveTree.h"
#include "framework/core/threads/Baton.h"

namespace framework {
namespace {

// The identity of the folder open as fd that no copy of it shares.
bool IdentityOf(int fd, std::string& identity) {
#ifdef __linux__
  struct statx info {};
  // With AT_EMPTY_PATH and an empty path, statx reads the folder open as fd itself rather than an
  // entry by name.
  if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) != 0) return false;
  identity = "folder " + std::to_string(info.stx_ino);
  if ((info.stx_mask & STATX_BTIME) != 0) {
    // The birth time is added only where the file system reports it. For inode 42 born at 10 s and
    // 5 ns the identity is "folder 42 born 10.5\n".
    identity += " born " + std::to_string(info.stx_btime.tv_sec) + "." + std::to_string(info.stx_btime.tv_nsec);
  }
#else
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  identity = "folder " + std::to_string(info.st_ino);
#endif
  identity += "\n";
  return true;
}

FileHandle OpenFolderAt(int parentFd, const std::string& name) {
  return FileHandle(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

bool WorkingFolder::Content(std::string& content) const {
  std::string identity;
  if (!IdentityOf(fd_.get(), identity)) return false;
  content = std::string(kind_.line) + identity;
  return true;
}

bool WorkingFolder::Open(int parentFd, const std::string& name) {
  struct stat around {};
  // The parent's handle is copied so that Remove can still check the name through it after the
  // caller closes its own.
  parent_ = FileHandle(fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
  fd_ = OpenFolderAt(parentFd, name);
  name_ = name;
  if (!parent_.valid() || !fd_.valid() || fstat(parentFd, &around) != 0) return false;
  // around_ is the parent's disk, which Mounted compares against to tell whether a mount stands on
  // the folder.
  around_ = around.st_dev;
  return true;
}

bool WorkingFolder::Create(int parentFd, const std::string& name) {
  BatonReleaser outside;
  emptied_ = false;
  // mkdirat refuses a name already in use, so Create never claims a folder that stood there
  // before.
  if (mkdirat(parentFd, name.c_str(), 0777) != 0) {
    lastError_ = FileErrorOf(errno);
    return false;
  }
  std::string content;
  if (!Open(parentFd, name) || !Content(content) || !mark_.Create(fd_.get(), std::string(kind_.file), content)) {
    // MarkFile's own error is preferred when it has one; otherwise errno from opening or reading
    // the identity tells why.
    lastError_ = mark_.LastError() != FileError::None ? mark_.LastError() : FileErrorOf(errno);
    // Nothing but the folder just made, empty, can go under that name.
    unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    fd_.Reset();
    return false;
  }
  lastError_ = FileError::None;
  return true;
}

MarkFile::Taken WorkingFolder::Take(int parentFd, const std::string& name) {
  BatonReleaser outside;
  emptied_ = false;
  std::string content;
  if (!Open(parentFd, name)) {
    // Not a real folder (a link, a file of that name): the person's.
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? MarkFile::Taken::NotAMark
                                                                  : MarkFile::Taken::Unsure;
  }
  if (!Content(content)) return MarkFile::Taken::Unsure;
  return mark_.Take(fd_.get(), std::string(kind_.file), content);
}

bool WorkingFolder::Is(Mark mark, int parentFd, const std::string& name) {
  // The folder object is temporary and takes no lock, so a mark that another run holds still
  // counts.
  WorkingFolder folder(mark);
  std::string content;
  BatonReleaser outside;
  return folder.Open(parentFd, name) && folder.Content(content) &&
         MarkFile::Is(folder.fd_.get(), std::string(mark.file), content);
}

bool WorkingFolder::Mounted() const { return MountStandsOn(fd_.get(), around_); }

bool WorkingFolder::MakePart(const std::string& part) {
  BatonReleaser outside;
  if (mkdirat(fd_.get(), part.c_str(), 0777) == 0) return true;
  lastError_ = FileErrorOf(errno);
  return false;
}

bool WorkingFolder::Remove() {
  if (!fd_.valid()) return false;
  std::vector<std::string> names;
  {
    BatonReleaser outside;
    if (Mounted()) {
      errno = EBUSY;
      return false;
    }
    if (!ReadNames(fd_.get(), names)) return false;
  }
  bool emptied = true;
  for (const std::string& name : names) {
    // The mark is skipped so that its lock stays held while the rest is removed. One item failing
    // does not stop the others from going.
    if (name != kind_.file && !RemoveAt(fd_.get(), name)) emptied = false;
  }
  if (!emptied) return false;
  BatonReleaser outside;
  // The mark last, and the folder only while its name is still this folder.
  struct stat own {};
  struct stat there {};
  // The folder is removed only when the name in the parent still refers to the same device and
  // inode as the open handle.
  if (fstat(fd_.get(), &own) != 0 || fstatat(parent_.get(), name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      own.st_dev != there.st_dev || own.st_ino != there.st_ino) {
    return false;
  }
  if (unlinkat(fd_.get(), std::string(kind_.file).c_str(), 0) != 0 && errno != ENOENT) return false;
  mark_.Release();
  emptied_ = true;
  if (unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR) != 0) return false;
  fd_.Reset();
  return true;
}

}  // namespace framework
