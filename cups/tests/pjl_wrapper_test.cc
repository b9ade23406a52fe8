// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::cups {
namespace {

TEST(PjlWrapper, StartAndEndOfTheJob) {
  FilterJob job;
  job.jobName = "notes";
  EXPECT_EQ(pjlJobStart(job),
            "\x1b%-12345X@PJL JOB NAME=\"notes\"\r\n@PJL SET PAPER=LETTER\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  job.paper = Paper::a4;
  EXPECT_EQ(pjlJobStart(job),
            "\x1b%-12345X@PJL JOB NAME=\"notes\"\r\n@PJL SET PAPER=A4\r\n@PJL ENTER LANGUAGE=PCL\r\n");
  EXPECT_EQ(pjlJobEnd(job), "\x1b%-12345X@PJL EOJ NAME=\"notes\"\r\n\x1b%-12345X");
  EXPECT_EQ(cancelledJobEnd(job),
            "\x1b"
            "E\x1b%-12345X@PJL EOJ NAME=\"notes\"\r\n\x1b%-12345X");
}

// The positions at which the stream may be cut, as a string of 'y' and 'n',
// one for the position after each byte.
std::string cutPoints(std::string_view stream) {
  PclPosition position;
  std::string points;
  for (char c : stream) {
    pclescape::step(position, static_cast<std::uint8_t>(c));
    points += atCutPoint(position) ? 'y' : 'n';
  }
  return points;
}

TEST(PjlWrapper, CutPointsLieOutsideSequencesAndTheirData) {
  struct Row {
    std::string stream;
    std::string points;
  };
  const std::vector<Row> rows = {
      {"ab\r\n", "yyyy"},
      {"\x1b"
       "E",
       "ny"},
      {"\x1b&l1O", "nnnny"},
      {"\x1b*p+75Y", "nnnnnny"},
      {"\x1b(10U", "nnnny"},
      {"\x1b*c65d66E", "nnnnnnnny"},
      // A character download: three bytes of data after the W, escape bytes among them.
      {"\x1b(s3W\x1b"
       "E\x0c"
       "x",
       "nnnnnnnyy"},
      // A lower-case w carries data, and another value follows it.
      {"\x1b)s2w\x1b\x1b"
       "0Tz",
       "nnnnnnnnyy"},
      {"\x1b%-12345X@", "nnnnnnnnyy"},
      // A count of 0 carries no data: the byte after the W is text.
      {"\x1b*b0Wab", "nnnnyyy"},
      // A value with a fraction goes on to its letter; a data count is its whole part.
      {"\x1b(s16.67Hx", "nnnnnnnnyy"},
      {"\x1b*b2.9Wxyz", "nnnnnnnnyy"},
      {"\x1b\x1b"
       "E",
       "nny"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.points);
    EXPECT_EQ(cutPoints(row.stream), row.points);
  }
}

// The font download that further copies leave out: from ESC *c0F to the end
// of the last ESC *c5F before the text, found in pieces of any size, with
// look-alike bytes inside the font data skipped.
TEST(PjlWrapper, TheFontDownloadIsFoundBeforeTheText) {
  const std::string download = std::string("\x1b*c0F\x1b*c5D\x1b)s10W") + "\x1b*c5F\x1b*c0F" +  // data
                               "\x1b*c5F\x1b*c1D\x1b(s5W\x1b*c5F" + "\x1b*c5F";
  const std::string stream = "\x1b&l1O" + download + "\x1b)5X\x0fHi\r\n\x1b*c5F\x0c";
  const auto begin = static_cast<std::int64_t>(5);
  const auto end = static_cast<std::int64_t>(5 + download.size());
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
    SCOPED_TRACE(piece);
    FontDownloadScan scan;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      const std::string part = stream.substr(at, piece);
      scanFontDownload(scan, std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    }
    EXPECT_TRUE(downloadFound(scan));
    EXPECT_TRUE(scan.textReached);
    EXPECT_EQ(scan.begin, begin);
    EXPECT_EQ(scan.end, end);
  }
  struct Row {
    const char* name;
    std::string stream;
  };
  const Row none[] = {
      {"no download", "\x1b&l0O\x1b(10U\x0fHi"},
      {"no font made permanent", "\x1b&l0O\x1b*c0F\x1b*c5D\x0fHi"},
      {"a longer sequence is no deletion", "\x1b*c05F\x1b*c5Fx"},
      {"the text begins before a font is made permanent", "\x1b*c0Fx\x1b*c5F"},
  };
  for (const Row& row : none) {
    SCOPED_TRACE(row.name);
    FontDownloadScan scan;
    scanFontDownload(scan,
                     std::span(reinterpret_cast<const std::uint8_t*>(row.stream.data()), row.stream.size()));
    EXPECT_FALSE(downloadFound(scan));
  }
}

}  // namespace
}  // namespace tarn::cups
