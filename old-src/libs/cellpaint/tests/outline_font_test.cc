// SPDX-License-Identifier: GPL-3.0-or-later
#include "cellpaint/outline_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tarn::cellpaint {
namespace {

bool fontAvailable() { return std::filesystem::exists(TARN_CELLPAINT_TEST_FONT); }

// The face of a 10-characters-per-inch, 12-point font at 300 dots per inch.
CellFace courierFace(int emboldenSixtyFourths, int dotsPerInch = 300) {
  return {.dotsPerInch = dotsPerInch,
          .pitch = 30 * dotsPerInch / 300,
          .height = 50 * dotsPerInch / 300,
          .baseline = 37 * dotsPerInch / 300,
          .emWidthPoints = 12.0,
          .emHeightPoints = 12.0,
          .emboldenSixtyFourths = emboldenSixtyFourths};
}

int blackDots(const Bitmap& bitmap) {
  int count = 0;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) count += bitmap.dot(x, y) ? 1 : 0;
  }
  return count;
}

// The widest run of black dots along one row: a stem's width.
int widestRun(const Bitmap& bitmap, int row) {
  int widest = 0;
  int run = 0;
  for (int x = 0; x < bitmap.width(); ++x) {
    run = bitmap.dot(x, row) ? run + 1 : 0;
    widest = std::max(widest, run);
  }
  return widest;
}

TEST(OutlineFont, RefusesAMissingFile) {
  EXPECT_THROW(OutlineFont("/nonexistent/no-such-font.ttf"), std::runtime_error);
}

TEST(OutlineFont, MonospacedAdvanceIsThreeFifthsOfTheEm) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << TARN_CELLPAINT_TEST_FONT;
  OutlineFont font(TARN_CELLPAINT_TEST_FONT);
  EXPECT_DOUBLE_EQ(font.advanceInEms(U'M'), 0.6);
  EXPECT_DOUBLE_EQ(font.advanceInEms(U'Ж'), 0.6);
  EXPECT_EQ(font.advanceInEms(U'\U0010FFFD'), 0.0);
}

TEST(OutlineFont, CharacterMissingFromTheFontGivesNothingAndASpaceNoDots) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << TARN_CELLPAINT_TEST_FONT;
  OutlineFont font(TARN_CELLPAINT_TEST_FONT);
  EXPECT_FALSE(font.render(U'\U0010FFFD', courierFace(0)).has_value());
  const auto space = font.render(U' ', courierFace(0));
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(blackDots(space->bitmap), 0);
}

TEST(OutlineFont, LettersStandOnTheBaselineInsideTheCell) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << TARN_CELLPAINT_TEST_FONT;
  OutlineFont font(TARN_CELLPAINT_TEST_FONT);
  for (const char32_t letter : {U'H', U'x', U'Ж', U'Я'}) {
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(letter)));
    const auto glyph = font.render(letter, courierFace(0));
    ASSERT_TRUE(glyph.has_value());
    // No descender: the bottom row sits on the baseline.
    EXPECT_EQ(glyph->topOffset - glyph->bitmap.height(), 0);
    EXPECT_GE(glyph->leftOffset, 0);
    EXPECT_LE(glyph->leftOffset + glyph->bitmap.width(), 30);
    EXPECT_LE(glyph->topOffset, 37);
  }
}

// Emboldening by 80/64 of a dot widens each stem by about a dot and a
// quarter and darkens the letter; without it the outline keeps its own
// weight.
TEST(OutlineFont, EmboldeningThickensTheStrokes) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << TARN_CELLPAINT_TEST_FONT;
  OutlineFont font(TARN_CELLPAINT_TEST_FONT);
  const auto regular = font.render(U'l', courierFace(0));
  const auto bold = font.render(U'l', courierFace(80));
  ASSERT_TRUE(regular.has_value());
  ASSERT_TRUE(bold.has_value());
  const int middleRegular = regular->bitmap.height() / 2;
  const int middleBold = bold->bitmap.height() / 2;
  EXPECT_GE(widestRun(bold->bitmap, middleBold), widestRun(regular->bitmap, middleRegular) + 1);
  EXPECT_LE(widestRun(bold->bitmap, middleBold), widestRun(regular->bitmap, middleRegular) + 2);
  EXPECT_GT(blackDots(bold->bitmap), blackDots(regular->bitmap) * 5 / 4);
}

// The em's height and width scale the letter apart, as a narrowed font
// needs; the resolution scales both.
TEST(OutlineFont, TheEmAndTheResolutionScaleTheLetter) {
  if (!fontAvailable()) GTEST_SKIP() << "no " << TARN_CELLPAINT_TEST_FONT;
  OutlineFont font(TARN_CELLPAINT_TEST_FONT);
  const auto full = font.render(U'H', courierFace(0));
  CellFace narrowed = courierFace(0);
  narrowed.emWidthPoints = 7.2;
  narrowed.emHeightPoints = 8.5;
  const auto small = font.render(U'H', narrowed);
  const auto fine = font.render(U'H', courierFace(0, 600));
  ASSERT_TRUE(full.has_value());
  ASSERT_TRUE(small.has_value());
  ASSERT_TRUE(fine.has_value());
  EXPECT_NEAR(small->bitmap.height(), full->bitmap.height() * 8.5 / 12.0, 1.0);
  EXPECT_NEAR(small->bitmap.width(), full->bitmap.width() * 7.2 / 12.0, 1.5);
  EXPECT_NEAR(fine->bitmap.height(), full->bitmap.height() * 2, 1.0);
  EXPECT_NEAR(fine->bitmap.width(), full->bitmap.width() * 2, 2.0);
  // Back at the first size the font draws the first picture again.
  EXPECT_EQ(font.render(U'H', courierFace(0)), full);
}

}  // namespace
}  // namespace tarn::cellpaint
