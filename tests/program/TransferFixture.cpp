/*
 * Test fixture helpers for a file-transfer wizard. The constructor builds a tree of old and new
 * folders, installs a file-system view over it and primes the wizard's item list. Other helpers
 * add entries and list rows, drive wizard steps with simulated user input, and press copy or
 * paste, then wait for every worker thread. The RunOn helpers fork a child into its own mount
 * namespace, mount a special disk there, run the body and pipe its text back; an exit code of 77
 * marks a run that could not be set up. Observations writes key and value lines into that text and
 * reads them back.
 */
#include "program/TransferFixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "framework/core/files/FolderItem.h"
#include "framework/core/text/StringFunctions.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/Thread.h"
#include "framework/ui/ImplicitInstance.h"
#include "framework/ui/UserInput.h"
#include "wizard/Window3.h"

namespace transfertest {

using framework::UserInput;

// What statfs tells of a disk served by a user-space file system.
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;

// A folder that cannot be opened gives an empty set, because the error_code overload reports the
// failure instead of throwing. Only direct children are listed, by file name.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

// Reads in binary mode, so the bytes come back with no line-ending translation.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every folder is created up front, so tests can put files into them right away.
TransferTest::TransferTest() {
  for (const fs::path& folder : {Old("Applications"), Old("Users/taro/Library/Preferences"), Device(),
                                 Applications(), Preferences(), ApplicationSupport(), Documents()}) {
    fs::create_directories(folder);
  }
  framework::FileSystemSetup view;
  // Two volumes: the whole tree as "Macintosh HD" and its Old subfolder as "OldMac", the second
  // row that the network chooser selects.
  view.volumes = {{"Macintosh HD", tree_.Path()}, {"OldMac", tree_ / "Old"}};
  view.applications = Applications();
  view.preferences = Preferences();
  view.applicationData = ApplicationSupport();
  view.documents = Documents();
  view.baseFolder = Device();
  view_.emplace(std::move(view));

  // The item list as the wizard sets it up on STEP 2.
  Window2& itemList = Window2::Instance();
  itemList.pWin1 = framework::ImplicitInstance<Window1>::Shared();
  itemList.Listbox1().ColumnWidths("70%,0,0,*");
}

void TransferTest::TearDown() {
  // Nothing of a run may outlive the test's folders.
  framework::Thread::WaitForAll();
  ProgramTest::TearDown();
}

// Returns the index that AddFIlist gives the item; the row helpers store such indexes in column 2.
std::int32_t TransferTest::Entry(const fs::path& item, const std::string& kind) {
  return Wizard().AddFIlist(framework::FolderItem::FromPosix(item), kind);
}

// Column 2 holds each entry index followed by a colon, so entries {3, 5} give "3:5:". The row is
// checked in column 0.
std::int32_t TransferTest::AddProductRow(const std::string& name, const std::vector<std::int32_t>& entries) {
  std::string indexList;
  for (const std::int32_t entry : entries) indexList += std::to_string(entry) + ":";
  framework::Listbox& list = List();
  list.AddFolder(name);
  const std::int32_t row = list.LastIndex();
  list.CellType(row, 0, framework::Listbox::TypeCheckBox);
  list.CellCheck(row, 0, true);
  list.Cell(row, 2, indexList);
  return row;
}

std::int32_t TransferTest::AddItemRow(std::int32_t entry, const std::string& kind) {
  framework::Listbox& list = List();
  // at() throws std::out_of_range if entry is not an index into pFI.
  list.AddRow(Wizard().pFI.at(static_cast<std::size_t>(entry)).item->Name());
  const std::int32_t row = list.LastIndex();
  list.CellType(row, 0, framework::Listbox::TypeCheckBox);
  list.CellCheck(row, 0, true);
  list.Cell(row, 1, kind);
  list.Cell(row, 2, std::to_string(entry));
  return row;
}

void TransferTest::OnStepThreeByDevice() {
  ASSERT_TRUE(UserInput::Choose(Wizard().RadioButton1()));
  Wizard().PagePanel1().Value(2);
}

// The driver is registered before the radio button is chosen, so it can work the chooser window
// when that window opens.
void TransferTest::OnStepThreeByNetwork(bool replace) {
  user_.WillDrive([](framework::Window& window) {
    auto& chooser = static_cast<Window3&>(window);
    UserInput::SelectRow(chooser.Listbox1(), 1);  // "OldMac"
    UserInput::SelectRow(chooser.Listbox2(), 0);  // "taro"
    UserInput::Press(chooser.PushButton2());
  });
  ASSERT_TRUE(UserInput::Choose(Wizard().RadioButton2()));
  ASSERT_TRUE(Wizard().RadioButton2().Value()) << "the old disk was chosen";
  Wizard().PagePanel1().Value(2);
  ASSERT_TRUE(UserInput::Choose(replace ? Wizard().RadioButton3() : Wizard().RadioButton4()));
}

void TransferTest::OnStepFour(bool replace) {
  // The paste phase is set to pending before page 3 is shown.
  Wizard().pPastePhase = Window1::PhasePastePending;
  Wizard().PagePanel1().Value(3);
  ASSERT_TRUE(UserInput::Choose(replace ? Wizard().RadioButton5() : Wizard().RadioButton6()));
}

void TransferTest::Copy() {
  // Waiting for every thread makes sure the copy is finished when this returns.
  ASSERT_TRUE(UserInput::Press(Wizard().PushButton5()));
  framework::Thread::WaitForAll();
}

void TransferTest::Paste() {
  // Waiting for every thread makes sure the paste is finished when this returns.
  ASSERT_TRUE(UserInput::Press(Wizard().PushButton6()));
  framework::Thread::WaitForAll();
}

// Returns false only when no thread is left running and done() still fails; otherwise it loops
// until done() holds.
bool TransferTest::YieldUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (framework::Thread::RunningCount() == 0) return done();
    // Only when nobody waits for the baton is it released, to let a worker outside the baton get
    // CPU time.
    if (framework::Baton::Waiters() == 0) {
      // The worker may be inside a system call without the baton.
      framework::BatonReleaser letGo;
      std::this_thread::yield();
    }
    framework::Yield();
  }
  return true;
}

// Each pair is a mount point and its tmpfs option string. The first mount that fails returns its
// message, which the child reports as a skip.
TransferTest::SmallDiskRun TransferTest::RunOnSmallDisks(const std::vector<std::pair<fs::path, std::string>>& disks,
                                                         const std::function<std::string()>& body) {
  return RunWithOwnMounts(
      [&]() -> std::string {
        for (const auto& [folder, options] : disks) {
          if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return "mounting a tmpfs on " + folder.string() + ": " + std::strerror(errno);
        }
        return "";
      },
      body);
}

TransferTest::SmallDiskRun TransferTest::RunOnDiskWithoutExchange(const fs::path& folder,
                                                                  const std::function<std::string()>& body) {
  // Captured by reference, so the body's cleanup can end the daemon that mountIt started.
  pid_t daemon = -1;
  const auto mountIt = [&]() -> std::string {
    daemon = fork();
    if (daemon < 0) return std::string("fork: ") + std::strerror(errno);
    // The child runs bindfs in the foreground, mirroring the folder onto itself; 127 is its exit
    // code if exec fails.
    if (daemon == 0) {
      // Goes with the process that mounted it, whatever becomes of that.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      execlp("bindfs", "bindfs", "-f", "-o", "nonempty", folder.c_str(), folder.c_str(), nullptr);
      _exit(127);
    }
    // The daemon is another program: its mount is looked for, as long as it
    // runs and for ten seconds at the most.
    for (int tries = 0;; ++tries) {
      struct statfs disk {};
      if (statfs(folder.c_str(), &disk) == 0 && disk.f_type == kFuseMagic) break;
      int status = 0;
      if (waitpid(daemon, &status, WNOHANG) == daemon || tries == 1000)
        return "no bindfs disk (scripts/setup.sh installs bindfs)";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const fs::path a = folder / ".exchange-probe-a";
    const fs::path b = folder / ".exchange-probe-b";
    fs::create_directory(a);
    fs::create_directory(b);
    // Exchanging two empty probe folders shows whether this disk supports RENAME_EXCHANGE. If it
    // does, the disk is of no use to the test, and the run is skipped.
    const bool exchanges = renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    fs::remove(a);
    fs::remove(b);
    return exchanges ? "bindfs exchanges names here: no disk without exchange" : "";
  };
  return RunWithOwnMounts(mountIt, [&] {
    std::string text = body();
    // Detached even with a disk still mounted inside, and the daemon ended.
    umount2(folder.c_str(), MNT_DETACH);
    kill(daemon, SIGTERM);
    waitpid(daemon, nullptr, 0);
    return text;
  });
}

TransferTest::SmallDiskRun TransferTest::RunOnExfatStick(const fs::path& folder,
                                                         const std::function<std::string()>& body) {
  const fs::path image = tree_ / "stick.img";
  const auto mountIt = [&]() -> std::string {
    // Makes a 64 MiB image, formats it, attaches a loop device and mounts it through FUSE. The
    // loop device is detached whatever the mount did, and the shell exits with the mount's status.
    // All output is discarded.
    const std::string make = "(truncate -s 64M '" + image.string() + "' && mkfs.exfat '" + image.string() +
                             "' && dev=$(losetup -f --show '" + image.string() + "') && mount.exfat-fuse \"$dev\" '" +
                             folder.string() + "'; status=$?; [ -z \"$dev\" ] || losetup -d \"$dev\"; exit $status)"
                             " >/dev/null 2>&1";
    return std::system(make.c_str()) == 0 ? "" : "no exFAT stick (loop devices, FUSE, scripts/setup.sh)";
  };
  return RunWithOwnMounts(mountIt, [&] {
    std::string text = body();
    // The FUSE driver lives as long as its mount.
    umount2(folder.c_str(), 0);
    return text;
  });
}

TransferTest::SmallDiskRun TransferTest::RunWithOwnMounts(const std::function<std::string()>& mounts,
                                                          const std::function<std::string()>& body) {
  // Without root, the body never runs and the result says so.
  if (geteuid() != 0) return {false, "mounting a disk needs root"};
  framework::Thread::WaitForAll();  // the child must not inherit a worker in the middle of a run
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
  const pid_t child = fork();
  if (child < 0) return {false, std::string("fork: ") + std::strerror(errno)};
  if (child == 0) {
    close(pipeFds[0]);
    // Writes the whole text to the pipe, stopping at the first failed write. Then it calls _exit,
    // so the forked copy of the test runs no destructors or atexit handlers.
    auto finish = [&](int code, const std::string& text) {
      const char* at = text.data();
      for (std::size_t left = text.size(); left > 0;) {
        const ssize_t n = write(pipeFds[1], at, left);
        if (n <= 0) break;
        at += n;
        left -= static_cast<std::size_t>(n);
      }
      _exit(code);
    };
    // Code 77 marks a failed setup, which the parent turns into a run that did not happen.
    if (unshare(CLONE_NEWNS) != 0) finish(77, std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno));
    // Making every mount private and recursive keeps this child's mounts from reaching the host's
    // namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      finish(77, std::string("making the mounts private: ") + std::strerror(errno));
    if (const std::string why = mounts(); !why.empty()) finish(77, why);
    // Exceptions become text with exit code 1, so they never unwind into the forked copy of the
    // test runner.
    try {
      finish(0, body());
    } catch (const std::exception& e) {
      finish(1, std::string("the run in the child ended by an exception: ") + e.what());
    } catch (...) {
      finish(1, "the run in the child ended by an exception");
    }
  }
  close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  // Reads until end of file, which comes when the child's write end closes on exit. Interrupted
  // reads are retried.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  // Retries only when a signal interrupts the wait.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Any exit other than 77 counts as a run. A nonzero code or a signal fails the test through
  // EXPECT, yet the report is still returned.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {false, report};
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  return {true, report};
}

// A newline in the value becomes ⏎, so each pair takes exactly one line. A tab or newline in the
// key would break Parse.
void Observations::Add(const std::string& key, const std::string& value) {
  std::string flat;
  for (const char c : value) {
    if (c == '\n') {
      flat += "⏎";
    } else {
      flat += c;
    }
  }
  text_ += key + "\t" + flat + "\n";
}

// Splits each line at its first tab, and lines without a tab are skipped. A repeated key keeps its
// last value, and ⏎ is not turned back into a newline.
std::map<std::string, std::string> Observations::Parse(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

}  // namespace transfertest
