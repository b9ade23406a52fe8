// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclraster/row_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster_decoder.h"

namespace tarn::pclraster {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the two row encoders in two ways: against encodings written out by hand, and by decoding
// 3000 generated rows back to the original. The helpers packBits and delta give the encoder a
// buffer of its bound's size and then cut it to the length the encoder returns, so that whole byte
// vectors can be compared. Each table runs to its end even when a case fails, because its checks
// are EXPECT and not ASSERT.
Bytes packBits(const Bytes& row) {
  Bytes out(packBitsBound(row.size()));
  out.resize(encodePackBits(row, out));
  return out;
}

// The seed is the row that the changes are counted against; the decoder has to start from the same
// bytes.
Bytes delta(const Bytes& row, const Bytes& seed) {
  Bytes out(deltaBound(row.size()));
  out.resize(encodeDelta(row, seed, out));
  return out;
}

Bytes counting(int from, int count) {
  Bytes bytes;
  for (int value = from; value < from + count; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PackBits, EncodesKnownRows) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes encoded;
  };
  // A control byte up to 0x7F announces that many plus one literal bytes; one from 0x81 repeats
  // the next byte 257 minus its value times. So 130 equal bytes become 0x81 (128 copies) and 0xFF
  // (2 copies). The pair in 1, 2, 2, 3 stays in the literal: 5 bytes, where splitting would take
  // 6.
  const std::vector<Case> cases{
      {"empty row", {}, {}},
      {"white row", {0, 0, 0}, {}},
      {"one byte", {5}, {0x00, 5}},
      {"two equal bytes alone", {5, 5}, {0xFF, 5}},
      {"three equal bytes", {5, 5, 5}, {0xFE, 5}},
      {"literal", {1, 2, 3}, {0x02, 1, 2, 3}},
      {"pair inside a literal", {1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},
      {"pair before a literal", {7, 7, 1, 2}, {0xFF, 7, 0x01, 1, 2}},
      {"run between literals", {1, 9, 9, 9, 2}, {0x00, 1, 0xFE, 9, 0x00, 2}},
      {"white inside, trailing white dropped",
       {0xAA, 0, 0, 0, 0xBB, 0, 0},
       {0x00, 0xAA, 0xFE, 0, 0x00, 0xBB}},
      {"run longer than 128", Bytes(130, 0xAA), {0x81, 0xAA, 0xFF, 0xAA}},
      {"literal longer than 128", counting(1, 129), joined({{0x7F}, counting(1, 128), {0x00, 129}})},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(packBits(row.row), row.encoded);
  }
}

TEST(DeltaRow, EncodesKnownRows) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes seed;
    Bytes encoded;
  };
  // A row of zeros with one byte set; the position must be below the size, as the index is not
  // checked.
  auto changedAt = [](std::size_t size, std::size_t at, std::uint8_t value) {
    Bytes row(size, 0);
    row[at] = value;
    return row;
  };
  // The top three bits of a command hold the count of replaced bytes less one, the low five the
  // offset: 0x21 is two bytes at offset 1. A low part of 31 adds further offset bytes, up to and
  // including the first that is not 0xFF, so 300 is 31 + 255 + 14. Offsets after the first count
  // from the end of the previous replacement.
  const std::vector<Case> cases{
      {"equal rows", {1, 2, 3}, {1, 2, 3}, {}},
      {"first byte", {9, 0, 0}, {0, 0, 0}, {0x00, 9}},
      {"byte cleared", {0, 0, 0}, {0, 7, 0}, {0x01, 0}},
      {"nine changed bytes", counting(1, 9), Bytes(9, 0), joined({{0xE0}, counting(1, 8), {0x00, 9}})},
      {"offset 30", changedAt(400, 30, 4), Bytes(400, 0), {0x1E, 4}},
      {"offset 31", changedAt(400, 31, 4), Bytes(400, 0), {0x1F, 0x00, 4}},
      {"offset 285", changedAt(400, 285, 4), Bytes(400, 0), {0x1F, 0xFE, 4}},
      {"offset 286", changedAt(400, 286, 4), Bytes(400, 0), {0x1F, 0xFF, 0x00, 4}},
      {"offset 300", changedAt(400, 300, 4), Bytes(400, 0), {0x1F, 0xFF, 0x0E, 4}},
      {"offset after a replacement", {0, 0, 1, 0, 0, 2, 0}, Bytes(7, 0), {0x02, 1, 0x02, 2}},
      {"two-byte replacement", {0, 5, 6, 0}, {0, 0, 0, 0}, {0x21, 5, 6}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(delta(row.row, row.seed), row.encoded);
  }
}

// Rows of every texture, from white to noise, through both encoders and
// back through the test's own decoder; the encodings stay within the bounds
// the writer sizes its buffers by.
TEST(RowEncodings, RoundTripRandomRows) {
  // The fixed seed gives the same rows on every run, so a failing trial number can be reproduced.
  std::mt19937 random(20261222);
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    // From 1 to 700 bytes, enough to pass the 128-byte run limit and the offset steps at 31 and
    // 286.
    const std::size_t size = 1 + random() % 700;
    const int texture = trial % 5;
    Bytes row(size, 0);
    Bytes seed(size, 0);
    for (std::size_t index = 0; index < size; ++index) {
      switch (texture) {
        case 0:
          row[index] = static_cast<std::uint8_t>(random());
          break;
        case 1:
          row[index] = random() % 20 == 0 ? static_cast<std::uint8_t>(random()) : 0;
          break;
        case 2:
          // The divisor is drawn anew for each byte, which makes ragged stripes: at index 40 a
          // divisor of 40 gives 0xFF and a divisor of 2 gives 0.
          row[index] = static_cast<std::uint8_t>(index / (1 + random() % 40) % 2 ? 0xFF : 0);
          break;
        case 3:
          row[index] = static_cast<std::uint8_t>(random() % 3);
          break;
        default:
          // No two neighbours are equal, so there are no runs to pack.
          row[index] = static_cast<std::uint8_t>(index % 2 ? 0x55 : 0xAA);
          break;
      }
      // At least about three bytes in four match the row, which leaves gaps between the changes.
      seed[index] = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : row[index];
    }
    const Bytes packed = packBits(row);
    const Bytes changes = delta(row, seed);
    EXPECT_LE(packed.size(), packBitsBound(size));
    EXPECT_LE(changes.size(), deltaBound(size));
    // The filler is not white, so dropped trailing zeros show up unless the decoder writes them
    // back.
    testing::Row decoded(size, 0xEE);
    ASSERT_EQ(testing::decodePackBits(packed, decoded), "");
    EXPECT_EQ(decoded, row);
    // Delta decoding works in place, replacing bytes of the seed row.
    decoded = seed;
    ASSERT_EQ(testing::decodeDelta(changes, decoded), "");
    EXPECT_EQ(decoded, row);
  }
}

}  // namespace
}  // namespace tarn::pclraster
