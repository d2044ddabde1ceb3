// Times the program's copy to the external device: STEP 3 of the device
// route, run as the person runs it (the "コピー" button, the transfer worker
// with its pacing waits), on one item that is a tree with one large file and
// many small ones. Measures
//   - the longest time the main thread, acting as the GUI thread, could not
//     get the baton while the run went on (target under 20 ms);
//   - the copy time outside the pacing wait, from the status line naming
//     the item to the progress bar counting it, less the 100 ms wait,
//     against `cp -a` of the same tree on the same disk (target at most
//     1.1 times).
//
//   transfer_bench [--root DIR] [--large-mb M] [--small-files N]
//                  [--small-kb-min K] [--small-kb-max K] [--rounds N] [--keep]
//
// Defaults: one file of 2048 MB and 10,000 files of 1-16 KB in folders of
// 500, under a new folder in DIR (default /work), two rounds; each copy
// runs once per round, which goes first alternating, after a sync, and the
// best time of each counts.
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"
#include "discovery/Window2.h"
#include "framework/core/files/FileSystemSetup.h"
#include "framework/core/files/FolderItem.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/Thread.h"
#include "framework/testing/ScriptedUser.h"
#include "framework/ui/ImplicitInstance.h"
#include "framework/ui/UserInput.h"
#include "shell/Startup.h"
#include "wizard/Window1.h"

namespace {

namespace fs = std::filesystem;
using benchtree::MakeTree;
using benchtree::Remove;
using benchtree::Summarize;
using benchtree::TimeCp;
using benchtree::TreeSummary;
using Clock = std::chrono::steady_clock;

struct Options {
  fs::path root = "/work";
  long largeMegabytes = 2048;
  int smallFiles = 10000;
  int smallKbMin = 1;
  int smallKbMax = 16;
  int rounds = 2;
  bool keep = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--root" && hasValue) {
      options.root = argv[++i];
    } else if (arg == "--large-mb" && hasValue) {
      options.largeMegabytes = std::atol(argv[++i]);
    } else if (arg == "--small-files" && hasValue) {
      options.smallFiles = std::atoi(argv[++i]);
    } else if (arg == "--small-kb-min" && hasValue) {
      options.smallKbMin = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--small-kb-max" && hasValue) {
      options.smallKbMax = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--rounds" && hasValue) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: transfer_bench [--root DIR] [--large-mb M] [--small-files N] [--small-kb-min K] "
                   "[--small-kb-max K] [--rounds N] [--keep]\n");
      return false;
    }
  }
  options.smallKbMax = std::max(options.smallKbMax, options.smallKbMin);
  return true;
}

struct TransferRun {
  bool finished = false;        // the run ended with the completion text and no dialog
  double totalSeconds = 0;      // from the press to the end of the run
  double copySeconds = 0;       // status line to progress bar, less the 100 ms pacing wait
  double longestMainWaitMs = 0;
  double longestAnyWaitMs = 0;
  long events = 0;
};

double Since(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// One copy-to-device run of the program, the main thread acting as the GUI
// thread: idle without the baton for a millisecond, then a short event under
// it that looks at the window, again and again while the worker runs.
TransferRun RunTransfer(framework::ScriptedUser& user, const fs::path& item) {
  TransferRun run;
  StartProgram();
  Window1& wizard = Window1::Instance();
  Window2& itemList = Window2::Instance();
  itemList.pWin1 = framework::ImplicitInstance<Window1>::Shared();
  const std::int32_t entry = wizard.AddFIlist(framework::FolderItem::FromPosix(item), "DD");
  framework::Listbox& list = itemList.Listbox1();
  list.AddRow(item.filename().string());
  const std::int32_t row = list.LastIndex();
  list.CellType(row, 0, framework::Listbox::TypeCheckBox);
  list.CellCheck(row, 0, true);
  list.Cell(row, 1, "DD");
  list.Cell(row, 2, std::to_string(entry));
  framework::UserInput::Choose(wizard.RadioButton1());
  wizard.PagePanel1().Value(2);

  framework::Baton::ResetLongestWait();
  const auto pressed = Clock::now();
  framework::UserInput::Press(wizard.PushButton5());
  std::optional<Clock::time_point> shown;
  std::optional<Clock::time_point> counted;
  Clock::duration longest{};
  while (framework::Thread::RunningCount() > 0) {
    Clock::time_point asked;
    {
      framework::BatonReleaser idle;  // the event loop waiting for input
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      asked = Clock::now();
    }
    const auto got = Clock::now();
    longest = std::max(longest, got - asked);
    ++run.events;
    // The event: the front copies the window's state into its widgets.
    if (!shown && !wizard.StaticText21().Text().IsEmpty()) shown = got;
    if (!counted && wizard.ProgressBar1().Value() >= 1) counted = got;
  }
  const auto ended = Clock::now();
  run.totalSeconds = Since(pressed, ended);
  if (shown && counted) run.copySeconds = Since(*shown, *counted) - 0.1;
  run.longestMainWaitMs = std::chrono::duration<double, std::milli>(longest).count();
  run.longestAnyWaitMs = framework::Baton::LongestWait().count() / 1000.0;
  run.finished = wizard.StaticText10().Text().ToUTF8().starts_with("コピーが完了しました。") && user.Dialogs().empty() &&
                 user.Report().empty();
  ShutDownProgram();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  framework::ScriptedUser user;
  framework::BatonHolder programCode;

  const fs::path work = benchtree::MakeWorkFolder(options.root, "transfer-bench");
  if (work.empty()) return 1;
  const fs::path item = work / "Old/Documents/Tree";
  const fs::path device = work / "Device";
  const fs::path cpDestination = work / "cp";
  for (const fs::path& folder : {device, cpDestination, work / "New/Applications", work / "New/Preferences",
                                 work / "New/Application Support", work / "New/Documents"}) {
    fs::create_directories(folder);
  }
  framework::FileSystemSetup view;
  view.volumes = {{"Macintosh HD", "/"}};
  view.applications = work / "New/Applications";
  view.preferences = work / "New/Preferences";
  view.applicationData = work / "New/Application Support";
  view.documents = work / "New/Documents";
  view.baseFolder = device;
  framework::SetFileSystemSetup(view);

  long long totalBytes = 0;
  std::printf("making the tree in %s: one file of %ld MB, %d small files of %d-%d KB\n", item.c_str(),
              options.largeMegabytes, options.smallFiles, options.smallKbMin, options.smallKbMax);
  benchtree::TreeSpec spec;
  spec.smallFiles = options.smallFiles;
  spec.smallKbMin = options.smallKbMin;
  spec.smallKbMax = options.smallKbMax;
  spec.largeMegabytes = options.largeMegabytes;
  if (spec.largeMegabytes > 0) spec.largeFiles = {"large.bin"};
  if (!MakeTree(item, spec, totalBytes)) {
    std::perror("making the tree");
    Remove(work);
    return 1;
  }
  sync();
  const TreeSummary original = Summarize(item);
  std::printf("tree: %lld items, %.1f MB\n", original.items, totalBytes / 1048576.0);

  double bestOurs = 1e30;
  double bestCp = 1e30;
  double longestMainWait = 0;
  double longestAnyWait = 0;
  bool faithful = true;
  for (int round = 1; round <= options.rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      if ((round + turn) % 2 == 1) {
        const TransferRun ours = RunTransfer(user, item);
        const bool complete = Summarize(device / "temp/Doc/Tree") == original;
        faithful = faithful && ours.finished && complete;
        std::printf(
            "round %d: copy run %.3f s in all, copy outside the wait %.3f s (%s), main thread's longest wait "
            "%.3f ms over %ld events, any thread's %.3f ms\n",
            round, ours.totalSeconds, ours.copySeconds, ours.finished && complete ? "complete" : "INCOMPLETE",
            ours.longestMainWaitMs, ours.events, ours.longestAnyWaitMs);
        bestOurs = std::min(bestOurs, ours.copySeconds);
        longestMainWait = std::max(longestMainWait, ours.longestMainWaitMs);
        longestAnyWait = std::max(longestAnyWait, ours.longestAnyWaitMs);
        Remove(device / "temp");
      } else {
        double cp = 0;
        {
          framework::BatonReleaser notProgramCode;
          cp = TimeCp(item, cpDestination);
        }
        const bool complete = Summarize(cpDestination / "Tree") == original;
        std::printf("round %d: cp -a     %.3f s (%s)\n", round, cp, complete ? "complete" : "INCOMPLETE");
        if (cp > 0) bestCp = std::min(bestCp, cp);
        Remove(cpDestination / "Tree");
      }
    }
  }

  const double ratio = bestOurs / bestCp;
  std::printf("\nbest copy outside the wait %.3f s, best cp -a %.3f s: ratio %.3f (target <= 1.1)\n", bestOurs, bestCp,
              ratio);
  std::printf("main thread's longest wait for the baton: %.3f ms (target < 20 ms); any thread's: %.3f ms\n",
              longestMainWait, longestAnyWait);
  if (!options.keep) Remove(work);
  const bool met = faithful && ratio <= 1.1 && longestMainWait < 20.0;
  std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
  return met ? 0 : 1;
}
