// SPDX-License-Identifier: GPL-3.0-or-later
// Writes src/input/cp866_forms.inc, the table by which tarn converts UTF-8
// to code page 866: for every code point beyond ASCII that has a form there,
// its code page 866 bytes, and whether they are the character itself or its
// nearest equivalent. The forms are the C library's: the exact conversion
// of iconv, and where it has none, its transliteration in the neutral UTF-8
// locale, with "?" (no equivalent) and forms longer than 7 bytes left out.
// The table is kept in the tree, so that tarn prints the same on every
// machine; run this again only to look at a newer C library's forms:
//
//   c++ -std=c++20 -O2 -o cp866forms tools/cp866forms/cp866forms.cc
//   ./cp866forms > src/input/cp866_forms.inc
//
// The unit tests compare the table with the C library of the machine they
// run on, character by character.

#include <iconv.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>

#include "utf8_of.h"

namespace {

using tarn::cp866forms::utf8Of;

// The whole conversion of one character, or false when iconv refuses it.
bool convert(iconv_t handle, const std::string& character, std::string& result) {
  std::array<char, 16> output{};
  char* in = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  if (::iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
    return false;
  }
  result.assign(output.data(), static_cast<std::size_t>(out - output.data()));
  return true;
}

}  // namespace

int main() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fputs("no C.UTF-8 locale\n", stderr);
    return 1;
  }
  const iconv_t exact = ::iconv_open("CP866", "UTF-8");
  const iconv_t nearest = ::iconv_open("CP866//TRANSLIT", "UTF-8");
  if (exact == reinterpret_cast<iconv_t>(-1) || nearest == reinterpret_cast<iconv_t>(-1)) {
    std::fputs("no conversion to CP866\n", stderr);
    return 1;
  }
  std::puts("// SPDX-License-Identifier: GPL-3.0-or-later");
  std::puts("// Made by tools/cp866forms (see there); do not edit.");
  std::puts("// {code point, exact (1) or nearest form (0), length, bytes}");
  for (char32_t codePoint = 0x80; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      continue;
    }
    const std::string character = utf8Of(codePoint);
    std::string form;
    bool isExact = convert(exact, character, form);
    if (!isExact) {
      if (!convert(nearest, character, form) || form.empty() || form.size() > 7 || form == "?") {
        continue;
      }
    }
    std::printf("{0x%05X, %d, %zu, {", static_cast<unsigned>(codePoint), isExact ? 1 : 0, form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
      std::printf("%s0x%02X", i == 0 ? "" : ", ", static_cast<unsigned>(static_cast<unsigned char>(form[i])));
    }
    std::puts("}},");
  }
  return 0;
}
