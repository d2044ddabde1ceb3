// One file's data, copied by extents: only the ranges that hold data, so
// holes stay holes; by the kernel where it copies between the two disks,
// else read and written here; in pieces sized to the disk, with the baton
// given back and a stop honoured between two. A file that changed while it
// was copied is copied once more. Part of the copy (TreeCopier.h).
#include "framework/core/files/TreeCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#ifdef __APPLE__
#include <copyfile.h>
#include <sys/clonefile.h>
#endif

#include "framework/core/files/FileHandle.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/StopRequest.h"

namespace framework::copytree {
namespace {

using Fd = FileHandle;

#ifndef O_NOATIME
#define O_NOATIME 0
#endif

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

// The largest file FAT32 holds; a larger one is tried first (HoldsSize).
constexpr off_t kLargestOnFat32 = 0xFFFFFFFF;

// The destination takes no more: full, or the file too large for it, or
// read-only.
bool DestinationRefuses(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

#ifndef __APPLE__

// True when the `length` bytes at data are all zero: compared with
// themselves one byte on, which the library does fast.
bool AllZero(const char* data, std::size_t length) {
  return length == 0 || (data[0] == 0 && std::memcmp(data, data + 1, length - 1) == 0);
}

// Where the run of blocks from `from` that hold data ends among the
// `length` bytes at data: `from` itself where the block there is all zeros.
std::size_t EndOfData(const char* data, std::size_t from, std::size_t length) {
  std::size_t end = from;
  while (end < length) {
    const std::size_t next = std::min(end + kZeroBlock, length);
    if (AllZero(data + end, next - end)) break;
    end = next;
  }
  return end;
}
#endif

bool SameContentState(const struct stat& before, const struct stat& after) {
  const timespec& a = ModificationTime(before);
  const timespec& b = ModificationTime(after);
  return before.st_size == after.st_size && a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool TreeCopier::CopyFile(int sourceFolder, const std::string& name, Target& target, const Metadata* stored,
                          OutsideBaton& outside) {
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
    Created(target);
    return SetOwnerModeTimesAt(target.folder, target.name, info);
  }
#endif
  Fd out;
  const auto create = [&](const char* made) {
    out = Fd(openat(target.folder, made, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return out.valid();
  };
  if (!MakeNamed(target, create)) return false;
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
  return CopyMetadata(in.get(), out, info, stored, target);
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
    const std::size_t end = overZeros ? EndOfData(data, done, length) : length;
    if (end == done) {
      done = std::min(done + kZeroBlock, length);
      continue;
    }
    if (!WriteAll(out, std::string_view(data + done, end - done), at + static_cast<off_t>(done))) {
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

}  // namespace framework::copytree
