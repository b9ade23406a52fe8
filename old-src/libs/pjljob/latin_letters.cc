// SPDX-License-Identifier: GPL-3.0-or-later
#include "latin_letters.h"

#include <array>

namespace tarn::pjljob {

namespace {

// Reads UTF-8 text one code point at a time and looks up the Latin spelling of a Cyrillic letter.
// The two functions share no state: progress through the text lives in the caller's position, and
// a code point from nextCharacter can go straight to latinLettersOf. Bad input comes out as
// U+FFFD, for which the lookup gives nothing.
constexpr std::uint32_t replacementCharacter = 0xFFFD;

// А..Я (U+0410..U+042F) and а..я (U+0430..U+044F), in alphabetical order.
constexpr std::array<std::string_view, 32> capitalLetters = {
    "A", "B", "V", "G", "D", "E",  "Zh", "Z",  "I",  "I",    "K",  "L", "M", "N", "O",  "P",
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "Ie", "Y", "",  "E", "Iu", "Ia"};
// The order must match the code points, since the index is the distance from U+0430. The soft sign
// at index 28 is present but empty, which differs from a character without an entry.
constexpr std::array<std::string_view, 32> smallLetters = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "i",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia"};

struct OtherLetter {
  std::uint32_t character;
  std::string_view latin;
};
constexpr std::array<OtherLetter, 10> otherLetters = {{
    {0x0401, "E"},
    {0x0451, "e"},  // Ё ё
    {0x0404, "Ie"},
    {0x0454, "ie"},  // Є є
    {0x0406, "I"},
    {0x0456, "i"},  // І і
    {0x0407, "I"},
    {0x0457, "i"},  // Ї ї
    {0x040E, "U"},
    {0x045E, "u"},  // Ў ў
}};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The position must lie inside the text, as the lead byte is read unchecked. Example: 0xD0 0x96
// gives 0x10 from the lead, then 0x10 << 6 | 0x16 = 0x0416, Ж.
std::uint32_t nextCharacter(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 1;
  std::uint32_t character = lead;
  std::uint32_t lowest = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the invalid branch with
  // stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    lowest = 0x10000;
  } else if (lead >= 0x80) {
    ++position;
    return replacementCharacter;
  }
  if (position + length > text.size()) {
    ++position;
    return replacementCharacter;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[position + i]);
    if (!isContinuation(byte)) {
      // Only the lead is skipped, so a valid character right after a broken sequence is still
      // read.
      ++position;
      return replacementCharacter;
    }
    character = (character << 6) | (byte & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (character < lowest || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) {
    ++position;
    return replacementCharacter;
  }
  position += length;
  return character;
}

std::optional<std::string_view> latinLettersOf(std::uint32_t character) {
  if (character >= 0x0410 && character <= 0x042F) {
    return capitalLetters[character - 0x0410];
  }
  if (character >= 0x0430 && character <= 0x044F) {
    return smallLetters[character - 0x0430];
  }
  for (const OtherLetter& letter : otherLetters) {
    if (letter.character == character) {
      return letter.latin;
    }
  }
  return std::nullopt;
}

}  // namespace tarn::pjljob
