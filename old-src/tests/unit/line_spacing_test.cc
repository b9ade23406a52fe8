// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/line_spacing.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Checks the parsing of numbers given as text and their multiplication by a whole factor. A real
// text is parsed first, and the parsed value then goes to the rounded product or the sign test;
// integer texts have a parser of their own. Refused texts and products that are too large come
// back as an empty optional.
struct Product {
  const char* text;
  int factor;
  int expected;  // -1: no result (too large)
};

// 0.15 * 50 is exactly 7.5 and gives 8, which a binary fraction slightly below 0.15 could miss.
// The largest result is 32767: 655.34 * 50 just reaches it, while 655.35 * 50 = 32767.5 would
// round up past it.
TEST(LineSpacing, ProductsAreRoundedOnTheDecimalValueWithHalvesUp) {
  const Product cases[] = {
      {"1.5", 50, 75},
      {"1", 38, 38},
      {"0.5", 44, 22},
      {"0.25", 50, 13},
      {"0.15", 50, 8},
      {"0.149", 50, 7},
      {"0.01", 50, 1},
      {"0.0099", 50, 0},
      {".", 50, 0},
      {"5.", 50, 250},
      {".5", 50, 25},
      {"0", 50, 0},
      {"-0", 50, 0},
      {"1e2", 50, 5000},
      {"1E+2", 50, 5000},
      {"25e-2", 50, 13},
      {"1e$2", 50, 5000},
      {"1e-63", 50, 0},
      {"655", 50, 32750},
      {"655.34", 50, 32767},
      {"655.35", 50, -1},
      {"655.36", 50, -1},
      {"1e63", 50, -1},
      {"000000000000000000000000000000001.5", 50, 75},
      {"0.0000000000000000000000000000000000000000000000000001", 50, 0},
      {"+2", 44, 88},
  };
  for (const Product& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = parseRealText(c.text);
    ASSERT_TRUE(value.has_value());
    const auto product = roundedProduct(*value, c.factor);
    if (c.expected < 0) {
      EXPECT_FALSE(product.has_value());
    } else {
      ASSERT_TRUE(product.has_value());
      EXPECT_EQ(*product, c.expected);
    }
  }
}

// Exponents end at 63 either way, also in hexadecimal: $40 is 64 and is refused.
TEST(LineSpacing, BadRealTextsAreRefused) {
  for (const char* text : {"", "+", "-", "e5", "1e", "1e+", "1e64", "1e-64", "1.2.3", "1,5", "1 ", " 1",
                           "1e5x", "$5", "0x5", "1e$", "1e$40", "inf", "nan"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseRealText(text).has_value());
  }
}

// The sign counts only with a digit other than zero, however small the value.
TEST(LineSpacing, NegativeValuesOtherThanZeroAreBelowZero) {
  EXPECT_TRUE(isBelowZero(*parseRealText("-1")));
  EXPECT_TRUE(isBelowZero(*parseRealText("-1e-60")));
  EXPECT_FALSE(isBelowZero(*parseRealText("-0.000")));
  EXPECT_FALSE(isBelowZero(*parseRealText("-.")));
}

TEST(LineSpacing, IntegerTexts) {
  struct Case {
    const char* text;
    std::int64_t expected;
  };
  for (const Case& c : {Case{"5", 5}, Case{"+5", 5}, Case{"-5", -5}, Case{"$1F", 31}, Case{"$1f", 31},
                        Case{"-$10", -16}, Case{"007", 7}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseIntegerText(c.text), c.expected);
  }
  for (const char* text : {"", "+", "$", "5x", "5.0", " 5", "$G", "--5", "+-5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseIntegerText(text).has_value());
  }
  // A number with too many digits still gives a large value, not an empty result or a small
  // wrapped one.
  EXPECT_GT(*parseIntegerText("99999999999999999999999"), 65535);
}

}  // namespace
}  // namespace tarn
