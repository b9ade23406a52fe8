// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/translation.h"

#include <set>

#include "common/job_settings.h"
#include "common/print_state.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// The tests check the table that maps Cyrillic bytes to font codes and the shift bytes that
// emitChar puts around them. emitted clears the fake printer, sends the text through emitChar byte
// by byte and returns what arrived. Which font is active is kept in printState.primaryFontActive,
// which outlives a call, so each test that uses emitted sets it first.
class TranslationTest : public JobTest {
 protected:
  static std::string emitted(const std::string& text) {
    world().printer.clear();
    for (unsigned char c : text) {
      emitChar(c);
    }
    return world().printer;
  }
};

TEST_F(TranslationTest, TheMapHasSixtySixDistinctPrintablePositions) {
  std::set<std::uint8_t> targets;
  int translated = 0;
  for (std::uint8_t entry : cyrillicMap) {
    // An entry of 0 marks a byte that is not translated.
    if (entry != 0) {
      ++translated;
      targets.insert(entry);
      EXPECT_GE(entry, 0x26);
      EXPECT_LE(entry, 0x7E);
    }
  }
  EXPECT_EQ(translated, 66);
  // As many targets as letters means that no two letters share a font code.
  EXPECT_EQ(targets.size(), 66u);
}

TEST_F(TranslationTest, ShiftsComeOnlyWhereTheFontChanges) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"Latin only\r\n", "Latin only\r\n"},
      // Мир CR LF: the SI comes before the CR.
      {bytes("\x8C\xA8\xE0\r\n"), bytes("\x0EMir\x0F\r\n")},
      // A box character between Cyrillic letters goes in the primary font.
      {bytes("\x80\xB3\x81"), bytes("\x0E"
                                    "A\x0F\xB3\x0E"
                                    "B")},
      {bytes("\xF0\xF1\xF2\xFF"), bytes("\x0E?/\x0F\xF2\xFF")},
      {bytes("\x97\xE7\x98\xE8\x99\xE9\x9A\xEA\x9D\xED\x9E\xEE"), bytes("\x0E&*{[}]@'|\\~`")},
      // Control bytes of the text pass unchanged, after an SI.
      {bytes("\x80\x1b(s3B\x0e"), bytes("\x0E"
                                        "A\x0F\x1b(s3B\x0e")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hexDump(c.input));
    // A case may end in the Cyrillic font, as the third does after its B. Without this line the
    // next case would lack its leading SO.
    printState.primaryFontActive = true;
    EXPECT_EQ(hexDump(emitted(c.input)), hexDump(c.expected));
  }
}

TEST_F(TranslationTest, EveryUpperByteByRange) {
  const std::string capitals = "ABWGDEVZIJKLMNOPRSTUFHC&{}@YX|~Q";
  const std::string small = std::string("abwgdevzijklmnop") + "rstufhc*[]'yx\\`q";
  // The counter is an int because a byte would wrap from 0xFF to 0 and never end the loop.
  for (int b = 0x80; b <= 0xFF; ++b) {
    SCOPED_TRACE(b);
    std::uint8_t expected = 0;
    if (b <= 0x9F) {
      expected = capitals[b - 0x80];
    } else if (b <= 0xAF) {
      expected = small[b - 0xA0];
    } else if (b >= 0xE0 && b <= 0xEF) {
      // The small letters stand without a gap in the string, so the second range goes on at index
      // 16: 0xE1 takes index 17, the s.
      expected = small[b - 0xE0 + 16];
    } else if (b == 0xF0) {
      expected = '?';
    } else if (b == 0xF1) {
      expected = '/';
    }
    EXPECT_EQ(cyrillicMap[b - 128], expected);
  }
}

TEST_F(TranslationTest, ALineFeedInCyrillicBecomesSiAndTheLineMotion) {
  jobSettings.lineMotion.assign("\x1b*p+75Y");
  jobSettings.lineMotionOn = true;
  printState.primaryFontActive = false;
  EXPECT_EQ(emitted("\n"), "\x0f\x1b*p+75Y");
  EXPECT_TRUE(printState.primaryFontActive);
}

TEST_F(TranslationTest, ShiftBytesOfTheTextLeaveTheFlagAlone) {
  printState.primaryFontActive = true;
  // An SO that belongs to the text is passed on without touching the flag, which follows only the
  // shifts that emitChar adds itself.
  EXPECT_EQ(emitted("\x0e"), "\x0e");
  EXPECT_TRUE(printState.primaryFontActive);
}

}  // namespace
}  // namespace tarn::testing
