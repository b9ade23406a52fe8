// SPDX-License-Identifier: GPL-3.0-or-later
#include "soft_font.h"

#include <gtest/gtest.h>

#include <functional>

#include "pcl_builder.h"

namespace tarn::view {
namespace {

using testing::Bytes;

// Exercises the parsers for soft font headers and characters, and the rule for which codes a font
// type prints. Builder functions produce a well-formed byte block, asBytes views it without
// copying, and the parser returns either a result or nothing plus a problem text. The rejection
// tests copy a good block, damage it in one way per case and look for a fragment of the expected
// message. The cases share no state beyond that good block and, in the header test, the problem
// string.
std::span<const std::uint8_t> asBytes(const Bytes& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// Stores the low 16 bits of the value, high byte first, so 16385 becomes 0x40 0x01. Both at and at
// + 1 must lie inside data, since the indexing is unchecked.
void setWord(Bytes& data, std::size_t at, int value) {
  data[at] = static_cast<char>((value >> 8) & 0xFF);
  data[at + 1] = static_cast<char>(value & 0xFF);
}

TEST(SoftFont, LandscapeCharacterTurnsBackToTheReadingImage) {
  // A character and the same character as the landscape conversion sends
  // it give the same reading image and offsets.
  const testing::CharacterFields portrait{1, 5, 0, 120, {"1010", "1100", "0111"}};
  // Turned a quarter turn counter-clockwise: new row k is old column 3 - k
  // read top to bottom; left = -old top, top = old left + old width.
  const testing::CharacterFields landscape{-5, 1 + 4, 1, 120, {"001", "101", "011", "110"}};
  std::string problem;
  const auto upright = parseCharacter(asBytes(testing::characterData(portrait)), problem);
  const auto turned = parseCharacter(asBytes(testing::characterData(landscape)), problem);
  // Stops the test on a failed parse, because the expectations below dereference both results.
  ASSERT_TRUE(upright) << problem;
  ASSERT_TRUE(turned) << problem;
  EXPECT_EQ(turned->orientation, Orientation::landscape);
  EXPECT_EQ(turned->glyph.leftOffset, upright->glyph.leftOffset);
  EXPECT_EQ(turned->glyph.topOffset, upright->glyph.topOffset);
  // The landscape raster is sent 3 wide and 4 high, so 4 by 3 shows that the parser swapped the
  // dimensions back.
  EXPECT_EQ(turned->glyph.width, 4);
  EXPECT_EQ(turned->glyph.height, 3);
  EXPECT_EQ(turned->glyph.words, upright->glyph.words);
}

// One way to damage a good block, shared by the character and header tests. The spoil function
// edits the block in place, and problem needs to be only a substring of the reported message.
struct BadCharacterCase {
  const char* name;
  std::function<void(Bytes&)> spoil;
  const char* problem;
};

TEST(SoftFont, CharacterFieldsAreRangeCheckedBeforeCopying) {
  const Bytes good = testing::characterData({1, 2, 0, 120, {"101", "110"}});
  // The good raster has two rows of 3 bits, each padded to one byte, hence "needs 2 bytes"; a
  // height of 3 raises that to 3. In the huge case both dimensions sit exactly on the 16384 limit,
  // so only the size check can refuse it: 2048 bytes per row times 16384 rows is 33554432 bytes.
  // Signed fields read 0x8000 as -32768 and 0xFFFF as -1.
  const BadCharacterCase cases[] = {
      {"too short for a descriptor", [](Bytes& data) { data.resize(10); }, "descriptor of 10 bytes"},
      {"raster one byte short", [](Bytes& data) { data.pop_back(); }, "needs 2 bytes, the command holds 1"},
      {"height larger than the raster", [](Bytes& data) { setWord(data, 12, 3); }, "needs 3 bytes"},
      {"width beyond the limit", [](Bytes& data) { setWord(data, 10, 16385); }, "more than 16384"},
      {"huge raster claimed", [](Bytes& data) { setWord(data, 10, 16384), setWord(data, 12, 16384); },
       "needs"},
      {"left offset beyond the limit", [](Bytes& data) { setWord(data, 6, 20000); }, "outside -16384..16384"},
      {"top offset beyond the limit", [](Bytes& data) { setWord(data, 8, 0x8000); }, "outside -16384..16384"},
      {"format other than bitmap", [](Bytes& data) { data[0] = 10; }, "character format 10"},
      {"compressed class", [](Bytes& data) { data[3] = 2; }, "character class 2"},
      {"continuation block", [](Bytes& data) { data[1] = 1; }, "continuation"},
      {"descriptor size past the data", [](Bytes& data) { data[2] = static_cast<char>(200); },
       "descriptor size 200"},
      {"descriptor size too small", [](Bytes& data) { data[2] = 4; }, "descriptor size 4"},
      {"orientation 2", [](Bytes& data) { data[4] = 2; }, "orientation 2"},
      {"negative delta X", [](Bytes& data) { setWord(data, 14, 0xFFFF); }, "delta X -1"},
  };
  for (const BadCharacterCase& badCase : cases) {
    SCOPED_TRACE(badCase.name);
    // A fresh copy per case keeps one case's damage out of the next.
    Bytes data = good;
    badCase.spoil(data);
    std::string problem;
    EXPECT_FALSE(parseCharacter(asBytes(data), problem));
    EXPECT_NE(problem.find(badCase.problem), std::string::npos) << problem;
  }
}

TEST(SoftFont, HeaderFieldsAreRangeChecked) {
  const Bytes good = testing::fontHeaderData({});
  std::string problem;
  // Parsing the undamaged header first shows that the rejections below come from the spoiled
  // field.
  const auto header = parseFontHeader(asBytes(good), problem);
  ASSERT_TRUE(header) << problem;
  EXPECT_EQ(header->fontType, 2);
  EXPECT_EQ(header->pitchQuarterDots, 120);
  EXPECT_EQ(header->symbolSet, 341);
  EXPECT_EQ(header->orientation, Orientation::portrait);

  // Several values sit just past a bound: 25 bytes against 26, and baseline 51 against a cell
  // height of 50.
  const BadCharacterCase cases[] = {
      {"shorter than 26 bytes", [](Bytes& data) { data.resize(25); }, "fewer than 26"},
      {"header size below 26", [](Bytes& data) { setWord(data, 0, 20); }, "header size 20"},
      {"scalable format", [](Bytes& data) { data[2] = 10; }, "format 10"},
      {"font type 3", [](Bytes& data) { data[3] = 3; }, "font type 3"},
      {"empty cell", [](Bytes& data) { setWord(data, 8, 0); }, "cell of 0 x 50"},
      {"baseline below the cell", [](Bytes& data) { setWord(data, 6, 51); }, "baseline 51"},
      {"orientation 2", [](Bytes& data) { data[12] = 2; }, "orientation 2"},
      {"spacing 2", [](Bytes& data) { data[13] = 2; }, "spacing 2"},
  };
  for (const BadCharacterCase& badCase : cases) {
    SCOPED_TRACE(badCase.name);
    Bytes data = good;
    badCase.spoil(data);
    EXPECT_FALSE(parseFontHeader(asBytes(data), problem));
    EXPECT_NE(problem.find(badCase.problem), std::string::npos) << problem;
  }
}

TEST(SoftFont, FontTypeDecidesWhichCodesPrint) {
  struct Case {
    int fontType;
    int code;
    bool printable;
  };
  // Codes on both sides of each range edge: type 0 starts at 32 and stops after 127, type 1
  // resumes at 160. Type 2 accepts low codes such as 1 and 16 but refuses 0, 7, 15 and 27.
  const Case cases[] = {{0, 31, false}, {0, 32, true},  {0, 127, true}, {0, 128, false}, {1, 159, false},
                        {1, 160, true}, {1, 255, true}, {2, 1, true},   {2, 7, false},   {2, 15, false},
                        {2, 16, true},  {2, 27, false}, {2, 176, true}, {2, 0, false}};
  for (const Case& codeCase : cases) {
    // The trace names the failing row, since the expectation itself would show only true against
    // false.
    SCOPED_TRACE("type " + std::to_string(codeCase.fontType) + " code " + std::to_string(codeCase.code));
    EXPECT_EQ(printableInFontType(codeCase.fontType, codeCase.code), codeCase.printable);
  }
}

}  // namespace
}  // namespace tarn::view
