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
    advance(position, static_cast<std::uint8_t>(c));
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
      {"\x1b\x1b"
       "E",
       "nny"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.points);
    EXPECT_EQ(cutPoints(row.stream), row.points);
  }
}

}  // namespace
}  // namespace tarn::cups
