// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"
#include "input/line_scan.h"
#include "platform/platform.h"

namespace tarn {

constexpr std::size_t lineTextCapacity = 255;
constexpr std::size_t inputBlockSize = 65536;

// How the wrapping looks at a line: its plain text in runs, or every byte
// on its own, the plain form that the tests hold the runs to.
enum class WrapScan : std::uint8_t { runs, byteByByte };

// The reader's state: the open input file with its read block, and the
// current line with its ending. The line buffer has room for the 255 bytes
// of text and a whole CR LF behind them, so that every line reaches the
// printer with its full ending however long it was.
struct TextReader {
  platform::FileHandle inputFile;
  bool inputOpen = false;
  std::int16_t nextFileIndex = 1;
  BoundedString<lineTextCapacity + 2> lineBuffer;
  std::size_t linePos = 1;                          // 1-based; as wide as the buffer's own positions
  std::size_t formFeedAt = std::string_view::npos;  // 0-based position of the line's next FF
  // With wrapping on: the bytes of a cut line that go on in the next line,
  // from carryPosition on. They come before anything more of the file.
  BoundedString<lineTextCapacity> carry;
  std::size_t carryPosition = 0;
  // The block, and room behind it for the line scan to read beyond the end.
  std::array<std::uint8_t, inputBlockSize + lineScanSlack> block{};
  std::size_t blockLength = 0;
  std::size_t blockPosition = 0;
  WrapScan wrapScan = WrapScan::runs;
  // With wrapping on: the room of a line on page roomPage, once known.
  bool roomKnown = false;
  std::int64_t roomPage = 0;
  int room = 0;
};

extern TextReader textReader;

// Puts the reader at its start: no file open, the first file next.
void startReader();

// The next byte of the input stream: lines end in CR LF, or in FF where
// automatic pagination ends a page. At the end of the input the reader ends
// the job (one FF if the sheet has output, " The end.", exit status 0).
std::uint8_t nextChar();

// The next bytes of the stream as one run: up to the next FF or the end of
// the current line, or the FF alone when it comes next. Never empty; ends the
// job as nextChar does. The run stays valid until the next call.
std::string_view nextRun();

// Makes the next byte available without taking it; ends the job as nextChar does.
void peekChar();

// For the wrapping of long lines: true when the read block holds a byte at
// blockPosition, reading the next block when needed; and taking the one LF
// directly after a line's CR, which belongs to the line end.
bool haveByte();
void takeLineFeedAfterReturn();

// Whether a lone LF ends a line of the open file (its line ends are those of
// this system) or is a byte of its line.
[[nodiscard]] LineFeeds lineFeedsOfFile();

}  // namespace tarn
