// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/landscape.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/control_bytes.h"
#include "common/print_buffer.h"
#include "fonts/download.h"
#include "printer/channel.h"
#include "runtime/console.h"
#include "runtime/termination.h"

namespace tarn {

namespace {

// Converts a portrait soft font to landscape while sending it to the printer.
// convertFontToLandscape takes the file command by command: readCommand leaves the parts in
// fontStream, and the prefix decides whether the command is passed on, its header is patched or
// its character is turned. Bytes come from printBuffer, refilled through readFontBlock whenever a
// block is used up. As all state sits in fontStream, only one open file can be converted at a
// time, and sendCommand sends whatever command was stored last. Input that does not fit prints a
// diagnostic and ends the job.
constexpr std::size_t fontHeaderSize = 26;
constexpr std::size_t headerOrientation = 12;
constexpr std::size_t descriptorSize = 16;

using CharacterDescriptor = std::array<std::uint8_t, descriptorSize>;

// ---- Diagnostics ----

// A blank and the byte as two hexadecimal digits.
void writeHex(std::uint8_t byte) {
  BoundedString<3> text(" ");
  text.append(HexText(byte, 2).view());
  writeConsole(text.view());
}

// The number is a parameter because fontStream cannot hold one above 32767. Before the terminator
// has been read, the stored one still belongs to an earlier command, so the caller says whether to
// show it.
void showCommand(bool terminatorKnown, std::int64_t number) {
  const FontStream& stream = fontStream;
  writeConsole(" Command: ESC ");
  writeConsole(stream.commandPrefix.view());
  writeConsole(DecimalText(number).view());
  if (terminatorKnown) {
    const char terminator = static_cast<char>(stream.commandTerminator);
    writeConsole(std::string_view(&terminator, 1));
  }
  endConsoleLine();
}

void showNextBytes() {
  writeConsole(" Next 10 bytes:");
  // Testing for the end first keeps readFontByte from reporting an unexpected end in the middle of
  // this diagnostic.
  for (int count = 0; count < 10 && !fontAtEnd(); ++count) {
    writeHex(readFontByte());
  }
  endConsoleLine();
}

void showData(const CharacterDescriptor& descriptor) {
  writeConsole(" Data:");
  for (std::uint8_t byte : descriptor) {
    writeHex(byte);
  }
  endConsoleLine();
}

[[noreturn]] void unrecognizedByte(std::uint8_t byte) {
  writeConsole(" Unrecognized byte ");
  writeConsoleLine(DecimalText(byte).view());
  showNextBytes();
  terminateJob();
}

[[noreturn]] void unrecognizedCommand() {
  writeConsoleLine(" Unrecognized command");
  showCommand(true, fontStream.commandNumber);
  showNextBytes();
  terminateJob();
}

[[noreturn]] void illegalDataLength(const CharacterDescriptor& descriptor) {
  writeConsoleLine(" Illegal data length");
  showCommand(true, fontStream.commandNumber);
  showData(descriptor);
  terminateJob();
}

// A character the fixed buffers cannot hold, or one without dots.
[[noreturn]] void illegalCharacterSize(const CharacterDescriptor& descriptor) {
  writeConsoleLine(" Illegal character size");
  showCommand(true, fontStream.commandNumber);
  showData(descriptor);
  terminateJob();
}

// A number beyond 32767: it could not be sent on or shown as it stands.
[[noreturn]] void commandNumberTooLarge(std::int64_t numberAsRead) {
  writeConsoleLine(" Command number too large");
  showCommand(true, numberAsRead);
  showNextBytes();
  terminateJob();
}

// The file ends inside a command or its data: nothing of that command has
// been sent.
[[noreturn]] void unexpectedEnd() {
  writeConsoleLine(" Unexpected end of font file");
  if (fontStream.readingInside != ReadingInside::commandLevel) {
    showCommand(fontStream.readingInside == ReadingInside::data, fontStream.commandNumber);
  }
  terminateJob();
}

// ---- Reading ----

void readNextBlock() {
  readFontBlock();
  fontStream.readPosition = 1;
}

// The position is 1-based, so both ends count: position 4095 in a block of 4096 leaves 2 bytes.
std::size_t bytesLeftInBlock() {
  const FontStream& stream = fontStream;
  return stream.readPosition > stream.blockLength ? 0 : stream.blockLength - stream.readPosition + 1;
}

// High byte first and signed: 0xFF 0xFE is -2. The offsets of a character may be negative.
std::int16_t wordAt(const CharacterDescriptor& descriptor, std::size_t offset) {
  return static_cast<std::int16_t>((descriptor[offset] << 8) | descriptor[offset + 1]);
}

void putWord(CharacterDescriptor& descriptor, std::size_t offset, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  descriptor[offset] = static_cast<std::uint8_t>(word >> 8);
  descriptor[offset + 1] = static_cast<std::uint8_t>(word & 0xFF);
}

// ESC )s26W + 26 bytes: the font header, sent with its orientation set to landscape.
void convertFontHeader() {
  FontStream& stream = fontStream;
  fontStream.readingInside = ReadingInside::data;
  readFontData(fontHeaderSize);
  fontStream.readingInside = ReadingInside::commandLevel;
  stream.glyphBuffer[headerOrientation] = 1;
  sendCommand();
  sendBytes(stream.glyphBuffer.data(), fontHeaderSize);
}

// ESC (s n W + descriptor + raster: the character turned a quarter turn
// counter-clockwise about its reference point. The whole character is read
// and checked before any of it is sent.
void convertCharacter() {
  FontStream& stream = fontStream;
  fontStream.readingInside = ReadingInside::data;
  readFontData(descriptorSize);
  CharacterDescriptor descriptor{};
  // The copy is needed because reading the raster overwrites glyphBuffer from its start.
  std::copy_n(stream.glyphBuffer.begin(), descriptorSize, descriptor.begin());

  const int leftOffset = wordAt(descriptor, 6);
  const int topOffset = wordAt(descriptor, 8);
  const int width = wordAt(descriptor, 10);
  const int height = wordAt(descriptor, 12);
  const int bytesPerRow = (width + 7) / 8;
  const int rasterSize = bytesPerRow * height;
  // The command number covers descriptor and raster. A character 10 wide and 12 high has 2 bytes
  // per row, so 24 + 16 = 40; turned, it has 10 rows of 2 bytes, and 36 is sent.
  if (rasterSize + static_cast<int>(descriptorSize) != stream.commandNumber) {
    illegalDataLength(descriptor);
  }
  const int newBytesPerRow = (height + 7) / 8;
  const int newRasterSize = newBytesPerRow * width;
  // Both sizes are checked because padding differs after the turn: one row of 2100 dots takes 263
  // bytes, but 2100 once turned.
  if (width <= 0 || height <= 0 || rasterSize > static_cast<int>(glyphBufferSize) ||
      newRasterSize > static_cast<int>(glyphBufferSize)) {
    illegalCharacterSize(descriptor);
  }

  readFontData(static_cast<std::size_t>(rasterSize));
  fontStream.readingInside = ReadingInside::commandLevel;
  rotateRaster(width, height);

  // sendCommand takes the number from fontStream, so the new length must be stored before the
  // call.
  stream.commandNumber = static_cast<std::int16_t>(newRasterSize + static_cast<int>(descriptorSize));
  sendCommand();
  descriptor[4] = 1;  // landscape
  // A quarter turn takes the point (x, y) to (-y, x): the old top edge becomes the left edge and
  // the old right edge the top. Left 2, top 9 and width 10 give left -9 and top 12.
  putWord(descriptor, 6, -topOffset);
  putWord(descriptor, 8, leftOffset + width);
  putWord(descriptor, 10, height);
  putWord(descriptor, 12, width);
  sendBytes(descriptor.data(), descriptorSize);
  sendBytes(stream.rotatedBuffer.data(), static_cast<std::size_t>(newRasterSize));
}

}  // namespace

// This is more than a test: with the block used up it loads the next one, overwriting printBuffer.
bool fontAtEnd() {
  if (fontStream.readPosition > fontStream.blockLength) {
    readNextBlock();
  }
  return fontStream.blockLength == 0;
}

std::uint8_t readFontByte() {
  if (fontAtEnd()) {
    unexpectedEnd();
  }
  return printBuffer[fontStream.readPosition++ - 1];
}

// Fills glyphBuffer from its start, across block borders if need be: 40 bytes with 10 left in the
// block are copied as 10 and then 30. The count must not exceed glyphBufferSize.
void readFontData(std::size_t count) {
  FontStream& stream = fontStream;
  std::size_t filled = 0;
  while (filled < count) {
    if (fontAtEnd()) {
      unexpectedEnd();
    }
    const std::size_t piece = std::min(count - filled, bytesLeftInBlock());
    std::memcpy(stream.glyphBuffer.data() + filled, printBuffer.data() + stream.readPosition - 1, piece);
    stream.readPosition = static_cast<std::uint16_t>(stream.readPosition + piece);
    filled += piece;
  }
}

// Expects the ESC to have been read already. Everything before the first digit is the prefix, and
// the first byte after the digits is the terminator.
void readCommand() {
  FontStream& stream = fontStream;
  fontStream.readingInside = ReadingInside::command;
  stream.commandPrefix.clear();
  stream.commandNumber = 0;
  std::uint8_t byte = readFontByte();
  while (byte < '0' || byte > '9') {
    stream.commandPrefix.append(static_cast<char>(byte));  // only the first five stay
    byte = readFontByte();
  }
  // The number as read is kept apart, held below a billion, so that a number
  // beyond 32767 can still be shown in the diagnostic.
  std::int64_t numberAsRead = 0;
  while (byte >= '0' && byte <= '9') {
    // The cap prevents overflow on a long row of digits and still lies above 32767, so the check
    // at the end catches it.
    numberAsRead = std::min<std::int64_t>(numberAsRead * 10 + (byte - '0'), 999999999);
    if (numberAsRead <= 32767) {
      stream.commandNumber = static_cast<std::int16_t>(numberAsRead);
    }
    byte = readFontByte();
  }
  stream.commandTerminator = byte;
  fontStream.readingInside = ReadingInside::commandLevel;
  // Checked only now so that the terminator is known and can be shown.
  if (numberAsRead > 32767) {
    commandNumberTooLarge(numberAsRead);
  }
}

void sendCommand() {
  const FontStream& stream = fontStream;
  sendByte(escape);
  sendRaw(stream.commandPrefix.view());
  const DecimalText number(stream.commandNumber);
  for (char digit : number.view()) {
    sendByte(static_cast<std::uint8_t>(digit));
  }
  sendByte(stream.commandTerminator);
}

// Columns are taken from right to left, and each becomes a row of the result, read from top to
// bottom. Column 9 of a character 10 wide is mask 0x40 in the second byte of each source row.
void rotateRaster(int oldWidth, int oldHeight) {
  FontStream& stream = fontStream;
  const int bytesPerRow = (oldWidth + 7) / 8;
  const int newRasterSize = ((oldHeight + 7) / 8) * oldWidth;
  // The loop only sets bits, so dots left from the previous character have to be cleared first.
  std::fill_n(stream.rotatedBuffer.begin(), newRasterSize, std::uint8_t{0});
  std::size_t output = 0;
  for (int column = oldWidth - 1; column >= 0; --column) {
    const auto mask = static_cast<std::uint8_t>(0x80 >> (column % 8));
    const int sourceByte = column / 8;
    std::uint8_t outputBit = 0x80;
    for (int row = 0; row < oldHeight; ++row) {
      if ((stream.glyphBuffer[row * bytesPerRow + sourceByte] & mask) != 0) {
        stream.rotatedBuffer[output] |= outputBit;
      }
      outputBit = static_cast<std::uint8_t>(outputBit >> 1);
      if (outputBit == 0) {
        outputBit = 0x80;
        ++output;
      }
    }
    // Starts each new row on a whole byte. With 12 old rows the second byte is half filled and is
    // stepped over; with 8 the output has already moved on.
    if (outputBit != 0x80) {
      ++output;
    }
  }
}

// The accepted commands:
//   ESC ) ... / ESC ( ...       font selection                  sent unchanged
//   ESC *c n x                  font ID, character code, control sent unchanged
//   ESC )s26W + 26 bytes        font header                     orientation set to landscape
//   ESC (s n W + n bytes        character download              turned
// and SO and SI between commands, sent unchanged.
void convertFontToLandscape() {
  FontStream& stream = fontStream;
  // Position 1 above length 0 marks the block as used up, so the first fontAtEnd loads the start
  // of this file and not leftovers of the one before.
  stream.readPosition = 1;
  stream.blockLength = 0;
  fontStream.readingInside = ReadingInside::commandLevel;
  for (;;) {
    if (fontAtEnd()) {
      return;
    }
    const std::uint8_t byte = readFontByte();
    if (byte == shiftOut || byte == shiftIn) {
      sendByte(byte);
      continue;
    }
    if (byte != escape) {
      unrecognizedByte(byte);
    }
    readCommand();
    const std::string_view prefix = stream.commandPrefix.view();
    const bool terminatedByW = stream.commandTerminator == 'W';
    // The whole prefix is compared, so ESC (8U passes as a font selection while ESC (s0P, whose
    // prefix is "(s", ends the job.
    if (prefix == ")" || prefix == "(" || prefix == "*c") {
      sendCommand();
    } else if (prefix == ")s" && stream.commandNumber == static_cast<std::int16_t>(fontHeaderSize) &&
               terminatedByW) {
      convertFontHeader();
    } else if (prefix == "(s" && terminatedByW) {
      convertCharacter();
    } else {
      unrecognizedCommand();
    }
  }
}

}  // namespace tarn
