// Open file descriptors for the walks that go by directory handles (the
// copy, the removal). Internal to the file layer.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework {

// A file descriptor that closes itself.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { Reset(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closing can report a failed write-back (network file systems do).
  bool Close() { return close(std::exchange(fd_, -1)) == 0; }
  void Reset() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// How a folder is opened only to stand for its place: to reach what is in
// it by name, to check what it is, to link into it. On Linux without reading
// it, so that a folder closed to its owner (mode 000) still opens; where the
// system has no such handle, for reading.
#ifdef O_PATH
inline constexpr int kFolderPlace = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
inline constexpr int kFolderPlace = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Appends the names in the folder open as folderFd, "." and ".." left out;
// false when the folder could not be read to its end.
bool ReadNames(int folderFd, std::vector<std::string>& names);

// Writes every byte of `bytes` into the open file fd from its place `at`:
// a write cut short by a signal is repeated, and one that writes nothing is
// a failing disk (EIO). False with errno telling why.
bool WriteAll(int fd, std::string_view bytes, off_t at);

// Reads the open regular file fd from its start into `bytes`, at most one
// byte more than `size`: a file that holds other than `size` bytes shows by
// the length read, also one that grew meanwhile. A regular file reads short
// only at its end, so a short read is its end. False with errno when the
// read failed.
bool ReadFromStart(int fd, std::size_t size, std::string& bytes);

// True when a mount stands on the folder open as folderFd: another disk, or
// a folder (of the same disk, or of the tree around it) bound there; also
// when that cannot be told. What it holds is not the surrounding tree's.
// The kernel marks a mount's root; where it cannot, only another disk than
// `around` (the surrounding folder's device) is seen.
bool MountStandsOn(int folderFd, dev_t around);

}  // namespace framework
