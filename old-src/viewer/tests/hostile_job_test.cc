// SPDX-License-Identifier: GPL-3.0-or-later
// tarn-view given the few bytes that once took gigabytes, minutes or the
// terminal: huge cells of the printer's own font, one glyph struck a
// hundred thousand times, control bytes in what the job says.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_runner.h"
#include "image_reader.h"
#include "pcl_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARN_VIEW_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_VIEW_ADDRESS_SANITIZED 1
#endif
#endif

namespace tarn::view {
namespace {

using testing::escape;
using testing::fileExists;
using testing::runCommand;

const std::string viewer = TARN_VIEW_BINARY;

class HostileJob : public testing::TemporaryDirectoryTest {};

// Fifty characters of the printer's own font at 0.1 characters per inch,
// each drawn over the last: every one a cell ten inches wide.
std::string hugeCharacters() {
  std::string job = escape("(s0.1H");
  for (char character = '!'; character < '!' + 50; ++character) job += std::string(1, character) + "\r";
  return job + "\f";
}

// A new pitch, just as huge, for each character.
std::string hugePitches() {
  std::string job;
  for (int step = 0; step < 40; ++step) job += escape("(s0." + std::to_string(10 + step) + "H") + "A\r";
  return job + "\f";
}

// The shading characters of PC-8 in cells as huge.
std::string hugeShading() {
  std::string job = escape("(10U");
  for (int step = 0; step < 40; ++step) job += escape("(s0." + std::to_string(10 + step) + "H") + "\xb1\r";
  return job + "\f";
}

// Thirty thousand soft fonts made permanent, each a header without a
// character, then a thousand resets.
std::string manyFontHeaders() {
  std::string job;
  for (int id = 1; id <= 30000; ++id) job += testing::defineFont(id) + escape("*c5F");
  for (int reset = 0; reset < 1000; ++reset) job += escape("E");
  return job + "Text\f";
}

struct MemoryCase {
  const char* name;
  std::function<std::string()> job;
  int dotsPerInch;
  int limitMegabytes;
  int characters;  // each reaches past the printable area
};

TEST_F(HostileJob, HugeCellsOfThePrintersOwnFontStayWithinMemory) {
#ifdef TARN_VIEW_ADDRESS_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit worth setting";
#endif
  // The address space is limited for tarn-view alone, by the shell that
  // starts it; a Letter sheet at 1200 dpi is 17 MB on its own.
  const std::vector<MemoryCase> cases{
      {"huge characters at 300 dpi", hugeCharacters, 300, 150, 50},
      {"huge characters at 1200 dpi", hugeCharacters, 1200, 300, 50},
      {"a huge pitch for each character at 300 dpi", hugePitches, 300, 150, 40},
      {"a huge pitch for each character at 1200 dpi", hugePitches, 1200, 300, 40},
      {"huge shading at 300 dpi", hugeShading, 300, 150, 40},
      {"thirty thousand soft font headers", manyFontHeaders, 300, 150, 0},
  };
  for (const MemoryCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::string job = row.job();
    testing::writeFile(path("job.pcl"), job);
    const std::string image = path("out-1.png");
    std::filesystem::remove(image);
    const auto result = runCommand(
        {viewer, "-j", "1", "-r", std::to_string(row.dotsPerInch), "-o", path("out-%d.png"), path("job.pcl")},
        "ulimit -v " + std::to_string(row.limitMegabytes * 1024) + " &&");
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string cutOff = row.characters == 0
                                   ? std::string()
                                   : "tarn-view: sheet 1: " + std::to_string(row.characters) +
                                         " characters outside the printable area, cut off (the "
                                         "first at x 0, y 187 dots)\n";
    EXPECT_EQ(result.output, cutOff + "tarn-view: sheet 1: " + image + " (Letter, portrait, " +
                                 std::to_string(row.dotsPerInch) + " dpi)\n");
    EXPECT_TRUE(fileExists(image));
  }
}

// Soft font 1 with two characters of 512 x 511 dots, their top rows 511
// dots above the baseline: A a checkerboard, B the same with the colours
// swapped. Selected, with no advance at all, and the cursor at (300, 1000)
// dots.
std::string checkerboardFont(int orientation) {
  testing::HeaderFields header;
  header.cellWidth = 512;
  header.cellHeight = 511;
  header.baseline = 511;
  header.pitchDots = 512;
  std::string job =
      escape("E") + escape("&l" + std::to_string(orientation) + "O") + testing::defineFont(1, header);
  for (const char code : {'A', 'B'}) {
    testing::CharacterFields character;
    character.topOffset = 511;
    character.deltaXQuarterDots = 512 * 4;
    for (int row = 0; row < 511; ++row) {
      std::string dots;
      for (int column = 0; column < 512; ++column)
        dots += ((row + column) % 2 == 0) == (code == 'A') ? '1' : '0';
      character.rows.push_back(dots);
    }
    job += testing::defineCharacter(code, character);
  }
  return job + escape("(1X") + escape("&k0H") + escape("*p300x1000Y");
}

long blackCount(const testing::Bitmap& image) {
  long black = 0;
  for (const std::uint8_t dot : image.black) black += dot;
  return black;
}

TEST_F(HostileJob, GlyphStruckOverAndOverIsDrawnAsStruckOnce) {
  for (const int orientation : {0, 1}) {
    SCOPED_TRACE(orientation == 0 ? "portrait" : "landscape");
    const std::string font = checkerboardFont(orientation);
    testing::writeFile(path("once.pcl"), font + "A\f");
    testing::writeFile(path("often.pcl"), font + std::string(100000, 'A') + "\f");
    const auto once = runCommand({viewer, "-o", path("once-%d.png"), path("once.pcl")});
    const auto often = runCommand({viewer, "-o", path("often-%d.png"), path("often.pcl")});
    ASSERT_EQ(once.status, 0) << once.output;
    ASSERT_EQ(often.status, 0) << often.output;
    EXPECT_EQ(testing::readFile(path("often-1.png")), testing::readFile(path("once-1.png")));
    const testing::Bitmap image = testing::readPngBitmap(path("once-1.png"));
    EXPECT_EQ(blackCount(image), 512L * 511 / 2);
    if (orientation == 0) {
      // The top-left dot: 75 + 300 dots across, 511 dots above the baseline
      // 1000 dots below the top margin of 150.
      EXPECT_TRUE(image.at(375, 639));
      EXPECT_FALSE(image.at(376, 639));
      EXPECT_FALSE(image.at(375, 640));
      EXPECT_TRUE(image.at(376, 640));
      EXPECT_TRUE(image.at(375 + 510, 639 + 510));
      EXPECT_FALSE(image.at(375 + 512, 639 + 510));
    }
  }
}

TEST_F(HostileJob, TwoGlyphsStruckByTurnsFillTheirCell) {
  // Every strike differs from the one before, so each is drawn.
  std::string strikes;
  for (int pair = 0; pair < 20000; ++pair) strikes += "AB";
  testing::writeFile(path("job.pcl"), checkerboardFont(0) + strikes + "\f");
  const auto result = runCommand({viewer, "-o", path("out-%d.png"), path("job.pcl")});
  ASSERT_EQ(result.status, 0) << result.output;
  const testing::Bitmap image = testing::readPngBitmap(path("out-1.png"));
  EXPECT_EQ(blackCount(image), 512L * 511);
  EXPECT_TRUE(image.at(375, 639));
  EXPECT_TRUE(image.at(375 + 511, 639 + 510));
  EXPECT_FALSE(image.at(374, 639));
  EXPECT_FALSE(image.at(375 + 512, 639));
  EXPECT_FALSE(image.at(375, 638));
}

TEST_F(HostileJob, GlyphsStruckByTurnsKeepThePdfSmallInMemory) {
#ifdef TARN_VIEW_ADDRESS_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit worth setting";
#endif
  // A million and a half strikes of two glyphs on one sheet: the PDF holds
  // each glyph once where it stands, so a 1.5 MB job is drawn in a few
  // megabytes, as the same sheet is for PNG.
  std::string strikes;
  for (int pair = 0; pair < 750000; ++pair) strikes += "AB";
  testing::writeFile(path("job.pcl"), checkerboardFont(0) + strikes + "\f");
  const auto result = runCommand({viewer, "-j", "1", "-o", path("out.pdf"), path("job.pcl")},
                                 "ulimit -v " + std::to_string(60 * 1024) + " &&");
  ASSERT_EQ(result.status, 0) << result.output;
  const auto text = runCommand({"pdftotext", path("out.pdf"), "-"});
  ASSERT_EQ(text.status, 0) << text.output;
  EXPECT_EQ(text.output, "AB\n\n\f");
}

// Whether the text holds a byte a terminal acts on: a C0 control other than
// the line end, DEL, or a C1 control raw or in UTF-8.
bool holdsTerminalControl(const std::string& text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F ||
        (byte >= 0x80 && byte <= 0x9F &&
         (index == 0 || static_cast<unsigned char>(text[index - 1]) == 0xC2))) {
      return true;
    }
  }
  return false;
}

TEST_F(HostileJob, ControlBytesOfTheJobAreShownEscaped) {
  // A PJL paper that would set the window title, turn the text red and
  // start a sequence by the one-byte CSI; and an output name with an escape.
  const std::string job = escape("%-12345X") +
                          "@PJL SET PAPER = \x1b]2;owned\x07\x1b[31m\x9b"
                          "2J\r\n" +
                          "@PJL ENTER LANGUAGE = PCL\r\n" + "Text\f";
  testing::writeFile(path("job.pcl"), job);
  const auto result = runCommand({viewer, "-o", path("out\x1b[2J-%d.png"), path("job.pcl")});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(
      result.output,
      "tarn-view: sheet 1: PJL paper \\x1b]2;OWNED\\x07\\x1b[31M\\x9b2J is not loaded; the paper stays as it "
      "was\n"
      "tarn-view: sheet 1: " +
          path("out\\x1b[2J-1.png") + " (Letter, portrait, 300 dpi)\n");
  EXPECT_FALSE(holdsTerminalControl(result.output));
  // The file itself has the name it was asked for.
  EXPECT_TRUE(fileExists(path("out\x1b[2J-1.png")));
}

TEST_F(HostileJob, ArgumentsQuotedInUsageErrorsAreShownEscaped) {
  const auto result = runCommand({viewer, "--\x1b]2;owned\x07", path("job.pcl")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output.substr(0, result.output.find('\n') + 1),
            "tarn-view: unknown option --\\x1b]2;owned\\x07\n");
  EXPECT_FALSE(holdsTerminalControl(result.output));
}

}  // namespace
}  // namespace tarn::view
