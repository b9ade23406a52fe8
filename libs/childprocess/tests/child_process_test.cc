// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

namespace tarn::childprocess {
namespace {

// Runs the shell script as a child with the given input and environment and
// returns what it wrote on its standard output; its standard error joins it.
std::string outputOf(const std::string& script, int input, const std::vector<std::string>& environment) {
  std::array<int, 2> pipe{};
  EXPECT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
  pid_t process = -1;
  const int error = startChild("/bin/sh", {"child-name", "-c", script, "zero", "one two"}, environment,
                               {input, pipe[1], pipe[1]}, process);
  ::close(pipe[1]);
  EXPECT_EQ(error, 0);
  std::string output;
  std::array<char, 256> buffer{};
  for (ssize_t count; (count = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
    output.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(pipe[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(process, &status, 0), process);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  return output;
}

TEST(ChildProcess, GetsExactlyItsArgumentsAndEnvironment) {
  EXPECT_EQ(outputOf("printf '%s|%s|%s|' \"$0\" \"$1\" \"$X\"; env | grep -v '^PWD=' | sort | tr '\\n' ' '",
                     -1, {"X=a b", "Y=c"}),
            "zero|one two|a b|X=a b Y=c ");
}

TEST(ChildProcess, ReadsNothingOrWhatItIsGiven) {
  EXPECT_EQ(outputOf("cat; echo end", -1, {}), "end\n");
  std::array<int, 2> input{};
  ASSERT_EQ(::pipe2(input.data(), O_CLOEXEC), 0);
  ASSERT_EQ(::write(input[1], "given\n", 6), 6);
  ::close(input[1]);
  EXPECT_EQ(outputOf("cat", input[0], {}), "given\n");
  ::close(input[0]);
}

TEST(ChildProcess, CancelSignalsAreNotIgnoredNorBlockedAndOtherDescriptorsAreClosed) {
  // The parent ignores SIGPIPE and SIGTERM and blocks SIGINT, as a filter
  // may, and holds a descriptor that is inherited by default.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pipeBefore {};
  struct sigaction termBefore {};
  ::sigaction(SIGPIPE, &ignore, &pipeBefore);
  ::sigaction(SIGTERM, &ignore, &termBefore);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigset_t maskBefore;
  ::sigprocmask(SIG_BLOCK, &interrupt, &maskBefore);
  const int inherited = ::open("/dev/null", O_RDONLY);
  ASSERT_GT(inherited, 2);

  // The shell prints the masks it started with, in hexadecimal, and
  // whether the inherited descriptor is open in it.
  const std::string output = outputOf(
      "for mask in SigIgn SigBlk; do grep \"^$mask:\" /proc/$$/status | cut -f2; done;"
      " [ -e /proc/$$/fd/" +
          std::to_string(inherited) + " ] && echo open || echo closed",
      -1, {});

  ::close(inherited);
  ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
  ::sigaction(SIGPIPE, &pipeBefore, nullptr);
  ::sigaction(SIGTERM, &termBefore, nullptr);
  std::istringstream lines(output);
  std::string ignored;
  std::string blocked;
  std::string descriptor;
  ASSERT_TRUE(std::getline(lines, ignored) && std::getline(lines, blocked) && std::getline(lines, descriptor))
      << output;
  // Signal n is bit n - 1 of the masks. Other signals may be ignored by
  // whatever started the tests; only these three must reach the child.
  const unsigned long long cancelSignals =
      (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGPIPE - 1));
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & cancelSignals, 0U) << output;
  EXPECT_EQ(std::stoull(blocked, nullptr, 16) & cancelSignals, 0U) << output;
  EXPECT_EQ(descriptor, "closed");
}

TEST(ChildProcess, AProgramThatCannotStartGivesItsErrorNumber) {
  pid_t process = -1;
  EXPECT_EQ(startChild("/nonexistent/program", {"program"}, {}, {-1, 1, 2}, process), ENOENT);
}

// The child owned by an object: asked to stop, killed when it does not.
TEST(OwnedChild, StopThenKillAndReap) {
  struct Row {
    const char* script;
    int signal;  // what ended it
    bool waitsTheGrace;
  };
  const Row rows[] = {
      {"sleep 30", SIGTERM, false},
      // A child that will not stop is killed once the grace has passed.
      {"trap '' TERM; echo ready; while :; do sleep 0.05; done", SIGKILL, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
    ChildProcess child;
    ASSERT_EQ(
        child.start("/bin/sh", {"sh", "-c", row.script}, {"PATH=/usr/bin:/bin"}, {-1, pipe[1], pipe[1]}), 0);
    ::close(pipe[1]);
    if (row.waitsTheGrace) {
      std::array<char, 16> ready{};
      ASSERT_GT(::read(pipe[0], ready.data(), ready.size()), 0);  // its trap is set
    }
    const auto start = std::chrono::steady_clock::now();
    child.stop(std::chrono::milliseconds(300));
    EXPECT_TRUE(child.stopAsked());
    const int status = child.wait();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signal);
    if (row.waitsTheGrace) {
      EXPECT_GE(took, std::chrono::milliseconds(300));
    }
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(child.wait(), status);  // reaped once; asked again, the same
    ::close(pipe[0]);
  }
}

TEST(OwnedChild, TheOwnerEndingKillsAndReapsIt) {
  pid_t process = -1;
  {
    ChildProcess child;
    ASSERT_EQ(child.start("/bin/sleep", {"sleep", "30"}, {}, {-1, STDERR_FILENO, STDERR_FILENO}), 0);
    process = child.id();
    ASSERT_GT(process, 0);
  }
  // Reaped: no such process is left, not even a zombie.
  EXPECT_EQ(::kill(process, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(OwnedChild, AChildThatEndsOnItsOwnIsWaitedFor) {
  ChildProcess child;
  ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", "exit 3"}, {}, {-1, STDERR_FILENO, STDERR_FILENO}), 0);
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(child.stopAsked());
}

TEST(BesideThisProgram, TheDirectoryOfTheResolvedExecutable) {
  const std::string own = std::filesystem::canonical("/proc/self/exe").string();
  EXPECT_EQ(besideThisProgram("tarn"), own.substr(0, own.rfind('/') + 1) + "tarn");
}

}  // namespace
}  // namespace tarn::childprocess
