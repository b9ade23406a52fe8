// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "font_descriptions.h"
#include "font_file_reader.h"
#include "scratch_directory.h"

namespace tarn::fontbuilder::testing {
namespace {

// Runs the font builder as a separate process through the shell and judges it by its exit status
// and by the bytes it leaves in scratch directories. One test compares two runs with each other
// and with the fonts in TARN_FONT_DIRECTORY; the other names an outline font that does not exist
// and expects a failing status and no output.
int runBuilder(const std::filesystem::path& outputDirectory) {
  const std::string command = shellQuoted(TARN_FONTBUILDER) + " " + shellQuoted(TARN_OUTLINE_FONT) + " " +
                              shellQuoted(outputDirectory);
  return std::system(command.c_str());
}

TEST(Determinism, TwoRunsWriteTheSameBytesAsTheBuild) {
  const std::filesystem::path first = makeScratchDirectory("first-run");
  const std::filesystem::path second = makeScratchDirectory("second-run");
  ASSERT_EQ(runBuilder(first), 0);
  ASSERT_EQ(runBuilder(second), 0);
  for (const FontDescription& font : fontDescriptions) {
    const std::string fileName = std::string(font.fileName) + ".TRN";
    SCOPED_TRACE(fileName);
    const std::vector<std::uint8_t> firstBytes = readWholeFile(first / fileName);
    // readWholeFile gives an empty vector for a file it cannot read, so without this check files
    // missing everywhere would compare as equal.
    ASSERT_FALSE(firstBytes.empty());
    EXPECT_EQ(firstBytes, readWholeFile(second / fileName));
    EXPECT_EQ(firstBytes, readWholeFile(std::filesystem::path(TARN_FONT_DIRECTORY) / fileName));
  }
  std::filesystem::remove_all(first);
  std::filesystem::remove_all(second);
}

TEST(Determinism, BuilderRefusesAMissingOutlineFont) {
  const std::filesystem::path output = makeScratchDirectory("missing-font");
  const std::string command = shellQuoted(TARN_FONTBUILDER) + " " + shellQuoted(output / "no-such-font.ttf") +
                              " " + shellQuoted(output) + " 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_empty(output));
  std::filesystem::remove_all(output);
}

}  // namespace
}  // namespace tarn::fontbuilder::testing
