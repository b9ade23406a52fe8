// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scratch_cleanup.h"

namespace tarn::fontbuilder::testing {

// A fresh, empty directory of the test's own under the build tree, so that
// tests running side by side never share files.
inline std::filesystem::path makeScratchDirectory(const std::string& name) {
  const std::filesystem::path directory =
      std::filesystem::path(TARN_TEST_SCRATCH) / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  tarn::testsupport::removeOnSignal(directory.string());
  return directory;
}

// The command line word for a path, quoted for the shell.
inline std::string shellQuoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (const char character : path.string()) {
    if (character == '\'') {
      quoted += "'\\''";
    } else {
      quoted += character;
    }
  }
  return quoted + "'";
}

}  // namespace tarn::fontbuilder::testing
