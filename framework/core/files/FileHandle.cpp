/*
 * Helpers for walks that go by open folder descriptors: listing a folder without closing or moving
 * the caller's descriptor, writing a buffer whole at an offset, reading a file from its start with
 * room to see growth, and telling whether a mount stands on a folder. Each reports failure as
 * false with errno set.
 */
#include "framework/core/files/FileHandle.h"

#include <dirent.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstring>

namespace framework {

bool ReadNames(int folderFd, std::vector<std::string>& names) {
  // The listing gets a descriptor of its own: closedir closes it.
  const int listFd = dup(folderFd);
  if (listFd < 0) return false;
  DIR* folder = fdopendir(listFd);
  if (!folder) {
    close(listFd);
    return false;
  }
  // Read from the start, also when the folder was read through folderFd before.
  rewinddir(folder);
  // readdir returns null both at the end and on an error; only errno, cleared here, tells them
  // apart.
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  const bool complete = errno == 0;
  closedir(folder);
  return complete;
}

bool WriteAll(int fd, std::string_view bytes, off_t at) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = pwrite(fd, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadFromStart(int fd, std::size_t size, std::string& bytes) {
  // One byte of room past size: with size 10, a file grown to 11 bytes reads 11, showing the
  // change.
  bytes.assign(size + 1, '\0');
  ssize_t got = 0;
  do {
    got = pread(fd, bytes.data(), bytes.size(), 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  bytes.resize(static_cast<std::size_t>(got));
  return true;
}

bool MountStandsOn(int folderFd, dev_t around) {
#ifndef __linux__
  struct stat own {};
  return fstat(folderFd, &own) != 0 || own.st_dev != around;
#else
  struct statx info {};
  if (statx(folderFd, "", AT_EMPTY_PATH, STATX_TYPE, &info) != 0) return true;
  // The mount-root mark is trusted only where the mask says the kernel knows it; otherwise a
  // different device is the only sign.
  if ((info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  return makedev(info.stx_dev_major, info.stx_dev_minor) != around;
#endif
}

}  // namespace framework
