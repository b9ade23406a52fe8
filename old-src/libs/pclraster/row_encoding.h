// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarn::pclraster {

// The largest encodings of a row of n bytes, for sizing buffers.
constexpr std::size_t packBitsBound(std::size_t n) { return n + (n + 127) / 128; }
constexpr std::size_t deltaBound(std::size_t n) { return 2 * n + 8; }

// Mode 2, TIFF PackBits, of `row` without its trailing zero bytes (the
// printer pads a short row with white). Writes into `out`, which holds at
// least packBitsBound(row.size()) bytes; returns the bytes written.
std::size_t encodePackBits(std::span<const std::uint8_t> row, std::span<std::uint8_t> out);

// Mode 3, delta row: the bytes of `row` that differ from `seed` (the same
// size). Writes into `out`, which holds at least deltaBound(row.size())
// bytes; returns the bytes written, 0 when the rows are equal.
std::size_t encodeDelta(std::span<const std::uint8_t> row, std::span<const std::uint8_t> seed,
                        std::span<std::uint8_t> out);

}  // namespace tarn::pclraster
