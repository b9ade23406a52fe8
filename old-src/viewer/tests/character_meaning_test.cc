// SPDX-License-Identifier: GPL-3.0-or-later
// What a printed code reads as in a PDF: tarn's fonts by tarn's mapping,
// other soft fonts by their symbol set.

#include "character_meaning.h"

#include <gtest/gtest.h>

#include "interpreter.h"

namespace tarn::view {
namespace {

// Builds soft-font headers field by field and checks which Unicode character softFontMeaning gives
// for a printed code. The header alone decides between two readings: tarn's own mapping, or the
// plain table of the symbol set the font names. One table of cases pairs a header and a code with
// the expected character, where 0 means that the code stands for none.
FontHeader header(int size, int symbolSet, int fontType, int typeface, bool proportional = false) {
  FontHeader fields;
  fields.headerSize = size;
  fields.symbolSet = symbolSet;
  fields.fontType = fontType;
  fields.typeface = typeface;
  fields.proportional = proportional;
  return fields;
}

TEST(CharacterMeaning, TarnsFontsReadAsTarnPutsThemOthersByTheirSymbolSet) {
  const FontHeader cyrillic = header(26, symbolSetValue(0, 'Q'), 0, 3);
  const FontHeader latin = header(26, symbolSetPc8, 1, 3);
  const FontHeader linePrinterLatin = header(26, symbolSetPc8, 1, 0);
  // The next three headers each leave a recognised one in a single field, so a failing row points
  // at that field: otherPc8 differs from latin just in its size, 64 against 26, and proportional0Q
  // from cyrillic just in its spacing.
  const FontHeader otherPc8 = header(64, symbolSetPc8, 1, 3);
  const FontHeader otherTypefacePc8 = header(26, symbolSetPc8, 1, 52);
  const FontHeader proportional0Q = header(26, symbolSetValue(0, 'Q'), 0, 3, true);
  const FontHeader latin1 = header(26, symbolSetValue(0, 'N'), 1, 3);
  struct Case {
    const char* name;
    const FontHeader& font;
    int code;
    char32_t meaning;
  };
  // Code 0xFC tells the two readings apart: it gives № through latin and linePrinterLatin but ⁿ
  // through otherPc8 and otherTypefacePc8.
  const Case cases[] = {
      {"Cyrillic capital A", cyrillic, 'A', U'А'},
      {"Cyrillic capital VE at W", cyrillic, 'W', U'В'},
      {"Cyrillic capital CHE at &", cyrillic, '&', U'Ч'},
      {"Cyrillic capital YA at Q", cyrillic, 'Q', U'Я'},
      {"Cyrillic small E at backslash", cyrillic, '\\', U'э'},
      {"Cyrillic small YU at grave", cyrillic, '`', U'ю'},
      {"Cyrillic capital IO at ?", cyrillic, '?', U'Ё'},
      {"Cyrillic small io at /", cyrillic, '/', U'ё'},
      {"no letter at 0x21", cyrillic, '!', 0},
      {"nothing above 127", cyrillic, 0xC4, 0},
      {"Latin letter", latin, 'q', U'q'},
      {"box character as PC-8 has it", latin, 0xC4, U'─'},
      {"numero sign of code page 866", latin, 0xFC, U'№'},
      {"line-printer Latin font too", linePrinterLatin, 0xFC, U'№'},
      {"a long header: PC-8", otherPc8, 0xFC, U'ⁿ'},
      {"another typeface: PC-8", otherTypefacePc8, 0xFC, U'ⁿ'},
      {"PC-8 below 0xF2", otherPc8, 0x82, U'é'},
      {"0Q proportional is not tarn's", proportional0Q, 'A', U'A'},
      {"ISO 8859-1", latin1, 0xE9, U'é'},
      {"no control code", latin1, 0x85, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(softFontMeaning(row.font, row.code), row.meaning);
  }
}

}  // namespace
}  // namespace tarn::view
