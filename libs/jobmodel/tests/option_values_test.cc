// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobmodel/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn::jobmodel {
namespace {

TEST(LineSpacing, TheMoveIsTheExactProductRoundedHalfUp) {
  struct Row {
    const char* factor;
    char font;
    // The move in dots, or nullopt for a factor that is refused. Zero is a taken value, not a
    // refusal.
    std::optional<int> motion;
  };
  // The move is the factor times the font's line height: 50 for A, 44 for C and 38 for D, and at
  // most 32767. So 0.149 in A is 7.45 and goes down to 7, 0.864 in C is 38.016 and gives 38, and
  // 745 in C is 32780, too far. Only digits with at most one point are read: either side of the
  // point may be empty but not both, and leading zeros do no harm.
  const Row rows[] = {
      {"0", 'A', 0},
      {"1.5", 'A', 75},
      {".5", 'A', 25},
      {"5.", 'A', 250},
      {"0.15", 'A', 8},  // 7.5 goes up
      {"0.149", 'A', 7},
      {"0.76", 'A', 38},
      {"0.864", 'C', 38},
      {"655.34", 'A', 32767},
      {"655.35", 'A', std::nullopt},  // 32767.5 goes up to 32768
      {"744", 'C', 32736},
      {"745", 'C', std::nullopt},
      {"862", 'D', 32756},
      // 32767.4999... stays, 32767.5 does not: read exactly, not to 6 places.
      {"862.3026315", 'D', 32767},
      {"862.3026316", 'D', std::nullopt},
      {"0000000000000000000001", 'A', 50},
      {"99999999999999999999", 'A', std::nullopt},
      {"1e2", 'A', std::nullopt},
      {"+1", 'A', std::nullopt},
      {"-1", 'A', std::nullopt},
      {"1,5", 'A', std::nullopt},
      {"1.5.", 'A', std::nullopt},
      {".", 'A', std::nullopt},
      {"", 'A', std::nullopt},
      {"nan", 'A', std::nullopt},
      {" 1", 'A', std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.factor) + " font " + row.font);
    EXPECT_EQ(lineSpacingMotion(row.factor, row.font), row.motion);
  }
  // tarn reads 60 bytes of an argument, and "-i" takes two.
  EXPECT_EQ(lineSpacingMotion("1." + std::string(56, '0'), 'A'), 50);
  // Here "1." and 57 zeros make 59 bytes, 61 with the "-i", so the length alone refuses a factor
  // whose value is still exactly 1.
  EXPECT_EQ(lineSpacingMotion("1." + std::string(57, '0'), 'A'), std::nullopt);
}

TEST(Refusals, EachDoorNamesTheSettingInItsOwnWords) {
  EXPECT_EQ(refusal(Door::queue, Setting::font, "E"),
            "Unsupported value \"E\" for option TarnFont: use A, B, C or D");
  EXPECT_EQ(refusal(Door::printer, Setting::font, "e"),
            "Unsupported value \"e\" for tarn-font: use a, b, c or d");
  EXPECT_EQ(refusal(Door::queue, Setting::linesPerPage, "0"),
            "Unsupported value \"0\" for option tarn-lines-per-page: use a whole number from 1 to 200");
  // The ranges differ by door: the printer's attribute has 0 for not set, while the queue's option
  // starts at 1 and is simply left out.
  EXPECT_EQ(refusal(Door::printer, Setting::linesPerPage, "201"),
            "Unsupported value \"201\" for tarn-lines-per-page: use 0 to 200");
  EXPECT_EQ(refusal(Door::printer, Setting::orientation, "5"),
            "Unsupported value \"5\" for orientation-requested: use 3 (portrait) or 4 (landscape)");
  EXPECT_EQ(refusal(Door::queue, Setting::wrap, "x"),
            "Unsupported value \"x\" for option wrap: use true or false");
  EXPECT_EQ(refusal(Door::printer, Setting::wrap, "x"),
            "Unsupported value \"x\" for tarn-wrap: use true or false");
}

// The value is quoted as every message quotes one: defused and cut.
TEST(Refusals, TheValueIsQuotedDefused) {
  // The quote, the carriage return and the line feed each become one question mark, which keeps
  // the message on one line and its quotes paired; the @ stays.
  EXPECT_EQ(refusal(Door::queue, Setting::font, "A\"\r\n@PJL"),
            "Unsupported value \"A???@PJL\" for option TarnFont: use A, B, C or D");
}

TEST(VendorAttributes, EveryDefaultIsTakenAndNamesItsSetting) {
  // The two arrays are matched by index alone, so an attribute added to or moved in one needs the
  // same change in the other.
  for (std::size_t i = 0; i < vendorAttributes.size(); ++i) {
    SCOPED_TRACE(std::string(vendorAttributes[i].name));
    EXPECT_EQ(vendorAttributes[i].name, ruleOf(vendorSettings[i]).printerName);
    // The font is passed because the limit of a line spacing depends on it; A, with the tallest
    // line of 50 dots, is the strictest case.
    EXPECT_EQ(printerValueFault(vendorSettings[i], vendorAttributes[i].defaultValue, 'A'), std::nullopt);
  }
}

}  // namespace
}  // namespace tarn::jobmodel
