// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "support/expected_output.h"
#include "support/font_fixture.h"

namespace tarn::testing {

// The small test font, scrambled, as every font file of the program's directory.
inline void installFonts(const std::string& plain = smallFont()) {
  for (const char* name : fontFileBaseNames) {
    fake::world().files[std::string("/opt/tarn/") + name + ".TRN"] = scrambledFile(plain);
  }
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  static fake::World& world() { return fake::world(); }
  static int run(const std::vector<std::string>& arguments) { return fake::runProgram(arguments); }
};

}  // namespace tarn::testing
