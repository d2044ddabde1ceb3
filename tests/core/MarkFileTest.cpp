// A mark is never complete and unlocked while its maker lives: another run's
// recovery, looking while it is made, never takes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/core/files/FileHandle.h"
#include "framework/core/files/MarkFile.h"

TEST(MarkFile, AMarkBeingMadeIsNeverTakenByAnotherRun) {
  std::string path = (std::filesystem::temp_directory_path() / "olvan-mark-XXXXXX").string();
  ASSERT_NE(mkdtemp(path.data()), nullptr);
  const framework::FileHandle folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  constexpr int kRounds = 300;
  int taken = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> made{false};
    std::thread other([&] {
      for (bool last = false; !last;) {
        last = made.load();
        framework::MarkFile theirs;
        // The flag is read before each attempt, so the last try always runs after the mark is
        // complete; any Yes, early or late, counts against the test.
        if (theirs.Take(folder.get(), ".olvan-mark", "a mark\n") == framework::MarkFile::Taken::Yes) ++taken;
      }
    });
    framework::MarkFile mine;
    EXPECT_TRUE(mine.Create(folder.get(), ".olvan-mark", "a mark\n"));
    made = true;
    other.join();
    framework::MarkFile theirs;
    // Once made, the mark is held by its maker, so a fresh attempt must see it held rather than
    // take it.
    EXPECT_EQ(theirs.Take(folder.get(), ".olvan-mark", "a mark\n"), framework::MarkFile::Taken::HeldElsewhere)
        << "this disk has locks";
    // Each round releases and removes the file, so the next round's creation starts with no mark
    // present.
    mine.Release();
    unlinkat(folder.get(), ".olvan-mark", 0);
  }
  std::filesystem::remove_all(path);
  EXPECT_EQ(taken, 0) << "marks taken while being made, of " << kRounds;
}
