// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tarn::view {

// Positions on the page are kept in 1/7200 inch, the finest unit a PCL
// printer works in: a 300 dpi dot is 24 units, a quarter dot 6, a decipoint
// 10, and three quarters of a 50-dot line (37.5 dots) is a whole number.
using Units = std::int64_t;

inline constexpr Units unitsPerInch = 7200;
inline constexpr Units unitsPerDot = 24;        // one PCL unit at 300 dpi
inline constexpr Units unitsPerQuarterDot = 6;  // font pitch and delta X
inline constexpr Units unitsPerDecipoint = 10;  // ESC &a n H, ESC &a n V
inline constexpr Units unitsPerVmiStep = 150;   // ESC &l n C counts 1/48 inch

constexpr Units dots(std::int64_t count) { return count * unitsPerDot; }

// Floor division that rounds towards minus infinity for negative dividends.
constexpr std::int64_t floorDivide(std::int64_t dividend, std::int64_t divisor) {
  const std::int64_t quotient = dividend / divisor;
  return (dividend % divisor != 0 && ((dividend < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

// A half-open rectangle [left, right) x [top, bottom) in units, y downwards.
struct Rectangle {
  Units left = 0;
  Units top = 0;
  Units right = 0;
  Units bottom = 0;

  constexpr bool empty() const { return right <= left || bottom <= top; }
  constexpr bool contains(const Rectangle& other) const {
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
  }
  constexpr Rectangle intersection(const Rectangle& other) const {
    return {other.left > left ? other.left : left, other.top > top ? other.top : top,
            other.right < right ? other.right : right, other.bottom < bottom ? other.bottom : bottom};
  }
};

}  // namespace tarn::view
