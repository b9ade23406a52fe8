// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/run_tarn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/scratch_cleanup.h"

namespace tarn::testing {

// Starts a program with a built environment and drains its output and error pipes in one poll
// loop, which also sends the timed signals, then reaps it and turns its end into one status. The
// helpers around it make a scratch directory that goes away with its object, read and write whole
// files, feed a FIFO and count matches. A failed start or a failed directory creation throws,
// while the file helpers report no error.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
  int outputPipe[2];
  int errorPipe[2];
  // Close-on-exec keeps the pipe ends themselves out of the child; the dup2 copies on 1 and 2 lack
  // the flag. A child that held a read end of its own would never meet a closed pipe.
  if (::pipe2(outputPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.standardOutputFile.empty()) {
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
  } else {
    // There is no O_CREAT, so the file or device must exist already.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.standardOutputFile.c_str(), O_WRONLY,
                                     0);
  }
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // The child gets this PATH and the variables in the options, and nothing from the environment of
  // the test run.
  std::vector<std::string> variables = {"PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const auto& [name, value] : options.environment) {
    variables.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // The pointers lead into the strings, so neither vector of strings may change between here and
  // the spawn.
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);

  // The child inherits the working directory of this process, so it is switched around the spawn
  // and put back before the result is checked.
  const std::string previous = std::filesystem::current_path();
  if (!options.workingDirectory.empty()) {
    std::filesystem::current_path(options.workingDirectory);
  }
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  std::filesystem::current_path(previous);
  // Once the child has its copies, the write ends here must be closed, or the reads below would
  // never see the end of the streams.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outputPipe[1]);
  ::close(errorPipe[1]);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + program);
  }

  ProgramRun run;
  const auto started = std::chrono::steady_clock::now();
  // A negative delay means no signal: the flag starts as if it had been sent already.
  bool interrupted = options.interruptAfterMilliseconds < 0;
  bool killed = options.killAfterMilliseconds < 0;
  pollfd entries[2] = {{outputPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
  int open = 2;
  // A reader that goes away: the program meets a closed pipe on standard output.
  auto closeOutput = [&] {
    ::close(entries[0].fd);
    // poll skips a negative descriptor and clears its revents, so a closed entry can stay in the
    // array.
    entries[0].fd = -1;
    --open;
  };
  if (!options.standardOutputFile.empty() || options.standardOutputLimit == 0) {
    closeOutput();
  }
  // The loop ends when both streams are closed, not when the child exits. The 50 ms limit lets a
  // silent child still get its signals on time.
  while (open > 0) {
    ::poll(entries, 2, 50);
    if (!interrupted && std::chrono::steady_clock::now() - started >=
                            std::chrono::milliseconds(options.interruptAfterMilliseconds)) {
      ::kill(child, options.interruptSignal);
      interrupted = true;
    }
    if (!killed && std::chrono::steady_clock::now() - started >=
                       std::chrono::milliseconds(options.killAfterMilliseconds)) {
      ::kill(child, SIGKILL);
      killed = true;
    }
    for (int i = 0; i < 2; ++i) {
      if (entries[i].fd < 0 || (entries[i].revents & (POLLIN | POLLHUP)) == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(entries[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(entries[i].fd);
        entries[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.standardOutput : run.standardError).append(buffer, static_cast<std::size_t>(got));
        // The limit is tested after the append, so the text can exceed it: with a limit of 10, a
        // first read of 4096 bytes is kept whole.
        if (i == 0 && run.standardOutput.size() >= options.standardOutputLimit) {
          closeOutput();
        }
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TemporaryDirectory::TemporaryDirectory() {
  // mkdtemp replaces the X's in place, so the pattern holds the real name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "tarn-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp");
  }
  path_ = pattern;
  testsupport::removeOnSignal(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
  testsupport::forgetOnSignal(path_);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void writeWholeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

bool pathExists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace tarn::testing

namespace tarn::testing {

// Writes blocks of repeated text, which must not be empty, until at least `total` bytes have gone
// in. Whole blocks are offered, so a total of 100000 takes two full writes, 131072 bytes. SIGPIPE
// stays ignored in the whole process afterwards.
void feedFifo(const std::string& fifo, const std::string& text, std::size_t total) {
  std::string block;
  while (block.size() < 65536) {
    block += text;
  }
  block.resize(65536);
  // tarn opens the FIFO once to see that it exists and again to read it; a
  // writer that met the first opening sees its reader go (EPIPE) and waits
  // for the second. What went into the pipe in between is lost, which the
  // tests that stream through a FIFO allow for.
  ::signal(SIGPIPE, SIG_IGN);
  int descriptor = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  int reopenings = 0;
  for (std::size_t sent = 0; sent < total && descriptor >= 0;) {
    const ssize_t written = ::write(descriptor, block.data(), block.size());
    if (written > 0) {
      // Bytes lost with a reader that went away still count, as `sent` is not set back on
      // reopening.
      sent += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EPIPE && ++reopenings < 3) {
      ::close(descriptor);
      // Two broken pipes are answered by reopening, which blocks until a reader comes; the third
      // ends the loop. An interrupted write is simply tried again.
      descriptor = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    } else if (written < 0 && errno != EINTR) {
      break;
    }
  }
  if (descriptor >= 0) {
    ::close(descriptor);
  }
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". The piece must not be empty, or
// the search would not advance.
std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

}  // namespace tarn::testing
