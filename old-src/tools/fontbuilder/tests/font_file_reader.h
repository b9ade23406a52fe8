// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarn::fontbuilder::testing {

// One character download as found in a font file.
struct DownloadedCharacter {
  int commandLength = 0;  // the n of ESC "(s" n "W"
  std::array<std::uint8_t, 16> descriptor{};
  int leftOffset = 0;
  int topOffset = 0;
  int width = 0;
  int height = 0;
  int deltaX = 0;
  std::vector<std::uint8_t> raster;

  // The dot in column x of row y, white outside the raster.
  [[nodiscard]] bool dot(int x, int y) const;
};

// A font file read back: descrambled block by block as tarn's download does
// it, then parsed against the only command stream tarn's landscape
// conversion accepts: ESC ")s26W" and its 26 header bytes, then for every
// character ESC "*c" code "E" and ESC "(s" n "W" with n data bytes, and
// nothing else.
struct DownloadedFont {
  std::vector<std::uint8_t> plainBytes;  // the descrambled file
  std::array<std::uint8_t, 26> header{};
  std::map<int, DownloadedCharacter> characters;  // by character code
  std::vector<int> codeOrder;                     // codes in file order
  std::string fault;                              // empty when the stream follows the grammar

  [[nodiscard]] int headerWord(int offset) const { return header[offset] << 8 | header[offset + 1]; }
};

// Parses a plain font download that begins at offset start of a printer
// stream and ends before the first ESC "*c" n "F" (font control) after it;
// endOffset tells where that command begins. Accepts characters in either
// orientation.
[[nodiscard]] DownloadedFont readDownloadInStream(const std::vector<std::uint8_t>& stream, std::size_t start,
                                                  std::size_t& endOffset);

// Reads the raw (scrambled) file; the result's fault says when it cannot be
// opened.
[[nodiscard]] DownloadedFont readFontFile(const std::filesystem::path& path);

// Descrambles and parses bytes as they lie in a font file.
[[nodiscard]] DownloadedFont readFontBytes(std::vector<std::uint8_t> fileBytes);

// The whole content of a file, empty when it cannot be read.
[[nodiscard]] std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

}  // namespace tarn::fontbuilder::testing
