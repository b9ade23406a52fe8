// SPDX-License-Identifier: GPL-3.0-or-later
// Reads back the six font files the build put beside tarn and checks their
// headers, their character sets and their characters against a fresh
// rendering, with the expectations written out here on their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cellpaint/box_drawing.h"
#include "cellpaint/outline_font.h"
#include "character_sets.h"
#include "font_assembly.h"
#include "font_descriptions.h"
#include "font_file_reader.h"
#include "pcl_font_writer.h"
#include "russian_letters.h"

namespace tarn::fontbuilder::testing {
namespace {

struct ExpectedFont {
  std::string_view fileName;
  bool cyrillic;
  int fontType;
  int symbolSet;
  int pitchQuarterDots;
  int cellWidth;
  int cellHeight;
  int baseline;
  int heightQuarterDots;
  int typeface;
};

constexpr int symbolSet10U = 10 * 32 + ('U' - 64);

constexpr ExpectedFont expectedFonts[] = {
    {"LFNAR", true, 0, 17, 120, 30, 50, 38, 200, 3},
    {"LFNAL", false, 1, symbolSet10U, 120, 30, 50, 38, 200, 3},
    {"LFNBR", true, 0, 17, 120, 30, 50, 38, 200, 3},
    {"LFNCR", true, 0, 17, 100, 25, 44, 33, 167, 3},
    {"LFNCL", false, 1, symbolSet10U, 100, 25, 44, 33, 167, 3},
    {"LFNDR", true, 0, 17, 72, 18, 38, 29, 142, 0},
};

// Code page 866 0xF2..0xFE as Unicode; 0xFF, the no-break space, is blank.
constexpr char32_t extraCharacters[] = {U'Є', U'є', U'Ї', U'ї', U'Ў', U'ў', U'°',
                                        U'∙', U'·', U'√', U'№', U'¤', U'■'};

std::set<int> expectedCodes(bool cyrillic) {
  std::set<int> codes;
  if (cyrillic) {
    for (const auto& [letter, code] : russianLetters) {
      codes.insert(static_cast<unsigned char>(code));
    }
    return codes;
  }
  for (int code = 0x20; code <= 0x7E; ++code) codes.insert(code);
  for (int code = 0xB0; code <= 0xDF; ++code) codes.insert(code);
  for (int code = 0xF2; code <= 0xFF; ++code) codes.insert(code);
  return codes;
}

const FontDescription& descriptionOf(std::string_view fileName) {
  for (const FontDescription& font : fontDescriptions) {
    if (font.fileName == fileName) return font;
  }
  throw std::invalid_argument("no such font");
}

DownloadedFont readBuiltFont(std::string_view fileName) {
  return readFontFile(std::string(TARN_FONT_DIRECTORY) + "/" + std::string(fileName) + ".TRN");
}

// Compares a downloaded character with a picture made here.
void expectSameCharacter(const DownloadedCharacter& downloaded, const Glyph& glyph) {
  EXPECT_EQ(downloaded.width, glyph.bitmap.width());
  EXPECT_EQ(downloaded.height, glyph.bitmap.height());
  EXPECT_EQ(downloaded.leftOffset, glyph.leftOffset);
  EXPECT_EQ(downloaded.topOffset, glyph.topOffset);
  EXPECT_EQ(downloaded.raster, glyph.bitmap.packRows());
}

TEST(BuiltFonts, FollowTheDownloadGrammar) {
  for (const ExpectedFont& expected : expectedFonts) {
    SCOPED_TRACE(expected.fileName);
    const DownloadedFont font = readBuiltFont(expected.fileName);
    EXPECT_EQ(font.fault, "");
    // The file is stored with its first byte as ESC, since the download forces
    // that byte to ESC whatever it holds.
    const std::vector<std::uint8_t> raw =
        readWholeFile(std::string(TARN_FONT_DIRECTORY) + "/" + std::string(expected.fileName) + ".TRN");
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw[0], 27);
  }
}

TEST(BuiltFonts, HeaderFields) {
  for (const ExpectedFont& expected : expectedFonts) {
    SCOPED_TRACE(expected.fileName);
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "");
    EXPECT_EQ(font.headerWord(0), 26);  // descriptor size
    EXPECT_EQ(font.header[2], 0);       // bitmap format
    EXPECT_EQ(font.header[3], expected.fontType);
    EXPECT_EQ(font.headerWord(6), expected.baseline);
    EXPECT_EQ(font.headerWord(8), expected.cellWidth);
    EXPECT_EQ(font.headerWord(10), expected.cellHeight);
    EXPECT_EQ(font.header[12], 0);  // portrait
    EXPECT_EQ(font.header[13], 0);  // fixed spacing
    EXPECT_EQ(font.headerWord(14), expected.symbolSet);
    EXPECT_EQ(font.headerWord(16), expected.pitchQuarterDots);
    EXPECT_EQ(font.headerWord(18), expected.heightQuarterDots);
    EXPECT_GT(font.headerWord(20), expected.heightQuarterDots / 3);  // x-height
    EXPECT_LT(font.headerWord(20), expected.heightQuarterDots * 2 / 3);
    EXPECT_EQ(font.header[25], expected.typeface);
  }
}

TEST(BuiltFonts, CarryExactlyTheirCharacterSetInCodeOrder) {
  for (const ExpectedFont& expected : expectedFonts) {
    SCOPED_TRACE(expected.fileName);
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "");
    const std::set<int> codes = expectedCodes(expected.cyrillic);
    EXPECT_EQ(std::set<int>(font.codeOrder.begin(), font.codeOrder.end()), codes);
    EXPECT_EQ(font.codeOrder.size(), codes.size());
    EXPECT_TRUE(std::is_sorted(font.codeOrder.begin(), font.codeOrder.end()));
    if (expected.cyrillic) {
      EXPECT_EQ(codes.size(), 66u);
      // A 7-bit font prints codes 32..127 only.
      EXPECT_GE(*codes.begin(), 0x26);
      EXPECT_LE(*codes.rbegin(), 0x7E);
    }
  }
}

TEST(BuiltFonts, CharacterDescriptorsAreFixedPitchPortraitBitmaps) {
  for (const ExpectedFont& expected : expectedFonts) {
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "") << expected.fileName;
    for (const auto& [code, character] : font.characters) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(code));
      EXPECT_EQ(character.descriptor[0], 4);   // format
      EXPECT_EQ(character.descriptor[1], 0);   // no continuation
      EXPECT_EQ(character.descriptor[2], 14);  // descriptor size
      EXPECT_EQ(character.descriptor[3], 1);   // bitmap class
      EXPECT_EQ(character.descriptor[4], 0);   // portrait
      EXPECT_EQ(character.deltaX, expected.pitchQuarterDots);
      EXPECT_GE(character.width, 1);
      EXPECT_GE(character.height, 1);
      EXPECT_EQ(character.commandLength, 16 + (character.width + 7) / 8 * character.height);
      EXPECT_LE((character.width + 7) / 8 * character.height, 2048);
      EXPECT_LE((character.height + 7) / 8 * character.width, 2048);
      // Padding bits beyond the width are white.
      const int bytesPerRow = (character.width + 7) / 8;
      if (character.width % 8 != 0) {
        const auto padding = static_cast<std::uint8_t>(0xFFu >> (character.width % 8));
        for (int row = 0; row < character.height; ++row) {
          EXPECT_EQ(character.raster[static_cast<std::size_t>(row * bytesPerRow + bytesPerRow - 1)] & padding,
                    0);
        }
      }
    }
  }
}

TEST(BuiltFonts, RussianLettersStandWhereTheTranslationSendsThem) {
  cellpaint::OutlineFont outline(TARN_OUTLINE_FONT);
  for (const ExpectedFont& expected : expectedFonts) {
    if (!expected.cyrillic) continue;
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "") << expected.fileName;
    const FontDescription& description = descriptionOf(expected.fileName);
    for (const auto& [letter, code] : russianLetters) {
      SCOPED_TRACE(std::string(expected.fileName) + " font code " + std::string(1, code));
      const auto found = font.characters.find(static_cast<unsigned char>(code));
      ASSERT_NE(found, font.characters.end());
      expectSameCharacter(found->second, renderOutlineCharacter(description, letter, outline));
    }
  }
}

TEST(BuiltFonts, LatinCharactersAreTheOutlineFontsOrDrawn) {
  cellpaint::OutlineFont outline(TARN_OUTLINE_FONT);
  for (const ExpectedFont& expected : expectedFonts) {
    if (expected.cyrillic) continue;
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "") << expected.fileName;
    const FontDescription& description = descriptionOf(expected.fileName);
    for (int code = 0x21; code <= 0x7E; ++code) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(code));
      expectSameCharacter(font.characters.at(code),
                          renderOutlineCharacter(description, static_cast<char32_t>(code), outline));
    }
    for (int index = 0; index < static_cast<int>(std::size(extraCharacters)); ++index) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(0xF2 + index));
      expectSameCharacter(font.characters.at(0xF2 + index),
                          renderOutlineCharacter(description, extraCharacters[index], outline));
    }
    const cellpaint::CellFace cell{.pitch = expected.cellWidth,
                                   .height = expected.cellHeight,
                                   .baseline = expected.baseline,
                                   .lineThickness = description.lineThickness,
                                   .doubleLineOffset = description.doubleLineOffset};
    for (int code = 0xB0; code <= 0xDF; ++code) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(code));
      const DownloadedCharacter& character = font.characters.at(code);
      expectSameCharacter(character, cellpaint::drawCharacter(static_cast<std::uint8_t>(code), cell));
      // A drawn character covers the cell from its top to its bottom.
      EXPECT_EQ(character.width, expected.cellWidth);
      EXPECT_EQ(character.height, expected.cellHeight);
      EXPECT_EQ(character.leftOffset, 0);
      EXPECT_EQ(character.topOffset, expected.baseline);
    }
  }
}

// A 64-bit FNV-1a digest of the drawn characters 0xB0..0xDF of a font file:
// each character's code, offsets, size and raster.
std::uint64_t drawnCharactersDigest(const DownloadedFont& font) {
  std::uint64_t digest = 14695981039346656037u;
  const auto add = [&digest](int value) {
    for (int shift = 0; shift < 32; shift += 8) {
      digest = (digest ^ static_cast<std::uint8_t>(value >> shift)) * 1099511628211u;
    }
  };
  for (int code = 0xB0; code <= 0xDF; ++code) {
    const DownloadedCharacter& character = font.characters.at(code);
    for (const int value : {code, character.leftOffset, character.topOffset, character.width,
                            character.height, character.deltaX}) {
      add(value);
    }
    for (const std::uint8_t byte : character.raster) add(byte);
  }
  return digest;
}

// The drawn characters need no outline font, so their pictures are the same
// on every machine: the figures pin them as the builder drew them before the
// cell painter was shared with tarn-view, so that a change made there for
// the viewer's sake cannot alter the soft fonts unseen.
TEST(BuiltFonts, DrawnCharactersKeepTheirPictures) {
  const std::pair<std::string_view, std::uint64_t> expectedDigests[] = {
      {"LFNAL", 6852638674130649381u},
      {"LFNCL", 2019794433893845686u},
  };
  for (const auto& [fileName, expectedDigest] : expectedDigests) {
    SCOPED_TRACE(std::string(fileName));
    const DownloadedFont font = readBuiltFont(fileName);
    ASSERT_EQ(font.fault, "");
    EXPECT_EQ(drawnCharactersDigest(font), expectedDigest);
  }
}

TEST(BuiltFonts, SpacesAreBlankAndAdvance) {
  for (const ExpectedFont& expected : expectedFonts) {
    if (expected.cyrillic) continue;
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "") << expected.fileName;
    for (const int code : {0x20, 0xFF}) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(code));
      const DownloadedCharacter& space = font.characters.at(code);
      EXPECT_EQ(space.deltaX, expected.pitchQuarterDots);
      for (const std::uint8_t byte : space.raster) {
        EXPECT_EQ(byte, 0);
      }
    }
  }
}

// Letters stand on the baseline and inside the cell (accents may reach a few
// dots above it), so that the Cyrillic font prints in line with the Latin
// font it is mixed with, whether that is a soft font or the printer's own.
TEST(BuiltFonts, LettersSitOnTheBaselineInsideTheCell) {
  constexpr std::string_view flatBottomed = "HNMEKZImnz";
  for (const ExpectedFont& expected : expectedFonts) {
    const DownloadedFont font = readBuiltFont(expected.fileName);
    ASSERT_EQ(font.fault, "") << expected.fileName;
    for (const char code : flatBottomed) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::string(1, code));
      const DownloadedCharacter& letter = font.characters.at(code);
      EXPECT_NEAR(letter.topOffset - letter.height, 0, 1);
    }
    const int capitalHeight = font.characters.at('H').topOffset;
    // Courier's capitals are a little over half the body size high.
    EXPECT_GT(capitalHeight * 4, expected.heightQuarterDots * 50 / 100) << expected.fileName;
    EXPECT_LT(capitalHeight * 4, expected.heightQuarterDots * 65 / 100) << expected.fileName;
    for (const auto& [code, character] : font.characters) {
      SCOPED_TRACE(std::string(expected.fileName) + " code " + std::to_string(code));
      EXPECT_LE(character.topOffset, expected.baseline + 3);
      EXPECT_GE(character.topOffset - character.height, expected.baseline - expected.cellHeight);
    }
  }
}

// Where a Cyrillic font is printed beside a Latin soft font, the letters that
// the two scripts share look the same in both.
TEST(BuiltFonts, MixedFontsMatch) {
  constexpr std::pair<std::string_view, std::string_view> pairs[] = {{"LFNAR", "LFNAL"}, {"LFNCR", "LFNCL"}};
  for (const auto& [cyrillicName, latinName] : pairs) {
    const DownloadedFont cyrillic = readBuiltFont(cyrillicName);
    const DownloadedFont latin = readBuiltFont(latinName);
    ASSERT_EQ(cyrillic.fault, "");
    ASSERT_EQ(latin.fault, "");
    EXPECT_EQ(cyrillic.headerWord(6), latin.headerWord(6));    // baseline
    EXPECT_EQ(cyrillic.headerWord(10), latin.headerWord(10));  // cell height
    EXPECT_EQ(cyrillic.headerWord(16), latin.headerWord(16));  // pitch
    // Latin letter, and the font code of the Cyrillic letter that looks like it.
    constexpr std::pair<char, char> lookalikes[] = {
        {'A', 'A'}, {'E', 'E'}, {'K', 'K'}, {'M', 'M'}, {'H', 'N'}, {'O', 'O'}, {'P', 'R'}, {'C', 'S'},
        {'T', 'T'}, {'a', 'a'}, {'e', 'e'}, {'o', 'o'}, {'p', 'r'}, {'c', 's'}, {'x', 'h'}};
    for (const auto& [shared, cyrillicCode] : lookalikes) {
      SCOPED_TRACE(std::string(cyrillicName) + " letter " + std::string(1, shared));
      const DownloadedCharacter& left = cyrillic.characters.at(cyrillicCode);
      const DownloadedCharacter& right = latin.characters.at(shared);
      EXPECT_EQ(left.leftOffset, right.leftOffset);
      EXPECT_EQ(left.topOffset, right.topOffset);
      EXPECT_EQ(left.height, right.height);
    }
  }
}

}  // namespace
}  // namespace tarn::fontbuilder::testing
