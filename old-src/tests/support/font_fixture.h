// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small soft-font command streams for the tests, and the scrambling that
// turns them into font files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::testing {

// The bytes of a string literal that may hold NUL bytes.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// The base names of the six font files tarn looks for beside itself.
inline constexpr std::array<const char*, 6> fontFileBaseNames = {"LFNAR", "LFNAL", "LFNBR",
                                                                 "LFNCR", "LFNCL", "LFNDR"};

// A 26-byte font header with recognisable bytes; byte 12 (orientation) is 0.
std::string fontHeader();

// ESC )s26W and the header.
std::string fontHeaderCommand();

// ESC *c code E, then ESC (s n W with a 16-byte descriptor and the raster.
std::string characterCommand(int code, int leftOffset, int topOffset, int width, int height,
                             std::string_view raster);

// A small portrait font: header and two characters.
std::string smallFont();

// The font file that holds these plain bytes, scrambled as tarn reads it.
std::string scrambledFile(std::string_view plain);

// Bytes as two-digit hexadecimal numbers separated by blanks.
std::string hexDump(std::string_view bytes);

}  // namespace tarn::testing
