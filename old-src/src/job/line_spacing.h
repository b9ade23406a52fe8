// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn {

// An integer written as the options take it: an optional "+" or "-", then
// decimal digits or "$" and hexadecimal digits, nothing else. Values beyond
// the 32-bit range come back as the nearest bound, which no option admits.
[[nodiscard]] std::optional<std::int64_t> parseIntegerText(std::string_view text);

// A real value exactly as written: its digits and a decimal exponent, so that
// products with a line height are rounded on the decimal value itself
// (0.15 times 50 is 7.5 and goes up to 8, as a user reckons it).
struct DecimalValue {
  std::array<std::uint8_t, 64> digits{};  // most significant first, no leading zeros
  std::size_t digitCount = 0;             // 0 for the value zero
  int exponent = 0;                       // value = digits × 10^exponent
  bool negative = false;
};

// Reads the value of the line-spacing option: an optional sign; decimal digits
// with at most one point among or around them (a digit or the point must be
// there); optionally "E" or "e" and an exponent written like an integer option
// value, of magnitude at most 63. Nothing may follow.
[[nodiscard]] std::optional<DecimalValue> parseRealText(std::string_view text);

[[nodiscard]] bool isBelowZero(const DecimalValue& value);
[[nodiscard]] double toDouble(const DecimalValue& value);

// The value times a whole factor, rounded to the nearest integer with halves
// away from zero; nothing when the result exceeds 32767.
[[nodiscard]] std::optional<std::int16_t> roundedProduct(const DecimalValue& value, int factor);

}  // namespace tarn
