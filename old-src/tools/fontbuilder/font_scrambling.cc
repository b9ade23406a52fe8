// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_scrambling.h"

#include <algorithm>

#include "fonts/scramble.h"

namespace tarn::fontbuilder {

namespace {

// Applies one block operation to a font file in place, with one key variable seeded before the
// first block and handed to each in turn; the last may be shorter, so 5000 bytes make blocks of
// 4096 and 904.
template <typename BlockOperation>
void forEachBlock(std::vector<std::uint8_t>& file, BlockOperation operation) {
  std::uint16_t key = tarn::scrambleSeed;
  for (std::size_t start = 0; start < file.size(); start += fontBlockSize) {
    const std::size_t length = std::min(fontBlockSize, file.size() - start);
    operation(file.data() + start, length, start == 0, key);
  }
}

}  // namespace

void scrambleFontFile(std::vector<std::uint8_t>& file) { forEachBlock(file, tarn::scrambleBlock); }

void descrambleFontFile(std::vector<std::uint8_t>& file) { forEachBlock(file, tarn::descrambleBlock); }

}  // namespace tarn::fontbuilder
