// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_tarn.h"
#include "support/expected_output.h"
#include "support/font_fixture.h"

namespace tarn::testing {

// A copy of the real tarn in a directory of its own, with the small test
// font beside it under every font file name, and a capture file as printer.
class TarnFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    program = directory.file("tarn");
    std::filesystem::copy_file(TARN_BINARY, program);
    for (const char* name : fontFileBaseNames) {
      writeWholeFile(directory.file(std::string(name) + ".TRN"), scrambledFile(smallFont()));
    }
    capture = directory.file("printer.pcl");
  }

  ProgramRun tarn(const std::vector<std::string>& arguments, RunOptions options = {}) {
    if (options.environment.count("TARN_PRINTER") == 0) {
      options.environment["TARN_PRINTER"] = capture;
    }
    if (options.workingDirectory.empty()) {
      options.workingDirectory = directory.path();
    }
    return runProgram(program, arguments, options);
  }

  std::string input(const std::string& name, const std::string& contents) {
    writeWholeFile(directory.file(name), contents);
    return name;
  }

  TemporaryDirectory directory;
  std::string program;
  std::string capture;
};

}  // namespace tarn::testing
