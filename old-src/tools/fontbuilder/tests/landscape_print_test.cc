// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real tarn beside the built fonts on the sample page, for every
// font choice in both orientations, with the printer stream captured in a
// file, and checks that the fonts reach the printer whole: as built in
// portrait, and turned a quarter turn counter-clockwise in landscape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "font_file_reader.h"
#include "scratch_directory.h"

namespace tarn::fontbuilder::testing {
namespace {

// Drives one tarn run per table entry and walks the captured printer stream from front to back.
// The console text is checked first; then the first font download is searched for, parsed and
// compared with its file on disk. Each parsed download reports through `end` where it stopped, and
// the next command is expected at exactly that byte, so the checks have to stay in stream order.
// The sample page is only searched for behind the last font.
struct JobCase {
  char fontLetter;
  bool landscape;
  std::string_view cyrillicFile;
  std::string_view latinFile;  // empty when the choice uses the printer's own font
};

constexpr JobCase jobCases[] = {
    {'A', false, "LFNAR", "LFNAL"}, {'A', true, "LFNAR", "LFNAL"},  {'B', false, "LFNBR", ""},
    {'B', true, "LFNBR", ""},       {'C', false, "LFNCR", "LFNCL"}, {'C', true, "LFNCR", "LFNCL"},
    {'D', false, "LFNDR", ""},      {'D', true, "LFNDR", ""},
};

// A file that cannot be opened reads as an empty string, which the test then notices by the
// missing loading message.
std::string readText(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// A start past the end, npos included, is clamped to the end and so finds nothing.
std::size_t find(const std::vector<std::uint8_t>& stream, std::string_view text, std::size_t from) {
  const auto found = std::search(stream.begin() + static_cast<long>(std::min(from, stream.size())),
                                 stream.end(), text.begin(), text.end());
  return found == stream.end() ? std::string_view::npos : static_cast<std::size_t>(found - stream.begin());
}

bool startsAt(const std::vector<std::uint8_t>& stream, std::size_t offset, std::string_view text) {
  // The offset is compared first because the subtraction is unsigned: past the end it would wrap
  // to a huge remainder and let the comparison read outside the stream.
  return offset <= stream.size() && stream.size() - offset >= text.size() &&
         std::equal(text.begin(), text.end(), stream.begin() + static_cast<long>(offset));
}

// The font as it left the printer stream must be the built font, turned
// when the job is in landscape.
void expectSentAsBuilt(const DownloadedFont& sent, const DownloadedFont& built, bool landscape) {
  // A fatal assertion here leaves only this function; the calling test goes on with its next
  // check.
  ASSERT_EQ(sent.fault, "");
  ASSERT_EQ(built.fault, "");
  for (std::size_t offset = 0; offset < built.header.size(); ++offset) {
    SCOPED_TRACE("header byte " + std::to_string(offset));
    // Byte 12 holds the orientation, the one header byte that is not compared with the built font:
    // 1 in landscape, 0 in portrait.
    EXPECT_EQ(sent.header[offset], offset == 12 ? (landscape ? 1 : 0) : built.header[offset]);
  }
  // Equality is required before the loop, whose at() throws for a code that was not sent.
  ASSERT_EQ(sent.codeOrder, built.codeOrder);
  for (const auto& [code, portrait] : built.characters) {
    SCOPED_TRACE("code " + std::to_string(code));
    const DownloadedCharacter& character = sent.characters.at(code);
    if (!landscape) {
      EXPECT_EQ(character.descriptor, portrait.descriptor);
      EXPECT_EQ(character.raster, portrait.raster);
      continue;
    }
    EXPECT_EQ(character.descriptor[4], 1);
    // A quarter turn moves a point x right of and y above the reference point to y left and x
    // above. A portrait glyph 3 wide and 2 high with offsets -2 and 7 thus becomes 2 wide and 3
    // high with offsets -7 and 1.
    EXPECT_EQ(character.leftOffset, -portrait.topOffset);
    EXPECT_EQ(character.topOffset, portrait.leftOffset + portrait.width);
    EXPECT_EQ(character.width, portrait.height);
    EXPECT_EQ(character.height, portrait.width);
    EXPECT_EQ(character.deltaX, portrait.deltaX);
    // One flag for the whole raster gives a single failure per character instead of one per dot.
    bool sameDots = true;
    for (int y = 0; y < character.height; ++y) {
      for (int x = 0; x < character.width; ++x) {
        // The rightmost portrait column becomes the top row: at width 3, dot (0, 0) comes from (2,
        // 0) and dot (1, 2) from (0, 1).
        sameDots = sameDots && character.dot(x, y) == portrait.dot(portrait.width - 1 - y, x);
      }
    }
    EXPECT_TRUE(sameDots) << "the raster is not the portrait one turned counter-clockwise";
  }
}

TEST(PrintJob, FontsReachThePrinterInBothOrientations) {
  const std::filesystem::path program = TARN_PROGRAM;
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "tarn is not built";
  for (const JobCase& job : jobCases) {
    const std::string label =
        std::string("font ") + job.fontLetter + (job.landscape ? " landscape" : " portrait");
    SCOPED_TRACE(label);
    const std::filesystem::path directory =
        makeScratchDirectory(std::string("job-") + job.fontLetter + (job.landscape ? "l" : "p"));
    const std::filesystem::path capture = directory / "printer.pcl";
    const std::filesystem::path console = directory / "console.txt";
    // Input comes from /dev/null so that the run cannot wait for a key, and only the error output
    // goes to the console file searched below.
    const std::string command = "TARN_PRINTER=" + shellQuoted(capture) + " " + shellQuoted(program) + " -o" +
                                (job.landscape ? "l" : "p") + " -f" + job.fontLetter + " " +
                                shellQuoted(TARN_SAMPLE_TEXT) + " </dev/null >" +
                                shellQuoted(directory / "out.txt") + " 2>" + shellQuoted(console);
    EXPECT_EQ(std::system(command.c_str()), 0);

    const std::string consoleText = readText(console);
    for (const std::string_view complaint : {"Unrecognized", "Illegal", "not found", "Runtime error"}) {
      EXPECT_EQ(consoleText.find(complaint), std::string::npos) << consoleText;
    }
    // Naming the file proves that the letter after -f chose the intended font.
    EXPECT_NE(consoleText.find(std::string("Loading font ") + std::string(job.cyrillicFile)),
              std::string::npos);

    const std::vector<std::uint8_t> stream = readWholeFile(capture);
    std::size_t offset = find(stream, "\x1B*c5D", 0);
    // Without a match the offset is npos, and adding 5 to it would wrap to a position near the
    // start.
    ASSERT_NE(offset, std::string_view::npos);
    std::size_t end = 0;
    // ESC *c5D, which sets font ID 5, is five bytes long, so the download starts right behind it.
    const DownloadedFont sentCyrillic = readDownloadInStream(stream, offset + 5, end);
    expectSentAsBuilt(
        sentCyrillic,
        readFontFile(std::string(TARN_FONT_DIRECTORY) + "/" + std::string(job.cyrillicFile) + ".TRN"),
        job.landscape);
    EXPECT_TRUE(startsAt(stream, end, "\x1B*c5F"));
    if (!job.latinFile.empty()) {
      EXPECT_TRUE(startsAt(stream, end + 5, "\x1B*c1D"));
      // Two five-byte commands, ESC *c5F and ESC *c1D, lie between the fonts, hence 10.
      const DownloadedFont sentLatin = readDownloadInStream(stream, end + 10, end);
      expectSentAsBuilt(
          sentLatin,
          readFontFile(std::string(TARN_FONT_DIRECTORY) + "/" + std::string(job.latinFile) + ".TRN"),
          job.landscape);
      EXPECT_TRUE(startsAt(stream, end, "\x1B*c5F"));
    }
    // The sample page itself follows the fonts.
    EXPECT_NE(find(stream, "\x1B)5X", end), std::string_view::npos);
    // A fatal assertion in this loop body returns earlier and leaves the captured files for
    // inspection.
    std::filesystem::remove_all(directory);
  }
}

}  // namespace
}  // namespace tarn::fontbuilder::testing
