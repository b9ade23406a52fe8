// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/scramble.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/font_fixture.h"

namespace tarn::testing {
namespace {

// Descrambles a file block by block as the download reads it.
std::string descrambled(std::string file) {
  std::uint16_t key = scrambleSeed;
  for (std::size_t start = 0; start < file.size(); start += 4096) {
    const std::size_t length = std::min<std::size_t>(4096, file.size() - start);
    descrambleBlock(reinterpret_cast<std::uint8_t*>(file.data() + start), length, start == 0, key);
  }
  return file;
}

TEST(Scramble, DescramblingUndoesScramblingForEverySize) {
  std::mt19937 random(7);
  for (std::size_t size : {0u, 1u, 100u, 101u, 4096u, 4097u, 10000u}) {
    SCOPED_TRACE(size);
    std::string plain(size, '\0');
    for (char& c : plain) {
      c = static_cast<char>(random());
    }
    if (size > 0) {
      plain[0] = '\x1b';  // font files begin with ESC
    }
    const std::string file = scrambledFile(plain);
    if (size > 200) {
      EXPECT_NE(file, plain);
    }
    EXPECT_EQ(descrambled(file), plain);
  }
}

TEST(Scramble, OnlyEveryFourthByteFromOffsetHundredChanges) {
  const std::string plain = "\x1b" + std::string(4999, 'a');
  const std::string file = scrambledFile(plain);
  for (std::size_t offset = 0; offset < plain.size(); ++offset) {
    if (offset < 100 || offset % 4 != 0) {
      ASSERT_EQ(file[offset], plain[offset]) << offset;
    }
  }
}

TEST(Scramble, KeyUpdateByHand) {
  // key 0x1234: 0x12 * 0x12 = 0x0144, 0x34 * 0x34 = 0x0A90, plain 0x41 * 4 = 0x0104.
  EXPECT_EQ(nextScrambleKey(0x1234, 0x41), 0x0144 ^ 0x0A90 ^ 0x0104);
  // The squares reach 65025 and still fit: 0xFF * 0xFF = 0xFE01.
  EXPECT_EQ(nextScrambleKey(0xFF00, 0x00), 0xFE01);
  EXPECT_EQ(nextScrambleKey(0xFFFF, 0xFF), 0xFE01 ^ 0xFE01 ^ 0x03FC);
}

TEST(Scramble, DescrambleBlockByHand) {
  // One block that is not the first: byte 0 under the key's low byte, byte 4 under the next key.
  std::uint8_t block[6] = {0x00, 0x11, 0x22, 0x33, 0x00, 0x55};
  std::uint16_t key = 0x1234;
  descrambleBlock(block, 6, false, key);
  EXPECT_EQ(block[0], 0x34);
  const std::uint16_t second = nextScrambleKey(0x1234, 0x34);
  EXPECT_EQ(block[4], second & 0xFF);
  EXPECT_EQ(block[1], 0x11);
  EXPECT_EQ(key, nextScrambleKey(second, static_cast<std::uint8_t>(second & 0xFF)));
}

TEST(Scramble, TheFirstByteOfAFileAlwaysBecomesEscape) {
  std::uint8_t block[3] = {'X', 'Y', 'Z'};
  std::uint16_t key = scrambleSeed;
  descrambleBlock(block, 3, true, key);
  EXPECT_EQ(block[0], 27);
  EXPECT_EQ(block[1], 'Y');
  EXPECT_EQ(key, scrambleSeed);
}

}  // namespace
}  // namespace tarn::testing
