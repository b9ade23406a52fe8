// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs programs for the tests that treat tarn-view, tarn and tesseract as
// the user does: by command line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_cleanup.h"

namespace tarn::view::testing {

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Quotes an argument for the shell.
inline std::string quoted(const std::string& argument) {
  std::string result = "'";
  for (const char character : argument)
    result += character == '\'' ? std::string("'\\''") : std::string(1, character);
  return result + "'";
}

inline CommandResult runCommand(const std::vector<std::string>& arguments,
                                const std::string& environment = "") {
  std::string line = environment.empty() ? "" : environment + " ";
  for (const std::string& argument : arguments) line += quoted(argument) + " ";
  line += "2>&1";
  CommandResult result;
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A fresh directory under the system's temporary directory.
inline std::string makeTemporaryDirectory() {
  std::string pattern = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                        "/tarn-view-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return std::string();
  tarn::testsupport::removeOnSignal(name.data());
  return std::string(name.data());
}

// A test with a fresh temporary directory of its own, removed afterwards.
class TemporaryDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = makeTemporaryDirectory();
    ASSERT_FALSE(directory_.empty());
  }
  void TearDown() override {
    std::filesystem::remove_all(directory_);
    tarn::testsupport::forgetOnSignal(directory_);
  }
  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  std::string directory_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace tarn::view::testing
