// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/bounded_string.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Pins the limits of the fixed-size text types: text beyond a capacity is dropped, decimal numbers
// reach both ends of the 64-bit range, and hexadecimal numbers keep a fixed width.
TEST(BoundedString, AssignmentAndAppendAreCutToTheCapacity) {
  BoundedString<5> text("abcdefg");
  EXPECT_EQ(text.view(), "abcde");
  text.assign("xy");
  // Two of the five places are taken, so only 123 still fits.
  text.append("123456");
  EXPECT_EQ(text.view(), "xy123");
  text.append('z');
  EXPECT_EQ(text.view(), "xy123");
  EXPECT_TRUE(text.full());
}

TEST(DecimalText, DigitsWithoutPaddingAndWithSign) {
  EXPECT_EQ(DecimalText(0).view(), "0");
  EXPECT_EQ(DecimalText(85).view(), "85");
  EXPECT_EQ(DecimalText(-32768).view(), "-32768");
  EXPECT_EQ(DecimalText(INT64_MIN).view(), "-9223372036854775808");
  EXPECT_EQ(DecimalText(INT64_MAX).view(), "9223372036854775807");
}

TEST(HexText, UpperCaseDigitsOfTheGivenCount) {
  EXPECT_EQ(HexText(27, 2).view(), "1B");
  EXPECT_EQ(HexText(0x0A, 2).view(), "0A");
  EXPECT_EQ(HexText(2, 4).view(), "0002");
  EXPECT_EQ(HexText(0xABCD, 4).view(), "ABCD");
  // A value too wide for the count keeps its low digits, so 0x12345 loses its leading 1.
  EXPECT_EQ(HexText(0x12345, 4).view(), "2345");
}

}  // namespace
}  // namespace tarn
