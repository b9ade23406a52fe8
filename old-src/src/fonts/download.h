// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "common/bounded_string.h"
#include "platform/platform.h"

namespace tarn {

constexpr std::size_t glyphBufferSize = 2048;

// A whole Linux path: the font directory may lie deep in the file system.
using PathText = BoundedString<4096>;

// Where the landscape conversion is reading: an end of the file inside a
// command or its data is a truncated font.
enum class ReadingInside { commandLevel, command, data };

// The one font file being read: its block in printBuffer, its descrambling
// key, the escape command last read and the buffers of the landscape
// conversion.
struct FontStream {
  platform::FileHandle fontFile;
  PathText fontFileName;
  std::uint16_t blockLength = 0;   // bytes in printBuffer; 0 after the end of the file
  std::uint16_t readPosition = 1;  // 1-based; above blockLength when the block is used up
  std::uint16_t scrambleKey = 0;
  bool firstBlock = true;
  BoundedString<5> commandPrefix;
  std::int16_t commandNumber = 0;
  std::uint8_t commandTerminator = 0;
  ReadingInside readingInside = ReadingInside::commandLevel;
  std::array<std::uint8_t, glyphBufferSize> glyphBuffer{};
  std::array<std::uint8_t, glyphBufferSize> rotatedBuffer{};
};

extern FontStream fontStream;

// Downloads the soft fonts of the job's font choice: the Cyrillic font under
// ID 5 and, for A and C, the Latin font under ID 1, each made permanent. In
// landscape each file goes through the landscape conversion. A missing file
// ends the job.
void downloadFonts();

// Reads the next block of the font file into printBuffer (up to 4096 bytes,
// fewer only at the end) and descrambles it; blockLength is 0 at the end.
void readFontBlock();

}  // namespace tarn
