// SPDX-License-Identifier: GPL-3.0-or-later
#include "character_meaning.h"

#include <array>
#include <string_view>

#include "interpreter.h"
#include "pc8_characters.h"

namespace tarn::view {

namespace {

using namespace std::string_view_literals;

// tarn's Cyrillic fonts, read pair by pair: the code a letter is downloaded
// under, then the letter.
constexpr std::u32string_view cyrillicPairs =
    U"AАBБWВGГDДEЕVЖZЗIИJЙKКLЛMМNНOОPПRРSСTТUУFФHХCЦ&Ч{Ш}Щ@ЪYЫXЬ|Э~ЮQЯ"
    U"aаbбwвgгdдeеvжzзiиjйkкlлmмnнoоpпrрsсtтuуfфhхcц*ч[ш]щ'ъyыxь\\э`юqя"
    U"?Ё/ё"sv;
// 33 capital and 33 small letters, each with its code; a lost character would shift every later
// pair.
static_assert(cyrillicPairs.size() == 2 * 66);

// Codes without a pair stay 0, meaning unknown.
constexpr std::array<char32_t, 128> cyrillicLetters = [] {
  std::array<char32_t, 128> letters{};
  for (std::size_t at = 0; at < cyrillicPairs.size(); at += 2) {
    letters[static_cast<std::size_t>(cyrillicPairs[at])] = cyrillicPairs[at + 1];
  }
  return letters;
}();

// Code page 866 from 0xF2 on, where tarn's Latin fonts depart from PC-8.
constexpr std::u32string_view cp866Tail = U"ЄєЇїЎў°∙·√№¤■\u00A0"sv;
// One entry for each code from 0xF2 to 0xFF, so the lookup needs no further bounds check.
static_assert(cp866Tail.size() == 0x100 - 0xF2);

constexpr int symbolSet0Q = symbolSetValue(0, 'Q');
constexpr int courierTypeface = 3;
constexpr int linePrinterTypeface = 0;

bool tarnHeader(const FontHeader& header) {
  return header.headerSize == shortHeaderSize && !header.proportional;
}

}  // namespace

// The Cyrillic test comes first, then PC-8 with its Latin exception, and the general rule last.
char32_t softFontMeaning(const FontHeader& header, int code) {
  if (code < 0 || code > 255) return 0;
  if (tarnHeader(header) && header.symbolSet == symbolSet0Q) {
    // The pair table holds letters only, so the space needs its own answer.
    if (code == ' ') return U' ';
    return code < 128 ? cyrillicLetters[static_cast<std::size_t>(code)] : 0;
  }
  if (header.symbolSet == symbolSetPc8) {
    if (tarnHeader(header) && header.fontType == 1 && code >= 0xF2 &&
        (header.typeface == courierTypeface || header.typeface == linePrinterTypeface)) {
      // For example, 0xFC is entry 10, the numero sign.
      return cp866Tail[static_cast<std::size_t>(code - 0xF2)];
    }
    return pc8ToUnicode(code);
  }
  // Control codes, 127 and 128 to 159 have no printable meaning here; the others equal their
  // Unicode values.
  if ((code >= 32 && code < 127) || code >= 160) return static_cast<char32_t>(code);
  return 0;
}

char32_t builtinFontMeaning(int code) { return pc8ToUnicode(code); }

}  // namespace tarn::view
