// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <thread>

namespace tarn::childprocess {

namespace {

// The texts as the null-ended array of pointers that posix_spawn takes; the
// texts must stay as they are while the pointers are in use.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int startChild(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const ChildStreams& streams, pid_t& process) {
  std::vector<std::string> argumentTexts = arguments;
  std::vector<std::string> environmentTexts = environment;
  const std::vector<char*> argumentPointers = pointersTo(argumentTexts);
  const std::vector<char*> environmentPointers = pointersTo(environmentTexts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.input < 0) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, streams.input, STDIN_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, streams.output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, streams.error, STDERR_FILENO);
  // The parent's other channels (a scheduler's back and side channels, a
  // printer's connection) are not the child's business.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int error = posix_spawn(&process, program.c_str(), &actions, &attributes, argumentPointers.data(),
                                environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

std::string besideThisProgram(const std::string& name) {
  std::array<char, PATH_MAX + 1> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (length <= 0) {
    return {};
  }
  const std::string own(path.data(), static_cast<std::size_t>(length));
  return own.substr(0, own.rfind('/') + 1) + name;
}

ChildProcess::~ChildProcess() {
  if (process_ > 0 && !reaped_) {
    ::kill(process_, SIGKILL);
    wait();
  }
}

int ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, const ChildStreams& streams) {
  pid_t process = -1;
  const int error = startChild(program, arguments, environment, streams, process);
  if (error == 0) {
    process_ = process;
  }
  return error;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
  if (process_ <= 0 || reaped_ || stopAsked_) {
    return;
  }
  stopAsked_ = true;
  ::kill(process_, SIGTERM);
  killAt_ = std::chrono::steady_clock::now() + grace;
}

void ChildProcess::killIfOverdue() {
  if (stopAsked_ && !killed_ && !reaped_ && std::chrono::steady_clock::now() >= killAt_) {
    killed_ = true;
    ::kill(process_, SIGKILL);
  }
}

int ChildProcess::wait() {
  if (process_ <= 0 || reaped_) {
    return status_;
  }
  // Without a stop asked for, the child's end is simply waited for.
  if (!stopAsked_ || killed_) {
    while (::waitpid(process_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status_;
  }
  for (;;) {
    const pid_t ended = ::waitpid(process_, &status_, WNOHANG);
    if (ended == process_ || (ended < 0 && errno != EINTR)) {
      break;
    }
    killIfOverdue();
    if (killed_) {
      while (::waitpid(process_, &status_, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  reaped_ = true;
  return status_;
}

}  // namespace tarn::childprocess
