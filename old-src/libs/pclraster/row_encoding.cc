// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/row_encoding.h"

#include <algorithm>
#include <cstring>

namespace tarn::pclraster {

// PackBits: a control byte n of 0..127 is followed by n + 1 bytes taken as
// they are; 129..255 by one byte that the printer repeats 257 - n times.
// A repeat pays from three equal bytes on; two equal bytes are a repeat
// only where no literal is open, where they cost the same as a literal and
// leave the next literal its own count.
std::size_t encodePackBits(std::span<const std::uint8_t> row, std::span<std::uint8_t> out) {
  std::size_t length = row.size();
  while (length > 0 && row[length - 1] == 0) --length;
  std::size_t written = 0;
  std::size_t literalAt = 0;      // the control byte of the open literal
  std::size_t literalLength = 0;  // 0: no literal open
  std::size_t index = 0;
  while (index < length) {
    std::size_t run = 1;
    while (index + run < length && run < 128 && row[index + run] == row[index]) ++run;
    if (run >= 3 || (run == 2 && literalLength == 0)) {
      out[written++] = static_cast<std::uint8_t>(257 - run);
      out[written++] = row[index];
      index += run;
      literalLength = 0;
      continue;
    }
    for (std::size_t taken = 0; taken < run; ++taken) {
      if (literalLength == 0 || literalLength == 128) {
        literalAt = written++;
        literalLength = 0;
      }
      out[written++] = row[index++];
      out[literalAt] = static_cast<std::uint8_t>(literalLength++);
    }
  }
  return written;
}

// Delta row: each command byte holds the count of replacement bytes less one
// (1..8) in its top three bits and, in its low five, the offset from the end
// of the previous replacement (from the row's start for the first one). An
// offset of 31 or more writes 31 there and the rest in following bytes, 255
// meaning that another byte adds to it, anything smaller ending it.
std::size_t encodeDelta(std::span<const std::uint8_t> row, std::span<const std::uint8_t> seed,
                        std::span<std::uint8_t> out) {
  const std::size_t length = std::min(row.size(), seed.size());
  std::size_t written = 0;
  std::size_t replacedEnd = 0;
  std::size_t index = 0;
  while (index < length) {
    // Equal stretches, eight bytes at a time where they are long.
    while (index + 8 <= length && std::memcmp(row.data() + index, seed.data() + index, 8) == 0) index += 8;
    if (index < length && row[index] == seed[index]) {
      ++index;
      continue;
    }
    if (index >= length) break;
    std::size_t count = 1;
    while (count < 8 && index + count < length && row[index + count] != seed[index + count]) ++count;
    std::size_t offset = index - replacedEnd;
    out[written++] = static_cast<std::uint8_t>((count - 1) << 5 | std::min<std::size_t>(offset, 31));
    if (offset >= 31) {
      offset -= 31;
      while (offset >= 255) {
        out[written++] = 255;
        offset -= 255;
      }
      out[written++] = static_cast<std::uint8_t>(offset);
    }
    std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(index), count,
                out.begin() + static_cast<std::ptrdiff_t>(written));
    written += count;
    index += count;
    replacedEnd = index;
  }
  return written;
}

}  // namespace tarn::pclraster
