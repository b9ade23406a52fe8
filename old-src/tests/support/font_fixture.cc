// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/font_fixture.h"

#include <algorithm>
#include <cstdio>

#include "fonts/scramble.h"

namespace tarn::testing {

namespace {

// Builds soft-font bytes in memory for the tests. A header command followed by character commands
// makes a small plain font, and a separate step scrambles such bytes into the form of a font file.
// Numbers in a character descriptor go out high byte first, so 120 becomes 00 78.
void putWord(std::string& text, int value) {
  text.push_back(static_cast<char>((value >> 8) & 0xFF));
  text.push_back(static_cast<char>(value & 0xFF));
}

}  // namespace

std::string fontHeader() {
  std::string header;
  for (int i = 0; i < 26; ++i) {
    header.push_back(static_cast<char>(0x40 + i));
  }
  header[12] = 0;
  return header;
}

std::string fontHeaderCommand() { return "\x1b)s26W" + fontHeader(); }

std::string characterCommand(int code, int leftOffset, int topOffset, int width, int height,
                             std::string_view raster) {
  std::string text = "\x1b*c" + std::to_string(code) + "E";
  // The count covers the 16-byte descriptor (six fixed bytes and five two-byte words) and the
  // raster, so a two-byte raster gives 18.
  const int length = 16 + static_cast<int>(raster.size());
  text += "\x1b(s" + std::to_string(length) + "W";
  text += bytes("\x04\x00\x0e\x01\x00\x00");
  putWord(text, leftOffset);
  putWord(text, topOffset);
  putWord(text, width);
  putWord(text, height);
  putWord(text, 120);
  text += raster;
  return text;
}

std::string smallFont() {
  return fontHeaderCommand() + characterCommand(65, 1, 2, 3, 2, bytes("\xA0\xC0")) +
         characterCommand(66, 0, 9, 9, 1, bytes("\xFF\x80"));
}

std::string scrambledFile(std::string_view plain) {
  std::string file(plain);
  std::uint16_t key = scrambleSeed;
  // Blocks hold at most 4096 bytes: 9000 bytes make 4096, 4096 and 808, and only the first is
  // flagged as the start. An empty input stays empty.
  for (std::size_t start = 0; start < file.size(); start += 4096) {
    const std::size_t length = std::min<std::size_t>(4096, file.size() - start);
    scrambleBlock(reinterpret_cast<std::uint8_t*>(file.data() + start), length, start == 0, key);
  }
  return file;
}

std::string hexDump(std::string_view bytes) {
  std::string text;
  for (unsigned char byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) {
      text += ' ';
    }
    text += digits;
  }
  return text;
}

}  // namespace tarn::testing
