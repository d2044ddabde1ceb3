#include "framework/core/files/MarkFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "framework/core/files/FileHandle.h"
#include "framework/core/threads/Baton.h"

namespace framework {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool MarkSized(const struct stat& info, std::string_view content) {
  return S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == content.size();
}

// Opens `name` in folderFd (for reading, and for writing too with
// `writable`) when it is a mark with this content.
// Its type is looked at first, so a pipe or a device of that name is never
// opened; what is opened must be the file looked at. Otherwise an invalid
// handle, and `why` says whether it is no mark or the look failed.
FileHandle OpenMark(int folderFd, const std::string& name, std::string_view content, bool writable,
                    MarkFile::Taken& why) {
  why = MarkFile::Taken::NotAMark;
  struct stat seen {};
  if (fstatat(folderFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) why = MarkFile::Taken::Unsure;
    return FileHandle();
  }
  if (!MarkSized(seen, content)) return FileHandle();
  const int access = writable ? O_RDWR : O_RDONLY;
  FileHandle fd(openat(folderFd, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!fd.valid() || fstat(fd.get(), &opened) != 0) {
    if (errno != ENOENT && errno != ELOOP) why = MarkFile::Taken::Unsure;
    return FileHandle();
  }
  if (!SameFile(seen, opened) || !MarkSized(opened, content)) return FileHandle();
  std::string bytes;
  if (!ReadFromStart(fd.get(), content.size(), bytes)) {
    why = MarkFile::Taken::Unsure;
    return FileHandle();
  }
  if (bytes != content) return FileHandle();
  return fd;
}

bool& LockNeedsWriting() {
  static bool needs = false;
  return needs;
}

// True when the lock is on. False with errno EWOULDBLOCK while another
// holder has it; NoLocksHere(errno) when the disk cannot lock at all.
bool Lock(int fd) {
  if (LockNeedsWriting() && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return false;
  }
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool HeldByAnother(int error) { return error == EWOULDBLOCK || error == EAGAIN; }

bool NoLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS; }

// A flush the disk does not offer (some user-space disks) is no failure.
bool Flushed(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP; }

}  // namespace

void MarkFile::Release() {
  fd_.Reset();
}

bool MarkFile::Create(int folderFd, const std::string& name, std::string_view content) {
  Release();
  BatonReleaser outside;
  FileHandle fd(openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    lastError_ = FileErrorOf(errno);
    return false;
  }
  // Locked while still empty, which is no mark: by the time it is one,
  // it is held.
  const bool locked = Lock(fd.get());
  const bool usable = locked || NoLocksHere(errno);
  if (!usable || !WriteAll(fd.get(), content, /*at=*/0) || !Flushed(fd.get())) {
    lastError_ = usable ? FileErrorOf(errno) : FileError::Other;
    unlinkat(folderFd, name.c_str(), 0);
    return false;
  }
  fd_ = std::move(fd);
  lastError_ = FileError::None;
  return true;
}

MarkFile::Taken MarkFile::Take(int folderFd, const std::string& name, std::string_view content) {
  Release();
  BatonReleaser outside;
  Taken why = Taken::NotAMark;
  // Open for writing, as where it was made: a network disk locks nothing
  // open for reading only.
  FileHandle fd = OpenMark(folderFd, name, content, /*writable=*/true, why);
  if (!fd.valid()) return why;
  const bool locked = Lock(fd.get());
  if (!locked && HeldByAnother(errno)) return Taken::HeldElsewhere;
  if (!locked && !NoLocksHere(errno)) return Taken::Unsure;
  fd_ = std::move(fd);
  return Taken::Yes;
}

bool MarkFile::Is(int folderFd, const std::string& name, std::string_view content) {
  BatonReleaser outside;
  Taken why = Taken::NotAMark;
  return OpenMark(folderFd, name, content, /*writable=*/false, why).valid();
}

void MarkFile::SetLockNeedsWritingForTesting(bool needs) { LockNeedsWriting() = needs; }

}  // namespace framework
