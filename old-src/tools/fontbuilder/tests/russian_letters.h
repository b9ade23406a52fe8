// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

namespace tarn::fontbuilder::testing {

// The Russian letters and the font codes tarn sends them as, letter by letter.
inline constexpr std::pair<char32_t, char> russianLetters[] = {
    {U'А', 'A'}, {U'Б', 'B'}, {U'В', 'W'},  {U'Г', 'G'}, {U'Д', 'D'}, {U'Е', 'E'},  {U'Ж', 'V'}, {U'З', 'Z'},
    {U'И', 'I'}, {U'Й', 'J'}, {U'К', 'K'},  {U'Л', 'L'}, {U'М', 'M'}, {U'Н', 'N'},  {U'О', 'O'}, {U'П', 'P'},
    {U'Р', 'R'}, {U'С', 'S'}, {U'Т', 'T'},  {U'У', 'U'}, {U'Ф', 'F'}, {U'Х', 'H'},  {U'Ц', 'C'}, {U'Ч', '&'},
    {U'Ш', '{'}, {U'Щ', '}'}, {U'Ъ', '@'},  {U'Ы', 'Y'}, {U'Ь', 'X'}, {U'Э', '|'},  {U'Ю', '~'}, {U'Я', 'Q'},
    {U'а', 'a'}, {U'б', 'b'}, {U'в', 'w'},  {U'г', 'g'}, {U'д', 'd'}, {U'е', 'e'},  {U'ж', 'v'}, {U'з', 'z'},
    {U'и', 'i'}, {U'й', 'j'}, {U'к', 'k'},  {U'л', 'l'}, {U'м', 'm'}, {U'н', 'n'},  {U'о', 'o'}, {U'п', 'p'},
    {U'р', 'r'}, {U'с', 's'}, {U'т', 't'},  {U'у', 'u'}, {U'ф', 'f'}, {U'х', 'h'},  {U'ц', 'c'}, {U'ч', '*'},
    {U'ш', '['}, {U'щ', ']'}, {U'ъ', '\''}, {U'ы', 'y'}, {U'ь', 'x'}, {U'э', '\\'}, {U'ю', '`'}, {U'я', 'q'},
    {U'Ё', '?'}, {U'ё', '/'},
};

// The font code of a Russian letter, or 0 for any other character.
inline constexpr char russianFontCode(char32_t letter) {
  for (const auto& [russian, code] : russianLetters) {
    if (russian == letter) return code;
  }
  return 0;
}

}  // namespace tarn::fontbuilder::testing
