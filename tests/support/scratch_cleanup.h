// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scratch directories of a test process, removed also when the process
// is ended from outside: by SIGTERM or SIGINT (a Ctrl-C, a runner that stops
// the test), or by the test's own time limit. ctest kills a test that runs
// past its TIMEOUT with SIGKILL, which nothing survives; so a test that is
// given TARN_TEST_TIMEOUT (the seconds ctest allows it) ends itself with
// SIGALRM a little before that, and removes its directories on the way out.
//
// The removal runs in the signal handler: it forks and runs rm -rf on the
// directories, from argument arrays made beforehand, and waits for it (all of
// which may be done in a handler), then ends the process by the signal.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace tarn::testsupport {

namespace scratchdetail {

constexpr std::size_t directoryLimit = 32;
constexpr std::size_t pathLimit = 4096;

struct Registry {
  std::mutex lock;
  std::array<std::array<char, pathLimit>, directoryLimit> paths{};
  std::array<bool, directoryLimit> used{};
  // "rm", "-rf", "--", the directories, and the null that ends the list; the
  // handler reads this array only.
  std::array<char*, directoryLimit + 4> arguments{};
  bool handlersSet = false;
};

inline Registry& registry() {
  static Registry instance;
  return instance;
}

inline void rebuildArguments(Registry& registry) {
  static char remove[] = "rm";
  static char recursive[] = "-rf";
  static char endOfOptions[] = "--";
  std::array<char*, directoryLimit + 4> arguments{};
  std::size_t count = 0;
  arguments[count++] = remove;
  arguments[count++] = recursive;
  arguments[count++] = endOfOptions;
  for (std::size_t i = 0; i < directoryLimit; ++i) {
    if (registry.used[i]) arguments[count++] = registry.paths[i].data();
  }
  arguments[count] = nullptr;
  // A handler that runs in the middle of this sees the old list or the new
  // one, entry by entry: at worst a directory already gone is named again.
  for (std::size_t i = 0; i < arguments.size(); ++i) registry.arguments[i] = arguments[i];
}

inline void removeAndEnd(int signalNumber) {
  Registry& instance = registry();
  if (instance.arguments[3] != nullptr) {
    const pid_t child = ::fork();
    if (child == 0) {
      static char* const noEnvironment[] = {nullptr};
      ::execve("/bin/rm", instance.arguments.data(), noEnvironment);
      ::_exit(127);
    }
    if (child > 0) {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  std::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

inline void setHandlers(Registry& registry) {
  if (registry.handlersSet) return;
  registry.handlersSet = true;
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGALRM}) {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signalNumber, &action, nullptr);
  }
  // A little before ctest would kill the test: a tenth of its time, at least 5 s.
  if (const char* limit = std::getenv("TARN_TEST_TIMEOUT")) {
    const long seconds = std::strtol(limit, nullptr, 10);
    const long margin = std::max(5L, seconds / 10);
    if (seconds > margin) ::alarm(static_cast<unsigned>(seconds - margin));
  }
}

}  // namespace scratchdetail

// From now on the directory is removed, with everything in it, when the
// process is ended by a signal as above. Paths longer than 4095 bytes, and
// directories past the 32nd at once, are left to the test's own removal.
inline void removeOnSignal(const std::string& directory) {
  scratchdetail::Registry& registry = scratchdetail::registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  scratchdetail::setHandlers(registry);
  if (directory.empty() || directory.size() >= scratchdetail::pathLimit) return;
  for (std::size_t i = 0; i < scratchdetail::directoryLimit; ++i) {
    if (!registry.used[i]) {
      std::memcpy(registry.paths[i].data(), directory.c_str(), directory.size() + 1);
      registry.used[i] = true;
      scratchdetail::rebuildArguments(registry);
      return;
    }
  }
}

// The test has removed the directory itself.
inline void forgetOnSignal(const std::string& directory) {
  scratchdetail::Registry& registry = scratchdetail::registry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  for (std::size_t i = 0; i < scratchdetail::directoryLimit; ++i) {
    if (registry.used[i] && directory == registry.paths[i].data()) {
      registry.used[i] = false;
      scratchdetail::rebuildArguments(registry);
      return;
    }
  }
}

}  // namespace tarn::testsupport
