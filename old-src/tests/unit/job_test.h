// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/job_settings.h"
#include "fake/fake_platform.h"
#include "input/text_reader.h"
#include "support/expected_output.h"
#include "support/font_fixture.h"

namespace tarn::testing {

// The small test font, scrambled, as every font file of the program's directory.
inline void installFonts(const std::string& plain = smallFont()) {
  for (const char* name : fontFileBaseNames) {
    fake::world().files[std::string("/opt/tarn/") + name + ".TRN"] = scrambledFile(plain);
  }
}

// The files f1.txt, f2.txt, ... with these contents as the job's input, and
// the whole stream the reader yields for them, up to the end of the job.
inline std::string readerStream(const std::vector<std::string>& contents) {
  jobSettings.fileCount = 0;
  for (const std::string& text : contents) {
    const std::string name = "f" + std::to_string(++jobSettings.fileCount) + ".txt";
    jobSettings.fileNames[jobSettings.fileCount] = FileName(name);
    fake::world().files[name] = text;
  }
  startReader();
  std::string stream;
  try {
    for (;;) {
      stream.push_back(static_cast<char>(nextChar()));
    }
  } catch (const fake::ProgramExit&) {
  }
  return stream;
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  static fake::World& world() { return fake::world(); }
  static int run(const std::vector<std::string>& arguments) { return fake::runProgram(arguments); }
};

}  // namespace tarn::testing
