// CopyFileTo: a tree with every kind of item is copied and both sides are
// compared in full (type, mode, owner, size, times, link targets, extended
// attributes, contents, hard-link groups); failures leave nothing behind and
// the source as it was; the copy gives the baton up while it works.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/files/FinderInfo.h"
#include "framework/core/files/FolderItem.h"
#include "framework/core/files/RemoveTree.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/StopRequest.h"
#include "framework/core/threads/Thread.h"

// Set by a test: the kernel's copy then gives a file's first KiB at the most
// and after it answers "nothing more" (0) before the end, as some file
// systems' copies do. The function below stands in for the library's.
static std::atomic<bool> gKernelCopyStopsShort{false};
static std::atomic<int> gKernelCopiesCutShort{0};
extern "C" ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t length,
                                   unsigned flags) noexcept {
  using Real = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "copy_file_range"));
  if (gKernelCopyStopsShort && inAt != nullptr && *inAt >= 1024) {
    ++gKernelCopiesCutShort;
    return 0;
  }
  return real(in, inAt, out, outAt, gKernelCopyStopsShort ? std::min<size_t>(length, 1024) : length, flags);
}

// Set by a test: as a disk without a rename that never replaces refuses one,
// another program makes an empty folder of this name where the entry was to
// go (a path; once).
static const char* gFolderMadeInTheWay = nullptr;
extern "C" int renameat2(int from, const char* name, int to, const char* newName, unsigned flags) noexcept {
  using Real = int (*)(int, const char*, int, const char*, unsigned);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
  const int result = real(from, name, to, newName, flags);
  if (result != 0 && errno == EINVAL && gFolderMadeInTheWay && std::strcmp(newName, gFolderMadeInTheWay) == 0) {
    gFolderMadeInTheWay = nullptr;
    mkdirat(to, newName, 0755);
    errno = EINVAL;
  }
  return result;
}

namespace {

namespace fs = std::filesystem;
using framework::FolderItem;
using framework::FolderItemPtr;
namespace finderinfo = framework::finderinfo;

const bool kRoot = geteuid() == 0;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "olvan-copy-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    // Read-only folders of the fixture must open up to be removed.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::end(it); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// ---- Listing: one line per item, everything a faithful copy keeps. ----

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Fingerprint(const std::string& bytes) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string ContentHash(const fs::path& file) {
  // O_NOATIME: the listing must not change the times it compares.
  int fd = open(file.c_str(), O_RDONLY | O_NOATIME | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "unreadable";
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
  }
  close(fd);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string Attributes(const fs::path& item) {
  char names[65536];
  const ssize_t length = llistxattr(item.c_str(), names, sizeof names);
  std::vector<std::string> found;
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    const std::string name = names + at;
    if (!name.starts_with("user.")) continue;
    std::string value(65536, '\0');
    const ssize_t size = lgetxattr(item.c_str(), name.c_str(), value.data(), value.size());
    value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
    found.push_back(name + "=" + (value.size() > 64 ? "#" + Fingerprint(value) : Hex(value)));
  }
  std::sort(found.begin(), found.end());
  std::string out;
  for (const auto& one : found) out += one + ";";
  return out;
}

struct Inode {
  dev_t device;
  ino_t inode;
  auto operator<=>(const Inode&) const = default;
};

// As a FAT or exFAT stick keeps an item, what a copy through it must bring
// back: no owners, no access times, modification times to the two seconds
// FAT32 counts in, hard links as copies.
bool gAsAStickKeepsIt = false;

void Walk(const fs::path& top, const fs::path& relative, std::map<std::string, std::string>& lines,
          std::map<Inode, std::vector<std::string>>& inodes) {
  const fs::path path = relative.empty() ? top : top / relative;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  const std::string name = relative.empty() ? "." : relative.string();
  std::ostringstream line;
  line << std::oct << (info.st_mode & 07777) << std::dec;
  if (gAsAStickKeepsIt) {
    line << " mtime " << info.st_mtim.tv_sec / 2 * 2;
  } else {
    line << " " << info.st_uid << ":" << info.st_gid << " mtime " << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
  }
  // Reading a folder or a link stamps its access time (the listing itself
  // does), and a folder's size depends on its history: neither is the
  // copy's to keep.
  if (S_ISDIR(info.st_mode)) {
    line << " folder";
  } else {
    if (!S_ISLNK(info.st_mode) && !gAsAStickKeepsIt) line << " atime " << info.st_atim.tv_sec << "." << info.st_atim.tv_nsec;
    line << " size " << info.st_size;
    if (info.st_nlink > 1 && !gAsAStickKeepsIt) inodes[{info.st_dev, info.st_ino}].push_back(name);
  }
  if (S_ISREG(info.st_mode)) line << " file " << ContentHash(path);
  if (S_ISLNK(info.st_mode)) line << " link -> " << fs::read_symlink(path).string();
  if (S_ISFIFO(info.st_mode)) line << " pipe";
  line << " xattr " << Attributes(path);
  lines[name] = line.str();
  if (!S_ISDIR(info.st_mode)) return;
  std::vector<std::string> children;
  if (DIR* folder = opendir(path.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) children.push_back(entry->d_name);
    }
    closedir(folder);
  }
  for (const auto& child : children) Walk(top, relative / child, lines, inodes);
}

// The whole tree at `top` as text, one sorted line per item; items that
// share an inode are marked with the first of their names.
std::string Listing(const fs::path& top, std::set<Inode>* inodesOut = nullptr) {
  std::map<std::string, std::string> lines;
  std::map<Inode, std::vector<std::string>> inodes;
  Walk(top, {}, lines, inodes);
  for (auto& [inode, names] : inodes) {
    std::sort(names.begin(), names.end());
    for (const auto& name : names) lines[name] += " same-as " + names.front();
  }
  if (inodesOut) {
    for (const auto& [inode, names] : inodes) inodesOut->insert(inode);
  }
  std::string out;
  for (const auto& [name, line] : lines) out += name + ": " + line + "\n";
  return out;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- The tree with every kind of item. ----

void Write(const fs::path& path, const std::string& content, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << content;
  chmod(path.c_str(), mode);
}

std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t x = 12345;
  for (auto& c : data) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

void SetAttribute(const fs::path& path, const std::string& name, const std::string& value) {
  if (lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
    throw std::runtime_error("setxattr " + path.string() + " " + name);
  }
}

// Old times, each item its own, to the nanosecond; deepest items first so
// that setting a folder's time comes after its contents were made.
void Age(const fs::path& top) {
  std::vector<fs::path> items;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::end(it); ++it) items.push_back(it->path());
  items.push_back(top);
  std::sort(items.begin(), items.end(), [](const fs::path& a, const fs::path& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  long second = 978307200;  // 2001-01-01
  for (const auto& item : items) {
    const timespec times[2] = {{second, 123456789}, {second - 86400, 987654321}};
    if (utimensat(AT_FDCWD, item.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) throw std::runtime_error("utimensat");
    second += 3607;
  }
}

fs::path BuildEverything(const fs::path& where) {
  const fs::path top = where / "Old Mac 書類";
  fs::create_directories(top);
  Write(top / "plain.txt", "hello\n");
  Write(top / "empty", "", 0600);
  Write(top / "script.sh", "#!/bin/sh\n", 0755);
  Write(top / "setuid", "s", 04755);
  Write(top / "setgid", "g", 02750);
  Write(top / "big.bin", Pattern(20u << 20));  // more than one piece of the copy
  Write(top / "a:b", "colon in the name");
  Write(top / "メモ.txt", "日本語の名前");
  Write(top / "tab\tand space", "odd name");
  Write(top / ".hidden", "dot");

  const fs::path bundle = top / "Tool.app" / "Contents";
  fs::create_directories(bundle / "MacOS");
  fs::create_directories(bundle / "Resources");
  fs::create_directories(bundle / "Frameworks" / "F.framework" / "Versions" / "A");
  Write(bundle / "PkgInfo", "APPLabcd");
  Write(bundle / "MacOS" / "Tool", "binary", 0755);
  Write(bundle / "Frameworks" / "F.framework" / "Versions" / "A" / "F", "library", 0755);
  fs::create_directory_symlink("A", bundle / "Frameworks" / "F.framework" / "Versions" / "Current");
  fs::create_symlink("Versions/Current/F", bundle / "Frameworks" / "F.framework" / "F");

  fs::create_directories(top / "empty folder");
  fs::create_directories(top / "private");
  chmod((top / "private").c_str(), 0700);
  Write(top / "private" / "secret", "s3cret", 0600);
  fs::create_directories(top / "sticky");
  chmod((top / "sticky").c_str(), 01777);

  fs::create_symlink("plain.txt", top / "link-to-file");
  fs::create_directory_symlink("Tool.app", top / "link-to-folder");
  fs::create_symlink("does/not/exist", top / "broken");
  fs::create_symlink("/etc/hostname", top / "absolute");
  fs::create_symlink(std::string(1000, 'x'), top / "long-link");

  Write(top / "hard1", "shared content");
  fs::create_hard_link(top / "hard1", top / "hard2");
  fs::create_hard_link(top / "hard1", top / "private" / "hard3");
  if (linkat(AT_FDCWD, (top / "link-to-file").c_str(), AT_FDCWD, (top / "link-hard").c_str(), 0) != 0) {
    throw std::runtime_error("hard link to a link");
  }
  if (mkfifo((top / "pipe").c_str(), 0640) != 0) throw std::runtime_error("mkfifo");

  SetAttribute(top / "plain.txt", "user.comment", "コメント");
  SetAttribute(top / "plain.txt", "user.binary", std::string("\0\1\2\0", 4));
  SetAttribute(top / "big.bin", "user.large", Pattern(3000));
  SetAttribute(top / "empty folder", "user.folder", "on a folder");
  if (!finderinfo::Write(top / "plain.txt", finderinfo::Make("TEXT", "ttxt", finderinfo::kIsInvisible)) ||
      !finderinfo::Write(top / "Tool.app", finderinfo::Make("\0\0\0\0", "\0\0\0\0", 0x2000))) {
    throw std::runtime_error("FinderInfo");
  }
  Write(top / "readonly", "read only", 0644);
  SetAttribute(top / "readonly", "user.kept", "before the mode");
  chmod((top / "readonly").c_str(), 0444);

  fs::create_directories(top / "locked folder");
  Write(top / "locked folder" / "inside", "in a read-only folder");
  chmod((top / "locked folder").c_str(), 0555);

  if (kRoot) {
    if (chown((top / "setgid").c_str(), 1234, 5678) != 0 || lchown((top / "broken").c_str(), 4321, 8765) != 0 ||
        chown((top / "empty folder").c_str(), 2222, 3333) != 0) {
      throw std::runtime_error("chown");
    }
    // Changing the owner cleared the set-group-id bit.
    chmod((top / "setgid").c_str(), 02750);
  }
  Age(top);
  return top;
}

// ---- Helpers for copies that must fail, run in a child process. ----

// Runs `body` in a child process; its exit code (77: the child could not
// set up what the test needs).
std::vector<fs::path> gSticks;  // mounted in the child, unmounted when it ends

int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int status = body();
    // A FUSE driver lives as long as its mount: never beyond the child.
    for (const fs::path& stick : gSticks) umount2(stick.c_str(), MNT_DETACH);
    _exit(status);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool PrivateMounts() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

enum class Stick { Exfat, Fat32 };

// Mounts a new, empty stick at `at`, made in the image file `image`, in a
// private mount namespace of this (child) process: exFAT through exfat-fuse
// on a loop device, FAT32 through fusefat on the image itself. False where
// root, loop devices, FUSE or the tools are missing.
bool MountStick(Stick kind, const fs::path& image, const fs::path& at) {
  const std::string quotedImage = "'" + image.string() + "'";
  const std::string quotedAt = "'" + at.string() + "'";
  const std::string make =
      kind == Stick::Exfat
          ? "truncate -s 64M " + quotedImage + " && mkfs.exfat " + quotedImage +
                " && dev=$(losetup -f --show " + quotedImage + ") && mount.exfat-fuse \"$dev\" " + quotedAt +
                // Detached once the driver lets go of it.
                " && losetup -d \"$dev\""
          : "mkfs.vfat -C -F 32 " + quotedImage + " 65536 && fusefat -o rw+ " + quotedImage + " " + quotedAt;
  fs::create_directories(at);
  if (!kRoot || access("/dev/fuse", R_OK | W_OK) != 0 || !PrivateMounts()) return false;
  if (std::system(("(" + make + ") >/dev/null 2>&1").c_str()) != 0) return false;
  gSticks.push_back(at);
  return true;
}

const char* NameOf(Stick kind) { return kind == Stick::Exfat ? "exFAT" : "FAT32"; }

// Root reads everything; without its effective capabilities it is bound by
// the modes like anyone.
bool DropEffectiveCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (auto& one : data) one.effective = 0;
  return syscall(SYS_capset, &header, data) == 0;
}

class CopyWorker : public framework::Thread {
 public:
  CopyWorker(FolderItemPtr source, FolderItemPtr destination)
      : source_(std::move(source)), destination_(std::move(destination)) {}
  bool copied = false;

 protected:
  void Event_Run() override { copied = source_->CopyFileTo(destination_); }

 private:
  FolderItemPtr source_;
  FolderItemPtr destination_;
};

class CopyFileToTest : public testing::Test {
 protected:
  void SetUp() override {
    source_ = temp_.path() / "source";
    destination_ = temp_.path() / "destination";
    fs::create_directories(source_);
    fs::create_directories(destination_);
  }
  bool Copy(const fs::path& item) { return FolderItem::FromPosix(item)->CopyFileTo(FolderItem::FromPosix(destination_)); }

  TempFolder temp_;
  fs::path source_;
  fs::path destination_;
};

TEST_F(CopyFileToTest, WorkerCopiesEveryKindOfItemFaithfully) {
  const fs::path top = BuildEverything(source_);
  std::set<Inode> sourceInodes;
  const std::string before = Listing(top, &sourceInodes);

  auto worker = std::make_shared<CopyWorker>(FolderItem::FromPosix(top), FolderItem::FromPosix(destination_));
  worker->Run();
  worker->WaitUntilDone();
  ASSERT_TRUE(worker->copied);

  std::set<Inode> copyInodes;
  EXPECT_EQ(Listing(destination_ / top.filename(), &copyInodes), before);
  EXPECT_EQ(Listing(top), before) << "the source changed";
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{top.filename().string()});
  for (const Inode& inode : copyInodes) {
    EXPECT_EQ(sourceInodes.count(inode), 0u) << "a copy shares an inode with the source";
  }
}

TEST_F(CopyFileToTest, CopiesFaithfullyToAnotherFileSystem) {
  if (!kRoot) GTEST_SKIP() << "mounting a second file system needs root";
  const fs::path top = BuildEverything(source_);
  const std::string before = Listing(top);
  const fs::path result = temp_.path() / "listing";
  // The kernel does not copy between file systems, so this takes the plain
  // read/write path.
  const int status = InChild([&] {
    if (!PrivateMounts() || mount("olvan", destination_.c_str(), "tmpfs", 0, "size=64m") != 0) return 77;
    if (!Copy(top)) return 1;
    std::ofstream(result) << Listing(destination_ / top.filename());
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(status, 0) << "the copy failed";
  std::ifstream listing(result);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(listing), {}), before);
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{}) << "the copy went past the mounted disk";
}

// Onto a FAT32 and an exFAT stick and back: everything a stick can carry
// arrives as it was. On the stick, links are link files, attributes and
// modes stand in companions, forbidden characters in private-use ones, and
// none of these is left as a file in the copy brought back. Moved on the
// stick, the top item takes its companion along; where the FUSE driver
// loses a folder's contents as it renames it (FAT32's), the move says so.
// Copied alone, a file whose mode the stick shows for every item keeps it.
TEST_F(CopyFileToTest, GoesOntoAFatStickAndBackAsItWas) {
  const fs::path top = BuildEverything(source_);
  fs::remove(top / "pipe");  // no place on such a disk (its own failure row)
  SetAttribute(top, "user.top", "kept beside the top item");
  Write(top / "what? \"a|b\". ", "forbidden characters, a trailing dot and space");
  const fs::path stick = temp_.path() / "stick";
  const fs::path back = temp_.path() / "back";
  const fs::path result = temp_.path() / "result";
  Write(temp_.path() / "open", "#!/bin/sh\n", 0777);
  std::string notRun;
  for (const Stick kind : {Stick::Exfat, Stick::Fat32}) {
    SCOPED_TRACE(NameOf(kind));
    fs::path item = top;
    if (kind == Stick::Fat32) {
      // The FUSE driver for FAT32 takes ASCII names only (the refusal has
      // its own failure row).
      item = source_ / "Old Mac";
      fs::rename(top, item);
      for (const char* name : {"メモ.txt", "a:b", "tab\tand space", "what? \"a|b\". "}) fs::remove(item / name);
      // A folder without a companion: its move is checked all the same.
      removexattr(item.c_str(), "user.top");
      Age(item);
    }
    gAsAStickKeepsIt = true;
    const std::string before = Listing(item) + Listing(temp_.path() / "open");
    gAsAStickKeepsIt = false;
    fs::remove_all(back);
    fs::create_directories(back);
    const int status = InChild([&] {
      if (!MountStick(kind, temp_.path() / (std::string(NameOf(kind)) + ".img"), stick)) return 77;
      const std::string name = item.filename().string();
      if (!FolderItem::FromPosix(item)->CopyFileTo(FolderItem::FromPosix(stick))) return 1;
      fs::create_directories(stick / "moved");
      const auto top = FolderItem::FromPosix(stick / name);
      // A folder that appears under the name meanwhile is never replaced.
      const fs::path inTheWay = stick / "moved" / name;
      gFolderMadeInTheWay = inTheWay.c_str();
      if (top->MoveFileTo(FolderItem::FromPosix(stick / "moved"), name) || !fs::is_directory(inTheWay)) return 4;
      fs::remove(inTheWay);
      const bool moved = top->MoveFileTo(FolderItem::FromPosix(stick / "moved"), name);
      fs::path copied = stick / "moved" / name;
      if (kind == Stick::Fat32) {
        if (moved || top->LastError() != framework::FileError::WriteFailed) return 3;
        // What the move left is lost: the way back is tried from a new copy.
        copied = stick / "again" / name;
        fs::create_directories(copied.parent_path());
        if (!FolderItem::FromPosix(item)->CopyFileTo(FolderItem::FromPosix(copied.parent_path()))) return 1;
      } else if (!moved) {
        return 3;
      }
      if (!FolderItem::FromPosix(copied)->CopyFileTo(FolderItem::FromPosix(back)) ||
          !FolderItem::FromPosix(temp_.path() / "open")->CopyFileTo(FolderItem::FromPosix(stick)) ||
          !FolderItem::FromPosix(stick / "open")->CopyFileTo(FolderItem::FromPosix(back))) {
        return 2;
      }
      gAsAStickKeepsIt = true;
      std::error_code noSize;
      std::ofstream(result) << Listing(back / name) << Listing(back / "open")
                            << "stick: " << fs::file_size(copied / "link-to-file", noSize)
                            << (fs::exists(copied / "._plain.txt") ? " companion" : "")
                            << (kind == Stick::Exfat && fs::exists(copied / "a\uF022b") &&
                                        fs::exists(copied / "what\uF025 \uF020a\uF027b\uF020\uF029\uF028")
                                    ? " mapped"
                                    : "");
      return 0;
    });
    if (status == 77) {
      notRun += std::string(notRun.empty() ? "" : ", ") + NameOf(kind);
      continue;
    }
    ASSERT_EQ(status, 0) << "1: the copy onto the stick failed; 2: the copy back failed; 3: the move on it failed "
                            "(exFAT) or passed for one (FAT32); 4: a folder made meanwhile replaced";
    std::ifstream listing(result);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(listing), {}),
              before + "stick: 1067 companion" + (kind == Stick::Exfat ? " mapped" : ""));
  }
  if (!notRun.empty()) GTEST_SKIP() << "no loop devices, FUSE or stick tools (scripts/setup.sh) for: " << notRun;
}

// What a Mac leaves on a stick is read as what it stands for; a file of
// the person's that only looks like a stand-in (ill-formed, or without its
// item), and any look-alike on a disk that holds the real things, is
// copied as the file it is.
TEST_F(CopyFileToTest, StandInsAreReadOnlyFromAStickAndOnlyWhenWellFormed) {
  // As a Mac writes them: a companion with FinderInfo alone and a link file
  // to "abcd".
  std::string companion("\0\x05\x16\x07\0\x02\0\0Mac OS X        \0\x02"
                        "\0\0\0\x09\0\0\0\x32\0\0\0\x20\0\0\0\x02\0\0\0\x52\0\0\0\0TEXTttxt",
                        58);
  companion.resize(82, '\0');
  std::string link = "XSym\n0004\ne2fc714c4727ee9395f324cd2e7f331f\nabcd\n";
  link.resize(1067, ' ');
  std::string wrongSum = link;
  wrongSum[10] = 'f';
  const auto place = [&](const fs::path& folder) {
    fs::create_directories(folder);
    for (const char* name : {"macdoc", "doc", "gone-not"}) Write(folder / name, name);
    Write(folder / "._macdoc", companion);
    Write(folder / "._gone", companion);              // no item of its own
    Write(folder / "._doc", "the person's own notes");  // not AppleDouble
    Write(folder / "xsym", link);
    Write(folder / "lookalike", wrongSum);
    Write(folder / "a\uF022b", "a name with a stand-in");
  };
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    const char* name;
    bool stick;
    std::string expected;
  } rows[] = {
      {"from an exFAT stick", true,
       "._doc ._gone a:b doc gone-not lookalike macdoc xsym->abcd finder-info:macdoc mode:" +
           std::to_string(0666 & ~mask)},
      {"from this machine's disk", false,
       "._doc ._gone ._macdoc a\uF022b doc gone-not lookalike macdoc xsym finder-info: mode:" + std::to_string(0644)},
  };
  const fs::path result = temp_.path() / "result";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(destination_);
    fs::create_directories(destination_);
    const int status = InChild([&] {
      const fs::path disk = row.stick ? temp_.path() / "stick" : temp_.path() / "disk";
      if (row.stick && !MountStick(Stick::Exfat, temp_.path() / "stand-ins.img", disk)) return 77;
      place(disk / "from");
      if (!Copy(disk / "from")) return 1;
      std::string files;
      std::string links;
      for (const std::string& name : NamesIn(destination_ / "from")) {
        const fs::path item = destination_ / "from" / name;
        if (fs::is_symlink(item)) {
          links += name + "->" + fs::read_symlink(item).string() + " ";
        } else {
          files += name + " ";
        }
      }
      std::string finderInfo = "finder-info:";
      for (const std::string& name : NamesIn(destination_ / "from")) {
        if (finderinfo::Read(destination_ / "from" / name)) finderInfo += name;
      }
      struct stat info {};
      lstat((destination_ / "from" / "macdoc").c_str(), &info);
      std::ofstream(result) << files << links << finderInfo << " mode:" << (info.st_mode & 07777);
      return 0;
    });
    if (status == 77) GTEST_SKIP() << "no loop devices, FUSE or exFAT tools (scripts/setup.sh)";
    ASSERT_EQ(status, 0);
    std::ifstream listing(result);
    std::string got(std::istreambuf_iterator<char>(listing), {});
    EXPECT_EQ(got, row.expected);
  }
}

TEST_F(CopyFileToTest, SingleItemsAreCopiedAsThemselves) {
  Write(source_ / "doc", "content", 0640);
  SetAttribute(source_ / "doc", "user.x", "y");
  fs::create_directories(source_ / "target");
  fs::create_directory_symlink("target", source_ / "folder-link");
  fs::create_symlink("gone", source_ / "broken-link");
  Age(source_);

  for (const char* name : {"doc", "folder-link", "broken-link"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Copy(source_ / name));
    EXPECT_EQ(Listing(destination_ / name), Listing(source_ / name));
  }
  EXPECT_EQ(NamesIn(destination_), (std::vector<std::string>{"broken-link", "doc", "folder-link"}));
}

TEST_F(CopyFileToTest, NeverReplacesAnItemOfTheSameName) {
  fs::create_directories(source_ / "top" / "sub");
  Write(source_ / "top" / "sub" / "file", "new");
  Write(source_ / "file", "new");
  Write(destination_ / "top", "old file in the way");
  fs::create_symlink("nowhere", destination_ / "file");
  const std::string destinationBefore = Listing(destination_);

  EXPECT_FALSE(Copy(source_ / "top"));
  EXPECT_FALSE(Copy(source_ / "file"));
  EXPECT_EQ(Listing(destination_), destinationBefore);
}

TEST_F(CopyFileToTest, RefusesToCopyAFolderIntoItself) {
  fs::create_directories(source_ / "top" / "sub");
  Write(source_ / "top" / "file", "x");
  const std::string before = Listing(source_);
  const auto top = FolderItem::FromPosix(source_ / "top");
  for (const FolderItemPtr& into : {FolderItem::FromPosix(source_ / "top" / "sub"), top}) {
    SCOPED_TRACE(into->PosixPath().string());
    EXPECT_FALSE(top->CopyFileTo(into));
    EXPECT_EQ(top->LastError(), framework::FileError::IntoItself);
    EXPECT_EQ(top->LastErrorItem(), nullptr) << "the item fails as a whole";
  }
  EXPECT_EQ(Listing(source_), before);
}

TEST_F(CopyFileToTest, MissingSourceOrDestinationFails) {
  Write(source_ / "file", "x");
  EXPECT_FALSE(Copy(source_ / "gone"));
  EXPECT_FALSE(FolderItem::FromPosix(source_ / "file")->CopyFileTo(FolderItem::FromPosix(temp_.path() / "nowhere")));
  EXPECT_FALSE(FolderItem::FromPosix(source_ / "file")->CopyFileTo(nullptr));
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(temp_.path() / "nowhere"));
}

// Becomes an ordinary user, who may read the source and write into
// `destination`.
bool BecomeOrdinaryUser(const fs::path& around, const fs::path& destination) {
  const uid_t nobody = 65534;
  return chmod(around.c_str(), 0755) == 0 && chmod(destination.c_str(), 0777) == 0 && setgroups(0, nullptr) == 0 &&
         setgid(nobody) == 0 && setuid(nobody) == 0;
}

// Makes the file `file` (3 MiB) on an ext2 disk of its own, mounted at
// `disk` from the image `image`, whose data then cannot be read: the image
// is cut short below the mounted disk (its folders and inodes, at the start,
// stay), and the file's cached pages are dropped.
bool MakeFileTheDiskFailsToRead(const fs::path& image, const fs::path& disk, const fs::path& file) {
  fs::create_directories(disk);
  std::ofstream(image).close();
  const std::string make = "mke2fs -q -F -t ext2 '" + image.string() + "' 8M >/dev/null 2>&1 && mount -o loop '" +
                           image.string() + "' '" + disk.string() + "' 2>/dev/null";
  if (!PrivateMounts() || std::system(make.c_str()) != 0) return false;
  fs::create_directories(file.parent_path());
  Write(file, Pattern(3u << 20));
  sync();
  if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0 || truncate(image.c_str(), 1 << 20) != 0) {
    return false;
  }
  const int fd = open(file.c_str(), O_RDONLY);
  const bool dropped = fd >= 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (fd >= 0) close(fd);
  return dropped;
}

TEST_F(CopyFileToTest, AFailedCopyTellsWhyAndWhereAndLeavesNothing) {
  const fs::path everything = BuildEverything(source_);
  const fs::path unreadable = everything / "Tool.app" / "Contents" / "unreadable";
  Write(unreadable, "cannot be read", 0000);
  fs::create_directories(source_ / "devices");
  const fs::path device = source_ / "devices" / "null";
  const bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_directories(source_ / "nest" / "inner");
  Write(source_ / "nest" / "file", "x");
  const fs::path bound = temp_.path() / "bound";
  fs::create_directories(bound);
  const fs::path failing = temp_.path() / "disk" / "top" / "data";
  // For sticks: names that differ in letter case alone, a name the FAT32
  // driver refuses, a pipe, and (outside the compared source: its
  // contents would be read) a file larger than FAT32 holds.
  fs::create_directories(source_ / "twins");
  Write(source_ / "twins" / "Read Me", "one");
  Write(source_ / "twins" / "read me", "two");
  fs::create_directories(source_ / "names");
  Write(source_ / "names" / "日本語.txt", "ASCII names only");
  fs::create_directories(source_ / "not utf-8");
  Write(source_ / "not utf-8" / "\x8b\x8c", "a Shift_JIS name");
  fs::create_directories(source_ / "pipes");
  mkfifo((source_ / "pipes" / "pipe").c_str(), 0600);
  const fs::path large = temp_.path() / "large" / "film.mov";
  fs::create_directories(large.parent_path());
  std::ofstream(large).close();
  fs::resize_file(large, (std::uintmax_t{4} << 30) + 4096);
  using Copying = std::pair<fs::path, fs::path>;  // the item, and the folder it is copied into
  const auto onStick = [&](Stick kind, const fs::path& item) -> std::optional<Copying> {
    if (!MountStick(kind, temp_.path() / ("stick-" + std::to_string(getpid()) + ".img"), destination_)) return {};
    return Copying{item, destination_};
  };
  const auto isIn = [](const fs::path& folder) {
    return [folder](const FolderItemPtr& named) { return named && named->PosixPath().parent_path() == folder; };
  };
  std::string before = Listing(source_);

  struct Row {
    const char* name;
    // Run in the copying child: makes the trouble (rights, disks). What is
    // copied; nothing where this machine cannot make the trouble.
    std::function<std::optional<Copying>()> prepare;
    framework::FileError why;
    // Whether the copy named the item that failed (nullptr: the whole item).
    std::function<bool(const FolderItemPtr& named)> named;
    // The folder copied into lies inside the source, whose times therefore
    // change like any destination's.
    bool intoTheSource = false;
  };
  const Row rows[] = {
      {"a file this user may not read",
       [&]() -> std::optional<Copying> {
         // Without its capabilities root is bound by the modes like anyone.
         if (!DropEffectiveCapabilities() || open(unreadable.c_str(), O_RDONLY) >= 0) return {};
         return Copying{everything, destination_};
       },
       framework::FileError::NotReadable,
       // The first of the two files this user cannot read, by its own path.
       [&](const FolderItemPtr& named) {
         return named && named->PosixPath().string().starts_with((everything / "").string()) &&
                open(named->PosixPath().c_str(), O_RDONLY) < 0 && errno == EACCES;
       }},
      {"a device, copied by an ordinary user",
       [&]() -> std::optional<Copying> {
         if (!haveDevice || !BecomeOrdinaryUser(temp_.path(), destination_)) return {};
         return Copying{source_ / "devices", destination_};
       },
       framework::FileError::AdministratorOnly,
       [&](const FolderItemPtr& named) { return named && named->PosixPath() == device; }},
      {"a file the disk fails to read",
       [&]() -> std::optional<Copying> {
         if (!MakeFileTheDiskFailsToRead(temp_.path() / "disk.img", temp_.path() / "disk", failing)) return {};
         return Copying{failing.parent_path(), destination_};
       },
       framework::FileError::ReadFailed,
       [&](const FolderItemPtr& named) { return named && named->PosixPath() == failing; }},
      {"a folder into itself, through a mount",
       [&]() -> std::optional<Copying> {
         const fs::path inner = source_ / "nest" / "inner";
         if (!PrivateMounts() || mount(inner.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) return {};
         return Copying{source_ / "nest", bound};
       },
       framework::FileError::IntoItself, [](const FolderItemPtr& named) { return named == nullptr; },
       /*intoTheSource=*/true},
      // A file where a folder is needed: on the source's side nothing is
      // there to copy; on the destination's, the destination is no folder.
      {"an item beneath a file", [&] { return std::optional<Copying>({source_ / "nest/file/x", destination_}); },
       framework::FileError::NotFound, [](const FolderItemPtr&) { return true; }},
      {"into a file",
       [&] {
         Write(temp_.path() / "plain", "x");
         return std::optional<Copying>({source_ / "nest", temp_.path() / "plain"});
       },
       framework::FileError::NotAFolder, [](const FolderItemPtr&) { return true; }},
      {"names that differ in letter case alone, onto an exFAT stick",
       [&] { return onStick(Stick::Exfat, source_ / "twins"); }, framework::FileError::NameTwin,
       isIn(source_ / "twins")},
      {"names that differ in letter case alone, onto a FAT32 stick",
       [&] { return onStick(Stick::Fat32, source_ / "twins"); }, framework::FileError::NameTwin,
       isIn(source_ / "twins")},
      {"a name the FAT32 stick's driver refuses", [&] { return onStick(Stick::Fat32, source_ / "names"); },
       framework::FileError::NameRefused, isIn(source_ / "names")},
      {"a name that is not UTF-8 onto an exFAT stick", [&] { return onStick(Stick::Exfat, source_ / "not utf-8"); },
       framework::FileError::NameRefused, isIn(source_ / "not utf-8")},
      {"a pipe onto an exFAT stick", [&] { return onStick(Stick::Exfat, source_ / "pipes"); },
       framework::FileError::NotHeld, isIn(source_ / "pipes")},
      {"a file over 4 GiB onto a FAT32 stick", [&] { return onStick(Stick::Fat32, large.parent_path()); },
       framework::FileError::TooLarge, isIn(large.parent_path())},
  };
  std::string notRun;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int status = InChild([&] {
      const std::optional<Copying> copying = row.prepare();
      if (!copying) return 77;
      const auto item = FolderItem::FromPosix(copying->first);
      if (item->CopyFileTo(FolderItem::FromPosix(copying->second))) return 1;
      if (item->LastError() != row.why) return 2;
      if (!row.named(item->LastErrorItem())) return 3;
      return NamesIn(copying->second).empty() ? 0 : 4;
    });
    if (status == 77) {
      notRun += std::string(notRun.empty() ? "" : "; ") + row.name;
      continue;
    }
    EXPECT_EQ(status, 0) << "1: the copy reported success; 2: another cause; 3: not the item that failed; 4: it "
                            "left what it made";
    EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(bound), std::vector<std::string>{});
    if (!row.intoTheSource) {
      EXPECT_EQ(Listing(source_), before);
    }
    before = Listing(source_);
  }
  if (!notRun.empty()) GTEST_SKIP() << "cannot make the trouble here (root, mounts, mke2fs, loop devices, FUSE): " << notRun;
}

TEST_F(CopyFileToTest, CopiesReadOnlyItemsWithoutPrivileges) {
  // What an ordinary user copies: a read-only folder must still receive its
  // contents, and a read-only file its attributes.
  const fs::path top = source_ / "top";
  fs::create_directories(top / "locked" / "deeper");
  Write(top / "locked" / "deeper" / "file", "in a read-only folder");
  Write(top / "readonly", "x");
  SetAttribute(top / "readonly", "user.comment", "set before the mode");
  chmod((top / "readonly").c_str(), 0444);
  chmod((top / "locked" / "deeper").c_str(), 0500);
  chmod((top / "locked").c_str(), 0555);
  Age(top);
  const std::string before = Listing(top);
  const fs::path result = temp_.path() / "listing";
  const int status = InChild([&] {
    if (!DropEffectiveCapabilities()) return 77;
    if (!Copy(top)) return 1;
    std::ofstream(result) << Listing(destination_ / "top");
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "cannot give up privileges here";
  ASSERT_EQ(status, 0) << "the copy failed";
  std::ifstream listing(result);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(listing), {}), before);
}

TEST_F(CopyFileToTest, ReadOnlyDestinationFails) {
  if (!kRoot) GTEST_SKIP() << "a read-only mount needs root";
  const fs::path top = BuildEverything(source_);
  const std::string before = Listing(top);
  const int status = InChild([&] {
    if (!PrivateMounts() || mount(destination_.c_str(), destination_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, destination_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      return 77;
    }
    return Copy(top) ? 1 : 0;
  });
  if (status == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(status, 0) << "the copy reported success";
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
  EXPECT_EQ(Listing(top), before);
}

TEST_F(CopyFileToTest, FullDiskFailsTheCopyAndRemovesWhatItMade) {
  if (!kRoot) GTEST_SKIP() << "mounting a small disk needs root";
  const fs::path top = source_ / "top";
  fs::create_directories(top / "a" / "b");
  for (int i = 0; i < 20; ++i) Write(top / ("small" + std::to_string(i)), Pattern(10000));
  Write(top / "a" / "b" / "large", Pattern(3u << 20));
  fs::create_directories(top / "z");
  Write(top / "z" / "after", "x");
  chmod((top / "a").c_str(), 0555);  // a finished read-only folder must go as well
  const std::string before = Listing(top);
  const int status = InChild([&] {
    if (!PrivateMounts() || mount("olvan", destination_.c_str(), "tmpfs", 0, "size=1m") != 0) return 77;
    const auto item = FolderItem::FromPosix(top);
    if (item->CopyFileTo(FolderItem::FromPosix(destination_))) return 1;
    if (!NamesIn(destination_).empty()) return 2;
    const auto failed = item->LastErrorItem();
    if (item->LastError() != framework::FileError::NoRoom || !failed) return 3;
    return failed->PosixPath().string().starts_with((top / "").string()) ? 0 : 4;
  });
  if (status == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(status, 0) << "1: the copy reported success; 2: it left items on the full disk; 3: not told as no "
                          "room; 4: not an item inside";
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
  EXPECT_EQ(Listing(top), before);
}

// The copy runs on this (the program's) thread; a second thread waits for
// the baton. Whenever it gets the baton, it keeps it until the copy waits
// for it in turn, so the copy stands still between two of its steps. A turn
// that begins while the copy is not waiting for the baton shows that the
// copy gave it up to work outside (yielding alone would leave it waiting).
class BatonWatcher {
 public:
  BatonWatcher() {
    thread_ = std::thread([this] {
      while (true) {
        framework::BatonHolder turn;
        if (done_) return;
        bool copyOutside = false;
        while (!done_ && framework::Baton::Waiters() == 0) {
          copyOutside = true;
          std::this_thread::yield();
        }
        if (copyOutside) ++turnsWhileCopyOutside_;
      }
    });
    while (framework::Baton::Waiters() == 0) std::this_thread::yield();
  }
  // Call on the program's thread, holding the baton.
  void Finish() {
    done_ = true;
    framework::BatonReleaser letGo;
    thread_.join();
  }
  int turnsWhileCopyOutside() const { return turnsWhileCopyOutside_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> turnsWhileCopyOutside_{0};
  std::thread thread_;
};

// Stops the copy (running on this, the program's, thread) after each of its
// steps: two threads wait for the baton by turns, and the one that has it
// keeps it until both the copy and the other thread wait; so the step the
// copy takes next ends by handing the baton to the other thread. No turn
// can be missed, however the threads are scheduled.
class CopyPauser {
 public:
  explicit CopyPauser(std::function<void()> onPause) : onPause_(std::move(onPause)) {
    for (auto& thread : threads_) thread = std::thread([this] { Run(); });
    while (framework::Baton::Waiters() < 2) std::this_thread::yield();
  }
  // Call on the program's thread, holding the baton.
  void Finish() {
    done_ = true;
    framework::BatonReleaser letGo;
    for (auto& thread : threads_) thread.join();
  }
  int pauses() const { return pauses_; }

 private:
  void Run() {
    while (true) {
      framework::BatonHolder turn;
      if (done_) return;
      while (!done_ && framework::Baton::Waiters() < 2) std::this_thread::yield();
      ++pauses_;
      onPause_();
    }
  }

  std::function<void()> onPause_;
  std::atomic<bool> done_{false};
  std::atomic<int> pauses_{0};
  std::thread threads_[2];
};

TEST_F(CopyFileToTest, CopyGivesTheBatonUpWhileItWorks) {
  ASSERT_TRUE(framework::Baton::HeldByThisThread());
  const fs::path top = source_ / "top";
  fs::create_directories(top);
  for (int i = 0; i < 10; ++i) Write(top / ("file" + std::to_string(i)), "x");
  Write(top / "large", Pattern(24u << 20));
  BatonWatcher watcher;
  const bool copied = Copy(top);
  watcher.Finish();
  EXPECT_TRUE(copied);
  EXPECT_GE(watcher.turnsWhileCopyOutside(), 1);
}

TEST_F(CopyFileToTest, SourceFileVanishingMidwayFailsTheCopy) {
  const fs::path top = source_ / "top";
  fs::create_directories(top / "s");
  for (int i = 0; i < 50; ++i) Write(top / "s" / ("file" + std::to_string(i)), "x");
  std::atomic<bool> removed{false};
  // At the first pause after some but not all files arrived, the rest of
  // the source goes away.
  CopyPauser pauser([&] {
    const auto arrived = NamesIn(destination_ / "top" / "s").size();
    if (removed || arrived == 0 || arrived == 50) return;
    for (const auto& name : NamesIn(top / "s")) fs::remove(top / "s" / name);
    removed = true;
  });
  const bool copied = Copy(top);
  pauser.Finish();
  ASSERT_TRUE(removed) << "the copy never paused midway (" << pauser.pauses() << " pauses)";
  EXPECT_FALSE(copied);
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(top / "s"));
}

TEST_F(CopyFileToTest, AStopEndsTheCopyMidwayAndRemovesWhatItMade) {
  const fs::path top = source_ / "top";
  fs::create_directories(top / "files");
  for (int i = 0; i < 20; ++i) Write(top / "files" / ("file" + std::to_string(i)), "x");
  Write(top / "large", Pattern(24u << 20));
  const std::string before = Listing(top);
  const fs::path copy = destination_ / "top";
  struct Row {
    const char* name;
    std::function<std::int64_t()> arrived;  // how much of the part has arrived
    std::int64_t whole;
  };
  const Row rows[] = {
      {"between items", [&] { return static_cast<std::int64_t>(NamesIn(copy / "files").size()); }, 20},
      {"between pieces of a large file",
       [&] {
         struct stat info {};
         return lstat((copy / "large").c_str(), &info) == 0 ? std::int64_t{info.st_size} : 0;
       },
       std::int64_t{24} << 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The stop is asked for as soon as the copy, asking, has begun the part.
    std::int64_t arrivedAtStop = 0;
    framework::StopCheck check([&] {
      if (arrivedAtStop == 0) arrivedAtStop = row.arrived();
      return arrivedAtStop > 0;
    });
    const auto item = FolderItem::FromPosix(top);
    EXPECT_FALSE(item->CopyFileTo(FolderItem::FromPosix(destination_)));
    EXPECT_EQ(item->LastError(), framework::FileError::Stopped);
    EXPECT_GT(arrivedAtStop, 0);
    EXPECT_LT(arrivedAtStop, row.whole) << "the stop waited for the part to finish";
    EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{});
    EXPECT_EQ(Listing(top), before);
  }
}

// Opens the folder `depth` folders named `name` below `top` by handles (a
// path to it would be longer than PATH_MAX); -1 when one is missing.
int OpenDeep(const fs::path& top, int depth, const std::string& name) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < depth && folder >= 0; ++i) {
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(folder);
    folder = inner;
  }
  return folder;
}

// Makes a chain of `depth` folders named `name` under `top`, with a file in
// each and, deepest, a file of two names and a folder nobody may enter.
void MakeDeepChain(const fs::path& top, int depth, const std::string& name) {
  int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i <= depth && folder >= 0; ++i) {
    const int file = openat(folder, "file", O_WRONLY | O_CREAT, 0644);
    if (file >= 0) close(file);
    if (i == depth) break;
    mkdirat(folder, name.c_str(), 0755);
    const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(folder);
    folder = inner;
  }
  if (folder < 0 || linkat(folder, "file", folder, "file again", 0) != 0) throw std::runtime_error("deep chain");
  mkdirat(folder, "locked", 0755);
  const int file = openat(folder, "locked/inside", O_WRONLY | O_CREAT, 0644);
  if (file >= 0) close(file);
  fchmodat(folder, "locked", 0, 0);
  close(folder);
}

TEST_F(CopyFileToTest, TreesDeeperThanAPathCanNameAreCopiedAndRemoved) {
  const fs::path top = source_ / "top";
  fs::create_directories(top);
  const int depth = 300;  // 300 names of 20 bytes: beyond PATH_MAX
  const std::string name(19, 'd');
  MakeDeepChain(top, depth, name);
  fs::create_symlink(temp_.path(), top / "link-out");  // removed as itself, never followed
  const auto item = FolderItem::FromPosix(top);
  ASSERT_TRUE(item->CopyFileTo(FolderItem::FromPosix(destination_)));
  EXPECT_EQ(NamesIn(destination_), std::vector<std::string>{"top"});
  {
    // The deepest file's two names stay one file.
    const int deepest = OpenDeep(destination_ / "top", depth, name);
    struct stat one {};
    struct stat other {};
    EXPECT_TRUE(deepest >= 0 && fstatat(deepest, "file", &one, AT_SYMLINK_NOFOLLOW) == 0 &&
                fstatat(deepest, "file again", &other, AT_SYMLINK_NOFOLLOW) == 0 && one.st_ino == other.st_ino &&
                one.st_nlink == 2);
    if (deepest >= 0) close(deepest);
  }

  for (const fs::path& tree : {destination_ / "top", top}) {
    SCOPED_TRACE(tree.string());
    // Without the administrator's rights, as the program runs: the folder
    // nobody may enter is opened up by its owner.
    EXPECT_EQ(InChild([&] { return DropEffectiveCapabilities() && framework::RemoveTree(tree) ? 0 : 1; }), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  }
  EXPECT_TRUE(fs::is_directory(temp_.path()));
  EXPECT_EQ(NamesIn(source_), std::vector<std::string>{});
  EXPECT_TRUE(framework::RemoveTree(source_ / "never there"));
}

TEST_F(CopyFileToTest, RemovingATreeLeavesEveryMountInsideIt) {
  if (!kRoot) GTEST_SKIP() << "mounting needs root";
  const fs::path outside = temp_.path() / "outside";
  fs::create_directories(outside);
  struct Row {
    const char* name;
    std::function<bool(const fs::path& at)> mountAt;
    bool onTop = false;  // on the top of the tree itself
  };
  const auto tmpfs = [](const fs::path& at) { return mount("olvan", at.c_str(), "tmpfs", 0, "size=1m") == 0; };
  const auto bind = [&](const fs::path& at) { return mount(outside.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0; };
  const Row rows[] = {
      {"another disk", tmpfs},
      {"a folder of the same disk bound there", bind},
      {"another disk on the top", tmpfs, true},
      {"a folder bound on the top", bind, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path top = source_ / "top";
    fs::create_directories(top / "mounted");
    std::ofstream(top / "own.txt") << "own";
    const fs::path at = row.onTop ? top : top / "mounted";
    const int status = InChild([&] {
      if (!PrivateMounts() || !row.mountAt(at)) return 77;
      std::ofstream(at / "theirs.txt") << "theirs";
      if (framework::RemoveTree(top)) return 1;
      if (!fs::exists(at / "theirs.txt")) return 2;
      return !row.onTop && fs::exists(top / "own.txt") ? 3 : 0;
    });
    if (status == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0) << "1: reported removed, 2: the mounted disk emptied, 3: the tree's own file stayed";
    fs::remove_all(top);
  }
  EXPECT_TRUE(fs::exists(outside / "theirs.txt"));
}

TEST_F(CopyFileToTest, SparseFilesKeepTheirHoles) {
  // 64 MiB that hold 8 KiB: data at the start and in the middle, a hole at
  // the end.
  const fs::path sparse = source_ / "sparse";
  {
    const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string data = Pattern(4096);
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), 0), 4096);
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), 32 << 20), 4096);
    ASSERT_EQ(ftruncate(fd, 64 << 20), 0);
    close(fd);
  }
  struct stat source {};
  ASSERT_EQ(stat(sparse.c_str(), &source), 0);
  if (source.st_blocks * 512 > (1 << 20)) GTEST_SKIP() << "this file system does not keep holes";
  const std::string before = Listing(sparse);
  const fs::path fuse = temp_.path() / "fuse";
  fs::create_directories(fuse);
  struct Row {
    const char* name;
    // Run in the copying child: makes the disks the row needs. The file to
    // copy; nothing where this machine cannot make them.
    std::function<std::optional<fs::path>()> source;
  };
  const Row rows[] = {
      {"on the same disk (the kernel copies)", [&] { return std::optional(sparse); }},
      {"the kernel's copy stopping short", [&] { gKernelCopyStopsShort = true; return std::optional(sparse); }},
      {"onto a tmpfs (the plain copy)",
       [&]() -> std::optional<fs::path> {
         if (!PrivateMounts() || mount("olvan", destination_.c_str(), "tmpfs", 0, "size=16m") != 0) return {};
         return sparse;
       }},
      {"from a FUSE disk, which reports no holes",
       [&]() -> std::optional<fs::path> {
         const std::string bind = "bindfs '" + source_.string() + "' '" + fuse.string() + "' 2>/dev/null";
         if (!PrivateMounts() || std::system(bind.c_str()) != 0) return {};
         return fuse / "sparse";
       }},
  };
  std::string notRun;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int status = InChild([&] {
      const std::optional<fs::path> from = row.source();
      if (!from) return 77;
      struct stat copy {};
      int result = 0;
      if (!Copy(*from) || stat((destination_ / "sparse").c_str(), &copy) != 0) {
        result = 1;
      } else if (Listing(destination_ / "sparse") != before) {
        result = 2;
      } else if (copy.st_blocks * 512 > (1 << 20)) {
        result = 3;
      } else if (gKernelCopyStopsShort && gKernelCopiesCutShort == 0) {
        result = 4;
      }
      // The FUSE disk's server ends with its mount.
      umount2(fuse.c_str(), MNT_DETACH);
      return result;
    });
    if (status == 77) {
      notRun += std::string(notRun.empty() ? "" : "; ") + row.name;
      continue;
    }
    EXPECT_EQ(status, 0) << "1: the copy failed; 2: not byte-identical; 3: the holes were filled; 4: not cut short";
    fs::remove(destination_ / "sparse");
  }
  if (!notRun.empty()) GTEST_SKIP() << "cannot make the disks (root, a private mount namespace, bindfs): " << notRun;
}

TEST_F(CopyFileToTest, AFileThatChangesWhileCopiedIsCopiedAgainOnceThenFails) {
  const fs::path top = source_ / "top";
  fs::create_directories(top);
  const fs::path large = top / "large";
  const fs::path copied = destination_ / "top" / "large";
  struct Row {
    const char* name;
    int changes;  // how many passes of the copy see the file change under it
    bool copies;
  };
  for (const Row row : {Row{"changed once: copied as it then stands", 1, true},
                        Row{"changed on both passes: fails", 2, false}}) {
    SCOPED_TRACE(row.name);
    Write(large, Pattern(24u << 20));
    // Asked between pieces: the file shrinks under the copy's hands, once
    // per pass, as long as the row says.
    int changed = 0;
    std::int64_t lastSeen = 0;
    framework::StopCheck between([&] {
      struct stat info {};
      const std::int64_t arrived = lstat(copied.c_str(), &info) == 0 ? info.st_size : 0;
      const bool newPass = arrived > 0 && (lastSeen == 0 || arrived < lastSeen);
      lastSeen = arrived;
      if (newPass && changed < row.changes) {
        ++changed;
        if (truncate(large.c_str(), (20 - 4 * changed) << 20) != 0) ADD_FAILURE() << "truncate";
      }
      return false;
    });
    const auto item = FolderItem::FromPosix(top);
    const bool result = item->CopyFileTo(FolderItem::FromPosix(destination_));
    EXPECT_EQ(changed, row.changes);
    EXPECT_EQ(result, row.copies);
    if (row.copies) {
      EXPECT_EQ(Listing(destination_ / "top"), Listing(top)) << "not the file as it stood after the change";
    } else {
      EXPECT_EQ(item->LastError(), framework::FileError::Changed);
      EXPECT_EQ(item->LastErrorItem() ? item->LastErrorItem()->PosixPath() : fs::path(), large);
    }
    EXPECT_TRUE(framework::RemoveTree(destination_ / "top"));
  }
}

}  // namespace
