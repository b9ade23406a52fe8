// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/raster_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "pclraster/row_encoding.h"

namespace tarn::pclraster {
namespace {

constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t formFeed = 0x0C;

// Room for the longest command head: ESC "*b" n "y" m "m" n "W".
constexpr std::size_t commandHeadRoom = 40;

// A command being put together in a fixed buffer.
struct CommandText {
  std::array<std::uint8_t, 96> bytes{};
  std::size_t length = 0;

  void add(std::string_view text) {
    for (char character : text) bytes[length++] = static_cast<std::uint8_t>(character);
  }
  void add(long number) {
    char* start = reinterpret_cast<char*>(bytes.data() + length);
    const auto result = std::to_chars(start, reinterpret_cast<char*>(bytes.data() + bytes.size()), number);
    length += static_cast<std::size_t>(result.ptr - start);
  }
};

void send(RasterWriter& writer, std::span<const std::uint8_t> bytes) {
  writer.counts.bytes += static_cast<long>(bytes.size());
  if (writer.sink) writer.sink(bytes);
}

void send(RasterWriter& writer, const CommandText& text) {
  send(writer, std::span(text.bytes.data(), text.length));
}

std::size_t digitCount(std::size_t number) {
  std::size_t digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

// What a row costs in a mode: the data, the digits of its length and, when
// the printer is in another mode, the two bytes of n "m" joined to the
// transfer command.
std::size_t rowCost(std::size_t dataLength, int mode, int currentMode) {
  return dataLength + digitCount(dataLength) + (mode == currentMode ? 0 : 2);
}

}  // namespace

// ESC "E": the reset before the job, which also leaves compression at mode 0.
void startJob(RasterWriter& writer, ByteSink sink) {
  writer.sink = std::move(sink);
  writer.counts = RasterCounts{};
  writer.compression = 0;
  writer.pageOpen = false;
  CommandText text;
  text.bytes[text.length++] = escape;
  text.add("E");
  send(writer, text);
}

// ESC "&l" copies "x" size "a" orientation "o" 0 "E"
// ESC "*t" resolution "R" ESC "*r0f" width "S" ESC "*p0x0Y" ESC "*r1A"
//
// The page size (2 Letter, 26 A4) comes before the orientation and the top
// margin, since both the size and the orientation reset the margins. With a
// top margin of 0 the cursor's row 0 is the logical page's top edge, so
// ESC "*p0x0Y" puts the first raster row at the top left of the logical page.
// Presentation 0 lays the rows along the page's orientation: a landscape
// page's rows run along the long edge. The source width clips anything past
// the image's width; ESC "*r1A" starts the graphics at the cursor.
void startPage(RasterWriter& writer, const PageSetup& setup) {
  if (writer.pageOpen) endPage(writer);
  writer.setup = setup;
  // Only 300 and 600 dots per inch are made; any other figure is taken as 300.
  writer.setup.resolution = setup.resolution == 600 ? 600 : 300;
  writer.setup.copies = std::clamp(setup.copies, 1, 999);
  writer.setup.widthDots = std::max(setup.widthDots, 0);
  writer.setup.heightDots = std::max(setup.heightDots, 0);
  writer.rowBytes = (writer.setup.widthDots + 7) / 8;
  writer.rowsTaken = 0;
  writer.blankRowsPending = 0;
  writer.pageOpen = true;

  const auto bytes = static_cast<std::size_t>(writer.rowBytes);
  writer.seedRow.assign(bytes, 0);
  writer.row.assign(bytes, 0);
  writer.packBits.resize(packBitsBound(bytes));
  writer.delta.resize(deltaBound(bytes));
  writer.command.resize(commandHeadRoom + std::max(writer.packBits.size(), writer.delta.size()));

  CommandText text;
  text.bytes[text.length++] = escape;
  text.add("&l");
  text.add(static_cast<long>(writer.setup.copies));
  text.add("x");
  text.add(writer.setup.paper == Paper::a4 ? "26a" : "2a");
  text.add(writer.setup.orientation == Orientation::landscape ? "1o" : "0o");
  text.add("0E");
  text.bytes[text.length++] = escape;
  text.add("*t");
  text.add(static_cast<long>(writer.setup.resolution));
  text.add("R");
  text.bytes[text.length++] = escape;
  text.add("*r0f");
  text.add(static_cast<long>(writer.setup.widthDots));
  text.add("S");
  text.bytes[text.length++] = escape;
  text.add("*p0x0Y");
  text.bytes[text.length++] = escape;
  text.add("*r1A");
  send(writer, text);
}

// ESC "*b" [blank "y"] [mode "m"] n "W" and n bytes of data.
//
// White rows are only counted; the next row that has black sends them as one
// vertical move joined to its transfer, which also clears the seed row. Each
// row goes in the mode that costs fewer bytes, the change of mode counted, so
// the printer changes mode only when that pays; a tie keeps the current mode.
void writeRow(RasterWriter& writer, std::span<const std::uint8_t> row) {
  if (!writer.pageOpen || writer.rowsTaken >= writer.setup.heightDots) return;
  ++writer.rowsTaken;
  const auto bytes = static_cast<std::size_t>(writer.rowBytes);
  const std::size_t taken = std::min(bytes, row.size());
  std::copy_n(row.begin(), taken, writer.row.begin());
  std::fill(writer.row.begin() + static_cast<std::ptrdiff_t>(taken), writer.row.end(), 0);
  // The bits past the width in the last byte are padding, sent white.
  if (const int spare = writer.setup.widthDots % 8; spare != 0 && bytes > 0) {
    writer.row[bytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> spare);
  }
  if (std::all_of(writer.row.begin(), writer.row.end(), [](std::uint8_t byte) { return byte == 0; })) {
    ++writer.blankRowsPending;
    ++writer.counts.blankRows;
    return;
  }
  if (writer.blankRowsPending > 0) std::fill(writer.seedRow.begin(), writer.seedRow.end(), 0);

  const std::size_t packBitsLength = encodePackBits(writer.row, writer.packBits);
  const std::size_t deltaLength = encodeDelta(writer.row, writer.seedRow, writer.delta);
  const std::size_t packBitsCost = rowCost(packBitsLength, 2, writer.compression);
  const std::size_t deltaCost = rowCost(deltaLength, 3, writer.compression);
  int mode = 0;
  if (packBitsCost != deltaCost) {
    mode = packBitsCost < deltaCost ? 2 : 3;
  } else {
    mode = writer.compression == 3 ? 3 : 2;
  }
  const std::span<const std::uint8_t> data = mode == 2 ? std::span(writer.packBits.data(), packBitsLength)
                                                       : std::span(writer.delta.data(), deltaLength);

  CommandText head;
  head.bytes[head.length++] = escape;
  head.add("*b");
  if (writer.blankRowsPending > 0) {
    head.add(static_cast<long>(writer.blankRowsPending));
    head.add("y");
    writer.blankRowsPending = 0;
  }
  if (mode != writer.compression) {
    head.add(static_cast<long>(mode));
    head.add("m");
    writer.compression = mode;
    ++writer.counts.modeChanges;
  }
  head.add(static_cast<long>(data.size()));
  head.add("W");
  std::copy_n(head.bytes.begin(), head.length, writer.command.begin());
  std::copy(data.begin(), data.end(), writer.command.begin() + static_cast<std::ptrdiff_t>(head.length));
  send(writer, std::span(writer.command.data(), head.length + data.size()));
  ++(mode == 2 ? writer.counts.packBitsRows : writer.counts.deltaRows);
  std::swap(writer.seedRow, writer.row);
}

// ESC "*rC" FF: the end of the graphics, which also sets compression back to
// mode 0, and the page out. White rows at the foot of the page need no move.
void endPage(RasterWriter& writer) {
  if (!writer.pageOpen) return;
  writer.blankRowsPending = 0;
  writer.pageOpen = false;
  writer.compression = 0;
  CommandText text;
  text.bytes[text.length++] = escape;
  text.add("*rC");
  text.bytes[text.length++] = formFeed;
  send(writer, text);
}

// The printer never saw the page: compression is where the last whole page
// left it, mode 0 after its ESC "*rC".
void dropPage(RasterWriter& writer) {
  writer.pageOpen = false;
  writer.blankRowsPending = 0;
  writer.compression = 0;
}

// ESC "E": the reset after the job, so the next job finds the printer's
// defaults whatever this one set.
void endJob(RasterWriter& writer) {
  endPage(writer);
  CommandText text;
  text.bytes[text.length++] = escape;
  text.add("E");
  send(writer, text);
}

}  // namespace tarn::pclraster
