// Times FolderItem::CopyFileTo onto a FAT or exFAT stick and back from it
// against `cp -r` of the same tree onto and from the same stick.
//
//   stick_bench --stick MOUNTED [--root DIR] [--small-files N] [--large-files N] [--large-mb M] [--rounds N]
//
// The tree (default: 2,000 small files of 1-16 KB in folders of 500, every
// tenth with FinderInfo and a comment, every twentieth private (mode 600),
// and two files of 32 MB) is made in a new folder under DIR (default /tmp).
// Each round runs both copies onto the stick as a pair, then both copies of
// what each put there back into DIR as a pair, which of the two goes first
// alternating, each pair from a clean write-back state (sync); the median of
// the pairs' ratios counts for each direction, and their spread is shown.
// `cp -r` carries no links as links, no attributes and no modes: what this
// copy keeps in their stand-ins on the stick is its extra work.
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTree.h"
#include "framework/core/files/FolderItem.h"
#include "framework/core/threads/Baton.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  fs::path stick;
  benchtree::TreeOptions tree{"/tmp", 2000, 2, 32, 5};
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--stick" && i + 1 < argc) {
      options.stick = argv[++i];
    } else if (!benchtree::TakeTreeOption(argc, argv, i, options.tree)) {
      options.stick.clear();
      break;
    }
  }
  if (!options.stick.empty()) return true;
  std::fprintf(stderr,
               "usage: stick_bench --stick MOUNTED [--root DIR] [--small-files N] [--large-files N] [--large-mb M] "
               "[--rounds N]\n");
  return false;
}

// What a person's documents have: type and creator codes, a comment, some
// private files.
bool AddMetadata(const fs::path& top) {
  int n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file() || ++n % 10 != 0) continue;
    std::string finderInfo(32, '\0');
    finderInfo.replace(0, 8, "TEXTttxt");
    const std::string comment = "コメント";
    if (setxattr(entry.path().c_str(), "user.com.apple.FinderInfo", finderInfo.data(), finderInfo.size(), 0) != 0 ||
        setxattr(entry.path().c_str(), "user.comment", comment.data(), comment.size(), 0) != 0) {
      return false;
    }
    if (n % 20 == 0) fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
  }
  return true;
}

double TimeOurs(const fs::path& source, const fs::path& destination) {
  const auto start = Clock::now();
  const bool copied =
      framework::FolderItem::FromPosix(source)->CopyFileTo(framework::FolderItem::FromPosix(destination));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return copied ? seconds : -1;
}

double TimeCpR(const fs::path& source, const fs::path& destination) {
  framework::BatonReleaser notProgramCode;
  return benchtree::TimeCp(source, destination, "-r");
}

struct Ratios {
  const char* what;
  std::vector<double> values;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  framework::BatonHolder programCode;

  const fs::path work = benchtree::MakeWorkFolder(options.tree.root, "stick-bench");
  if (work.empty()) return 1;
  const fs::path source = work / "tree";
  const benchtree::TreeSpec spec = benchtree::SpecOf(options.tree);
  long long totalBytes = 0;
  if (!benchtree::MakeTree(source, spec, totalBytes) || !AddMetadata(source)) {
    std::perror("making the tree");
    benchtree::Remove(work);
    return 1;
  }
  sync();
  std::printf("tree: %lld items, %.1f MB; stick: %s\n", benchtree::Summarize(source).items, totalBytes / 1048576.0,
              options.stick.c_str());

  // Each side copies into a folder of its own, on the stick and back.
  const fs::path ourStick = options.stick / "ours";
  const fs::path cpStick = options.stick / "cp";
  const fs::path ourBack = work / "ours";
  const fs::path cpBack = work / "cp";
  Ratios onto{"onto the stick", {}};
  Ratios from{"from the stick", {}};
  bool complete = true;
  for (int round = 1; round <= options.tree.rounds; ++round) {
    for (const fs::path& folder : {ourStick, cpStick, ourBack, cpBack}) fs::create_directories(folder);
    double ours[2] = {0, 0};
    double cp[2] = {0, 0};
    for (int direction = 0; direction < 2; ++direction) {
      for (int turn = 0; turn < 2; ++turn) {
        sync();
        if ((round + turn) % 2 == 1) {
          ours[direction] = direction == 0 ? TimeOurs(source, ourStick) : TimeOurs(ourStick / "tree", ourBack);
        } else {
          cp[direction] = direction == 0 ? TimeCpR(source, cpStick) : TimeCpR(cpStick / "tree", cpBack);
        }
      }
    }
    complete = complete && ours[0] > 0 && ours[1] > 0 && cp[0] > 0 && cp[1] > 0;
    std::printf("round %d: onto the stick CopyFileTo %.3f s, cp -r %.3f s; from it CopyFileTo %.3f s, cp -r %.3f s\n",
                round, ours[0], cp[0], ours[1], cp[1]);
    if (cp[0] > 0) onto.values.push_back(ours[0] / cp[0]);
    if (cp[1] > 0) from.values.push_back(ours[1] / cp[1]);
    for (const fs::path& folder : {ourStick, cpStick, ourBack, cpBack}) benchtree::Remove(folder);
  }
  benchtree::Remove(work);
  bool met = complete;
  for (Ratios* ratios : {&onto, &from}) {
    if (ratios->values.empty()) return 1;
    const double median = benchtree::SortedMedian(ratios->values);
    std::printf("paired ratios CopyFileTo / cp -r %s over %zu pairs: median %.3f, spread %.3f to %.3f (target <= 1.2)\n",
                ratios->what, ratios->values.size(), median, ratios->values.front(), ratios->values.back());
    met = met && median <= 1.2;
  }
  std::printf("%s\n", met ? "targets met" : complete ? "TARGETS MISSED" : "A COPY FAILED");
  return met ? 0 : 1;
}
