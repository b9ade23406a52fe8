// SPDX-License-Identifier: GPL-3.0-or-later
#include "pc8_characters.h"

#include <string_view>

namespace tarn::view {

namespace {

using namespace std::string_view_literals;

// Codes 0x00..0x1F where the font type prints them, and 0x80..0xFF.
constexpr std::u32string_view lowSymbols = U"\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"sv;
constexpr std::u32string_view upperHalf =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"sv;
static_assert(lowSymbols.size() == 32);
static_assert(upperHalf.size() == 128);

}  // namespace

char32_t pc8ToUnicode(int code) {
  if (code < 0 || code > 255) return 0;
  if (code < 32) return lowSymbols[static_cast<std::size_t>(code)];
  if (code < 127) return static_cast<char32_t>(code);
  if (code == 127) return U'⌂';
  return upperHalf[static_cast<std::size_t>(code - 128)];
}

}  // namespace tarn::view
