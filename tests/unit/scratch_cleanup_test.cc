// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch_cleanup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace tarn::testsupport {
namespace {

std::string freshDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarn-cleanup-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  std::filesystem::create_directories(pattern + "/inner");
  std::ofstream(pattern + "/inner/file") << "bytes";
  return pattern;
}

// A test ended from outside (ctest's SIGTERM, a Ctrl-C, its own time limit)
// still removes its directory, and still ends by that signal.
TEST(ScratchCleanup, ADirectoryGoesWhenTheTestIsEndedBySignal) {
  for (const int signalNumber : {SIGTERM, SIGINT, SIGALRM}) {
    SCOPED_TRACE(signalNumber);
    const std::string directory = freshDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EXIT(
        {
          removeOnSignal(directory);
          ::raise(signalNumber);
        },
        testing::KilledBySignal(signalNumber), "");
    EXPECT_FALSE(std::filesystem::exists(directory));
    std::filesystem::remove_all(directory);
  }
}

TEST(ScratchCleanup, TheTimeLimitEndsTheTestInTime) {
  const std::string directory = freshDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EXIT(
      {
        // 6 seconds allowed: the test ends itself after 1.
        ::setenv("TARN_TEST_TIMEOUT", "6", 1);
        removeOnSignal(directory);
        ::sleep(30);
      },
      testing::KilledBySignal(SIGALRM), "");
  EXPECT_FALSE(std::filesystem::exists(directory));
  std::filesystem::remove_all(directory);
}

// A directory the test has removed itself is not named again.
TEST(ScratchCleanup, AForgottenDirectoryIsLeftAlone) {
  const std::string directory = freshDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EXIT(
      {
        removeOnSignal(directory);
        forgetOnSignal(directory);
        ::raise(SIGTERM);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(std::filesystem::exists(directory + "/inner/file"));
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarn::testsupport
