// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <string_view>

namespace tarn {

// The ASCII letter in upper case; every other byte as it is. Options and
// setting names are read without regard to letter case.
constexpr char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the two texts are the same but for the letter case of ASCII letters.
constexpr bool sameLetters(std::string_view text, std::string_view name) {
  return std::equal(text.begin(), text.end(), name.begin(), name.end(),
                    [](char a, char b) { return upperCase(a) == upperCase(b); });
}

}  // namespace tarn
