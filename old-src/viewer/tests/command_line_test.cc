// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "command_runner.h"
#include "pcl_builder.h"
#include "view_options.h"

namespace tarn::view {
namespace {

using testing::escape;
using testing::runCommand;

// Runs the built viewer as a separate process on small PCL jobs and checks its exit status, its
// messages and the PNG sheets it leaves. A job is put together as a string, written to the test's
// directory and passed by path; the images are then read back through libpng and looked up pixel
// by pixel. Exit status 0 goes with a finished run, 1 with a file that cannot be read or written,
// and 2 with bad arguments. The last test calls the naming functions directly, with no process.
const std::string viewer = TARN_VIEW_BINARY;

// A PNG read back as 8-bit grey, 0 black.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;
  // Rows lie end to end without padding, so on a sheet 2550 wide pixel (75, 186) is element 186 *
  // 2550 + 75 = 474375. Both x and y must lie inside the image.
  bool black(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x] < 128; }
  long blackCount() const {
    return std::count_if(grey.begin(), grey.end(), [](std::uint8_t g) { return g < 128; });
  }
};

// A file that cannot be opened or decoded gives an image of 0 by 0, which the size checks in the
// tests then report.
Image readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return result;
  // The format has to be set between the two libpng calls: PNG_IMAGE_SIZE depends on it, and grey
  // makes that one byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  result.grey.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which black() counts on.
  if (png_image_finish_read(&image, nullptr, result.grey.data(), 0, nullptr) == 0) return {};
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  return result;
}

class CommandLine : public testing::TemporaryDirectoryTest {};

// One dot at home in a downloaded font: the sheet's pixel (75, 186).
std::string singleDotJob(int orientation, const std::string& text) {
  testing::HeaderFields header;
  header.orientation = orientation;
  const testing::CharacterFields dot{orientation == 1 ? -1 : 0, 1, orientation, 120, {"1"}};
  // The font must exist before it is selected as number 5. Left margin 0 and row 0 are set next,
  // and the carriage return brings the cursor to that margin, so the text starts from a known
  // spot.
  return escape("&l" + std::to_string(orientation) + "O") + testing::defineFont(5, header) +
         testing::defineCharacter('X', dot) + escape("(5X") + escape("&a0L") + escape("&a0R") + "\r" + text;
}

TEST_F(CommandLine, WritesOneImagePerSheetBesideTheInput) {
  // Each form feed ends a sheet, and the last one must not open a third, blank one.
  testing::writeFile(path("job.pcl"), singleDotJob(0, "X\fX\f"));
  const auto result = runCommand({viewer, path("job.pcl")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "tarn-view: sheet 1: " + path("job-1.png") + " (Letter, portrait, 300 dpi)\n" +
                               "tarn-view: sheet 2: " + path("job-2.png") + " (Letter, portrait, 300 dpi)\n");
  const Image first = readPng(path("job-1.png"));
  ASSERT_EQ(first.width, 2550);
  ASSERT_EQ(first.height, 3300);
  EXPECT_TRUE(first.black(75, 186));
  EXPECT_EQ(first.blackCount(), 1);
  EXPECT_TRUE(testing::fileExists(path("job-2.png")));
  EXPECT_FALSE(testing::fileExists(path("job-3.png")));
}

TEST_F(CommandLine, ResolutionPaperAndPattern) {
  testing::writeFile(path("job.pcl"), singleDotJob(0, "X\f"));
  const auto result =
      runCommand({viewer, "-r", "150", "--paper", "a4", "-o", path("out-%d.png"), path("job.pcl")});
  EXPECT_EQ(result.status, 0) << result.output;
  const Image image = readPng(path("out-1.png"));
  // 210 by 297 mm at 150 dpi comes to 1240.2 by 1753.9 pixels; the fractions are dropped.
  EXPECT_EQ(image.width, 1240);
  EXPECT_EQ(image.height, 1753);
  // On A4 the logical page stands 71 dots in; at 150 dpi (71, 186) is (35, 93).
  EXPECT_TRUE(image.black(35, 93));
  // A 300 dpi dot is half a pixel wide here; it must neither vanish nor spread to a neighbour.
  EXPECT_EQ(image.blackCount(), 1);
}

TEST_F(CommandLine, UprightTurnsLandscapeSheets) {
  // Turned upright the landscape page reads like a portrait one whose
  // logical page stands 60 dots in from the left.
  testing::writeFile(path("job.pcl"), singleDotJob(1, "X\f"));
  const auto result = runCommand({viewer, "--upright", path("job.pcl")});
  EXPECT_EQ(result.status, 0) << result.output;
  const Image image = readPng(path("job-1.png"));
  ASSERT_EQ(image.width, 3300);
  ASSERT_EQ(image.height, 2550);
  EXPECT_TRUE(image.black(60, 186));
  EXPECT_EQ(image.blackCount(), 1);
}

TEST_F(CommandLine, ReportComesBeforeTheSheet) {
  testing::writeFile(path("job.pcl"), singleDotJob(0, "XQ\f"));
  const auto result = runCommand({viewer, "-o", path("x.png"), path("job.pcl")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "tarn-view: sheet 1: 1 character without a glyph in soft font 5: 0x51\n"
            "tarn-view: sheet 1: " +
                path("x-1.png") + " (Letter, portrait, 300 dpi)\n");
}

TEST_F(CommandLine, RefusesBadArguments) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no job file given"},
      {{"-r"}, "option -r needs a value"},
      {{"-r", "0", "job.pcl"}, "resolution 0 is not a whole number of dots per inch in 25..1200"},
      {{"-r", "300dpi", "job.pcl"}, "resolution 300dpi is not"},
      {{"-r", "5000", "job.pcl"}, "resolution 5000 is not"},
      {{"--paper", "legal", "job.pcl"}, "paper legal is neither letter nor a4"},
      {{"--colour", "job.pcl"}, "unknown option --colour"},
      {{"a.pcl", "b.pcl"}, "more than one job file: a.pcl and b.pcl"},
      {{"-o"}, "option -o needs a value"},
      {{"-j", "0", "job.pcl"}, "worker count 0 is not a whole number in 1..256"},
      {{"-j", "four", "job.pcl"}, "worker count four is not"},
      {{"-j"}, "option -j needs a value"},
      {{"-"}, "a job read from standard input needs -o to name the output"},
  };
  for (const Case& badCase : cases) {
    std::vector<std::string> arguments{viewer};
    arguments.insert(arguments.end(), badCase.arguments.begin(), badCase.arguments.end());
    SCOPED_TRACE(badCase.message);
    const auto result = runCommand(arguments);
    EXPECT_EQ(result.status, 2);
    // Searching backwards from position 0 can match just at the start, so a message may be the
    // beginning of a longer line: "resolution 5000 is not" is enough.
    EXPECT_EQ(result.output.rfind("tarn-view: " + badCase.message, 0), 0u) << result.output;
    EXPECT_NE(result.output.find("usage: tarn-view"), std::string::npos);
  }
}

TEST_F(CommandLine, SaysWhenItCannotReadOrWrite) {
  const auto missing = runCommand({viewer, path("missing.pcl")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output,
            "tarn-view: cannot read " + path("missing.pcl") + ": No such file or directory\n");

  testing::writeFile(path("job.pcl"), singleDotJob(0, "X\fX\f"));
  const std::string unwritable = path("no-such-directory/x-%d.png");
  const auto refused = runCommand({viewer, "-o", unwritable, path("job.pcl")});
  EXPECT_EQ(refused.status, 1);
  // The job has two sheets but one message is expected: the first failed write ends the run.
  EXPECT_EQ(refused.output,
            "tarn-view: cannot write " + path("no-such-directory/x-1.png") + ": No such file or directory\n");
}

TEST_F(CommandLine, EmptyJobPrintsNoSheet) {
  testing::writeFile(path("job.pcl"), escape("E") + escape("&l0O"));
  const auto result = runCommand({viewer, path("job.pcl")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "tarn-view: " + path("job.pcl") + " prints no sheet\n");
}

TEST(OutputNames, FollowThePattern) {
  struct Case {
    std::string pattern;
    int sheet;
    std::string name;
  };
  // A dot starts an extension only within the file name itself and not at its front, so dir.v2/job
  // and .hidden both simply gain -1.png.
  const Case cases[] = {
      {"out-%d.png", 3, "out-3.png"},
      {"page%d-of-job.png", 12, "page12-of-job.png"},
      {"sheet.png", 2, "sheet-2.png"},
      {"sheet", 1, "sheet-1.png"},
      {defaultOutputPattern("dir.v2/job.pcl"), 1, "dir.v2/job-1.png"},
      {defaultOutputPattern("dir.v2/job"), 1, "dir.v2/job-1.png"},
      {defaultOutputPattern(".hidden"), 1, ".hidden-1.png"},
  };
  for (const Case& nameCase : cases) {
    SCOPED_TRACE(nameCase.pattern);
    EXPECT_EQ(sheetFileName(nameCase.pattern, nameCase.sheet), nameCase.name);
  }
}

}  // namespace
}  // namespace tarn::view
