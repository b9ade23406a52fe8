// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a program as a user would: its own arguments, a small environment,
// standard output and standard error captured, the exit status returned.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarn::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string standardOutput;
  std::string standardError;
};

struct RunOptions {
  std::map<std::string, std::string> environment;  // besides PATH
  std::string workingDirectory;
  int interruptAfterMilliseconds = -1;  // send interruptSignal then
  int interruptSignal = SIGINT;
  int killAfterMilliseconds = -1;              // a bound for a run that might hang: SIGKILL then
  std::string standardOutputFile;              // when set, standard output is this file, not captured
  std::size_t standardOutputLimit = SIZE_MAX;  // read this much of standard output, then close the pipe
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options = {});

// A fresh directory under the system's temporary directory, removed by the destructor.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& contents);
bool pathExists(const std::string& path);

// How often the piece stands in the text, the places not overlapping.
std::size_t occurrences(const std::string& text, const std::string& piece);

// Writes the text into the FIFO again and again, total bytes in all, in
// writes of 64 KiB (so that lines and characters are cut at their ends), for
// a reader that opens it (and may open it once before for a look).
void feedFifo(const std::string& fifo, const std::string& text, std::size_t total);

}  // namespace tarn::testing
