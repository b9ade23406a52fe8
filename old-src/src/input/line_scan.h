// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// The position of the first CR, ^Z or FF among the first count bytes, or
// count when there is none: the bytes at which the reader must look again
// while it takes a line's text. One pass over the bytes, sixteen at a time:
// it reads up to lineScanSlack bytes beyond count, which the caller's buffer
// must hold (their values do not matter).
constexpr std::size_t lineScanSlack = 16;
[[nodiscard]] std::size_t findLineStop(const std::uint8_t* bytes, std::size_t count);

}  // namespace tarn
