// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/page_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn::pclraster {
namespace {

// Table-driven checks of two functions: pageFrame, which works out where the logical page lies on
// the paper, and copyDots, which copies a stretch of dots that may start inside a byte. In the
// page cases the logical width is the physical width less twice the offset, so letter portrait at
// 300 gives 2550 - 2 * 75 = 2400, while the height keeps its full length.
TEST(PageFrame, GivesThePhysicalAndLogicalPage) {
  struct Case {
    Paper paper;
    Orientation orientation;
    int resolution;
    PageFrame frame;
  };
  const std::vector<Case> cases{
      {Paper::letter, Orientation::portrait, 300, {2550, 3300, 75, 2400}},
      {Paper::letter, Orientation::landscape, 300, {3300, 2550, 60, 3180}},
      {Paper::a4, Orientation::portrait, 300, {2480, 3507, 71, 2338}},
      {Paper::a4, Orientation::landscape, 300, {3507, 2480, 59, 3389}},
      {Paper::letter, Orientation::portrait, 600, {5100, 6600, 150, 4800}},
      {Paper::a4, Orientation::landscape, 600, {7014, 4960, 118, 6778}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(static_cast<int>(row.paper) * 100 + static_cast<int>(row.orientation) * 10 + row.resolution);
    const PageFrame frame = pageFrame(row.paper, row.orientation, row.resolution);
    EXPECT_EQ(frame.physicalWidth, row.frame.physicalWidth);
    EXPECT_EQ(frame.physicalHeight, row.frame.physicalHeight);
    EXPECT_EQ(frame.leftOffset, row.frame.leftOffset);
    EXPECT_EQ(frame.logicalWidth, row.frame.logicalWidth);
  }
}

TEST(CopyDots, TakesDotsFromAnyPosition) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* name;
    Bytes source;
    int firstDot;
    int count;
    Bytes expected;
  };
  // With firstDot -3, three white dots come before the first 13 dots of FF 0F, giving 00011111
  // 11100001, which is 1F E1.
  const std::vector<Case> cases{
      {"whole bytes", {0x12, 0x34}, 0, 16, {0x12, 0x34}},
      {"from the second byte", {0x12, 0x34, 0x56}, 8, 16, {0x34, 0x56}},
      {"shifted by three", {0b10110011, 0b11110000}, 3, 8, {0b10011111}},
      {"count cuts the last byte", {0xFF, 0xFF}, 0, 12, {0xFF, 0xF0}},
      {"shifted and cut", {0xFF, 0xFF, 0xFF}, 75 % 8, 9, {0xFF, 0x80}},
      {"past the source is white", {0xFF}, 4, 12, {0xF0, 0x00}},
      {"start past the source", {0xFF}, 16, 8, {0x00}},
      {"white before the source", {0xFF, 0x0F}, -3, 16, {0x1F, 0xE1}},
      {"a byte before the source", {0xAB}, -8, 16, {0x00, 0xAB}},
      {"far before the source", {0xFF}, -11, 16, {0x00, 0x1F}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The 0xEE fill makes a byte that copyDots leaves unwritten, or padding bits it fails to
    // clear, show up as a difference.
    Bytes target(row.expected.size(), 0xEE);
    copyDots(row.source, row.firstDot, row.count, target);
    EXPECT_EQ(target, row.expected);
  }
}

}  // namespace
}  // namespace tarn::pclraster
