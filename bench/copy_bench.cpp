// Times FolderItem::CopyFileTo, run by a worker thread as the program runs
// it, against `cp -a` of the same tree on the same disk, and measures how
// long the main thread had to wait for the baton meanwhile.
//
//   copy_bench [--root DIR] [--small-files N] [--large-files N] [--large-mb M]
//              [--rounds N] [--keep] [--alone]
//
// The tree (default: 20,000 small files of 1-16 KB in folders of 500, and
// four files of 256 MB) is made in a new folder under DIR (default /work).
// Each round (default 5) runs the two copies as a pair, which of the two
// goes first alternating, each from a clean write-back state (sync) after
// the last copy was dropped; the median of the pairs' ratios counts, and
// their spread is shown. The main thread acts as the GUI
// thread: it idles without the baton for a millisecond, takes the baton for
// a short event, gives it up, again and again while the worker copies.
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"
#include "framework/core/files/FolderItem.h"
#include "framework/core/threads/Baton.h"
#include "framework/core/threads/Thread.h"

namespace {

namespace fs = std::filesystem;
using benchtree::MakeTree;
using benchtree::Remove;
using benchtree::Summarize;
using benchtree::TimeCp;
using benchtree::TreeSummary;
using Clock = std::chrono::steady_clock;

struct Options {
  benchtree::TreeOptions tree{"/work", 20000, 4, 256, 5};
  bool keep = false;
  // The worker copies alone: the main thread waits without the baton and
  // never asks for it (to count what the baton costs a copy by itself, e.g.
  // under strace -c -f).
  bool alone = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keep") {
      options.keep = true;
    } else if (arg == "--alone") {
      options.alone = true;
    } else if (!benchtree::TakeTreeOption(argc, argv, i, options.tree)) {
      std::fprintf(stderr,
                   "usage: copy_bench [--root DIR] [--small-files N] [--large-files N] [--large-mb M] [--rounds N] "
                   "[--keep] [--alone]\n");
      return false;
    }
  }
  return true;
}

class CopyWorker : public framework::Thread {
 public:
  CopyWorker(fs::path source, fs::path destination) : source_(std::move(source)), destination_(std::move(destination)) {}
  std::atomic<bool> copied{false};
  std::atomic<double> seconds{0};

 protected:
  void Event_Run() override {
    const auto start = Clock::now();
    copied = framework::FolderItem::FromPosix(source_)->CopyFileTo(framework::FolderItem::FromPosix(destination_));
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  fs::path source_;
  fs::path destination_;
};

struct OurRun {
  bool copied = false;
  double seconds = 0;
  double longestMainWaitMs = 0;
  double longestAnyWaitMs = 0;
  long events = 0;
};

// Runs on the main thread, which holds the baton as the GUI thread does
// while it dispatches an event.
OurRun TimeOurCopy(const fs::path& source, const fs::path& destination, bool alone) {
  OurRun run;
  framework::Baton::ResetLongestWait();
  auto worker = std::make_shared<CopyWorker>(source, destination);
  worker->Run();
  Clock::duration longest{};
  if (alone) {
    framework::BatonReleaser away;
    while (worker->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  while (worker->IsRunning()) {
    Clock::time_point asked;
    {
      framework::BatonReleaser idle;  // the event loop waiting for input
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      asked = Clock::now();
    }
    longest = std::max(longest, Clock::now() - asked);
    ++run.events;
    // A short event: some drawing, a model update.
    const auto busyUntil = Clock::now() + std::chrono::microseconds(50);
    while (Clock::now() < busyUntil) {
    }
  }
  worker->WaitUntilDone();
  run.copied = worker->copied;
  run.seconds = worker->seconds;
  run.longestMainWaitMs = std::chrono::duration<double, std::milli>(longest).count();
  run.longestAnyWaitMs = framework::Baton::LongestWait().count() / 1000.0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  framework::BatonHolder programCode;

  const fs::path work = benchtree::MakeWorkFolder(options.tree.root, "copy-bench");
  if (work.empty()) return 1;
  const fs::path source = work / "tree";
  const fs::path destination = work / "copies";
  fs::create_directories(source);
  fs::create_directories(destination);

  long long totalBytes = 0;
  std::printf("making the tree in %s: %d small files, %d files of %ld MB\n", source.c_str(), options.tree.smallFiles,
              options.tree.largeFiles, options.tree.largeMegabytes);
  const benchtree::TreeSpec spec = benchtree::SpecOf(options.tree);
  if (!MakeTree(source, spec, totalBytes)) {
    std::perror("making the tree");
    Remove(work);
    return 1;
  }
  sync();
  const TreeSummary original = Summarize(source);
  std::printf("tree: %lld items, %.1f MB\n", original.items, totalBytes / 1048576.0);

  // Each round is a pair, the two copies back to back (which goes first
  // alternating), and its ratio counts: a pair sees the same state of the
  // machine, where the best of many runs of each would compare a lucky
  // moment of one with a lucky moment of the other.
  std::vector<double> ratios;
  double longestMainWait = 0;
  double longestAnyWait = 0;
  bool faithful = true;
  for (int round = 1; round <= options.tree.rounds; ++round) {
    double ours = 0;
    double cp = 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((round + turn) % 2 == 1) {
        const OurRun run = TimeOurCopy(source, destination, options.alone);
        const TreeSummary copied = Summarize(destination / source.filename());
        faithful = faithful && run.copied && copied == original;
        std::printf("round %d: CopyFileTo %.3f s (%s), main thread's longest wait %.3f ms, any thread's %.3f ms\n",
                    round, run.seconds, run.copied && copied == original ? "complete" : "INCOMPLETE",
                    run.longestMainWaitMs, run.longestAnyWaitMs);
        ours = run.seconds;
        longestMainWait = std::max(longestMainWait, run.longestMainWaitMs);
        longestAnyWait = std::max(longestAnyWait, run.longestAnyWaitMs);
      } else {
        {
          framework::BatonReleaser notProgramCode;
          cp = TimeCp(source, destination);
        }
        std::printf("round %d: cp -a      %.3f s\n", round, cp);
      }
      Remove(destination / source.filename());
    }
    if (cp > 0) ratios.push_back(ours / cp);
  }
  if (ratios.empty()) {
    std::printf("cp -a did not run\n");
    return 1;
  }

  const double median = benchtree::SortedMedian(ratios);
  std::printf("\npaired ratios CopyFileTo / cp -a over %zu pairs: median %.3f, spread %.3f to %.3f (target: median <= 1.05)\n",
              ratios.size(), median, ratios.front(), ratios.back());
  std::printf("main thread's longest wait for the baton: %.3f ms (target < 20 ms); any thread's: %.3f ms\n",
              longestMainWait, longestAnyWait);
  if (!options.keep) Remove(work);
  const bool met = faithful && median <= 1.05 && longestMainWait < 20.0;
  std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
  return met ? 0 : 1;
}
