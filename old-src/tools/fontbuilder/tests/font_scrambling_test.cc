// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_scrambling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/scramble.h"

namespace tarn::fontbuilder {
namespace {

// Bytes that begin with ESC, as every font file does.
std::vector<std::uint8_t> sampleFile(std::size_t size) {
  std::vector<std::uint8_t> file(size);
  for (std::size_t index = 0; index < size; ++index) {
    // The values run 7, 138, 18 and so on, and repeat only after 251 bytes, a length that fits
    // neither the step of four nor the block size, so misplaced bytes show up.
    file[index] = static_cast<std::uint8_t>((index * 131 + 7) % 251);
  }
  // The size test keeps the empty sample from being written to.
  if (size > 0) file[0] = 27;
  return file;
}

// The download's own reading: whole blocks of 4096, descrambled in place.
std::vector<std::uint8_t> descrambleAsTheDownloadDoes(std::vector<std::uint8_t> file) {
  std::uint16_t key = tarn::scrambleSeed;
  bool firstBlock = true;
  for (std::size_t start = 0; start < file.size(); start += 4096) {
    tarn::descrambleBlock(file.data() + start, std::min<std::size_t>(4096, file.size() - start), firstBlock,
                          key);
    firstBlock = false;
  }
  return file;
}

TEST(FontScrambling, TheDownloadGetsThePlainFileBack) {
  // The sizes lie around the places where the handling changes: 100 and 101 on either side of the
  // first scrambled offset, 104 just short of the second, 4095 to 4097 around a block's end. 23903
  // makes five full blocks and a part of 3423 bytes.
  for (const std::size_t size : {0u, 1u, 100u, 101u, 104u, 4095u, 4096u, 4097u, 8192u, 23903u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::vector<std::uint8_t> plain = sampleFile(size);
    std::vector<std::uint8_t> scrambled = plain;
    scrambleFontFile(scrambled);
    EXPECT_EQ(descrambleAsTheDownloadDoes(scrambled), plain);
    std::vector<std::uint8_t> again = scrambled;
    descrambleFontFile(again);
    EXPECT_EQ(again, plain);
  }
}

TEST(FontScrambling, TouchesEveryFourthByteFromOffsetOneHundred) {
  const std::vector<std::uint8_t> plain = sampleFile(9000);
  std::vector<std::uint8_t> scrambled = plain;
  scrambleFontFile(scrambled);
  // Offsets 100, 104 and so on up to 8996 make 2225 candidates; the bound below is 2225 * 9 / 10 =
  // 2002, so at least 2003 must change.
  int changed = 0;
  for (std::size_t index = 0; index < plain.size(); ++index) {
    if (index < 100 || index % 4 != 0) {
      ASSERT_EQ(scrambled[index], plain[index]) << "offset " << index;
    } else if (scrambled[index] != plain[index]) {
      ++changed;
    }
  }
  // The key's low byte is rarely zero: nearly every such byte changes.
  EXPECT_GT(changed, (9000 - 100) / 4 * 9 / 10);
}

}  // namespace
}  // namespace tarn::fontbuilder
