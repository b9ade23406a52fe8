// SPDX-License-Identifier: GPL-3.0-or-later
// The raster row encodings: unencoded, run-length, PackBits, delta row.

#include <algorithm>

#include "raster_graphics.h"

namespace tarn::view {

namespace {

// Puts bytes into a row one after another; those past its end are dropped
// and only remembered when they held ink.
class RowWriter {
 public:
  explicit RowWriter(std::span<std::uint8_t> row) : row_(row) {}

  void put(std::uint8_t byte) { repeat(byte, 1); }

  void repeat(std::uint8_t byte, std::size_t count) {
    const std::size_t room = next_ < row_.size() ? std::min(count, row_.size() - next_) : 0;
    if (room > 0) std::fill_n(row_.subspan(next_).begin(), room, byte);
    if (room < count && byte != 0) inkDropped_ = true;
    next_ += count;
  }

  // Leaves bytes as they are (the seed row's, in delta row).
  void skip(std::size_t count) { next_ += count; }

  bool inkDropped() const { return inkDropped_; }

 private:
  std::span<std::uint8_t> row_;
  std::size_t next_ = 0;
  bool inkDropped_ = false;
};

// Mode 1: pairs of a repeat count less one and the byte; an odd byte at the
// end has nothing to repeat and is ignored.
void runLength(std::span<const std::uint8_t> data, RowWriter& writer) {
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) writer.repeat(data[at + 1], data[at] + 1u);
}

// Mode 2: a control byte n of 0..127 is followed by n + 1 literal bytes,
// one of 129..255 by a byte repeated 257 - n times; 128 does nothing. A run
// cut off by the end of the data gives what there is.
void packBits(std::span<const std::uint8_t> data, RowWriter& writer) {
  std::size_t at = 0;
  while (at < data.size()) {
    const unsigned control = data[at++];
    if (control < 128) {
      const std::size_t literal = std::min<std::size_t>(control + 1, data.size() - at);
      for (std::size_t index = 0; index < literal; ++index) writer.put(data[at + index]);
      at += literal;
    } else if (control > 128) {
      if (at == data.size()) break;
      writer.repeat(data[at++], 257 - control);
    }
  }
}

// Mode 3: each command byte says how many bytes to replace (its top three
// bits, less one) and how far past the last replaced byte they start (its
// low five bits; 31 says that offset bytes follow and add up until one
// below 255). The bytes not replaced keep the seed row's values.
void deltaRow(std::span<const std::uint8_t> data, RowWriter& writer) {
  std::size_t at = 0;
  while (at < data.size()) {
    const unsigned command = data[at++];
    const std::size_t count = (command >> 5) + 1;
    std::size_t offset = command & 31u;
    if (offset == 31) {
      for (;;) {
        if (at == data.size()) return;
        const unsigned more = data[at++];
        offset += more;
        if (more != 255) break;
      }
    }
    writer.skip(offset);
    for (std::size_t index = 0; index < count && at < data.size(); ++index) writer.put(data[at++]);
  }
}

}  // namespace

bool decodeRasterRow(int mode, std::span<const std::uint8_t> data, std::span<std::uint8_t> row) {
  if (mode != 3) std::fill(row.begin(), row.end(), std::uint8_t{0});
  RowWriter writer(row);
  switch (mode) {
    case 0:
      for (const std::uint8_t byte : data) writer.put(byte);
      break;
    case 1:
      runLength(data, writer);
      break;
    case 2:
      packBits(data, writer);
      break;
    case 3:
      deltaRow(data, writer);
      break;
    default:
      break;
  }
  return writer.inkDropped();
}

}  // namespace tarn::view
