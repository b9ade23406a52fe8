// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/line_spacing.h"

#include <cmath>

namespace tarn {

namespace {

// Turns option text into numbers without rounding on the way. parseRealText keeps the digits apart
// from a power of ten and uses parseIntegerText for the written exponent; roundedProduct then
// multiplies digit by digit, so halves are judged in decimal. Malformed text and results out of
// range come back as nullopt.
std::optional<int> digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  if (value < 0 || value >= base) {
    return std::nullopt;
  }
  return value;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> parseIntegerText(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // A lone sign or "$" ends here too, as does the missing exponent of "1E".
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::int64_t limit = 0x7FFFFFFF;
  std::int64_t value = 0;
  for (char c : text) {
    const std::optional<int> digit = digitValue(c, base);
    if (!digit) {
      return std::nullopt;
    }
    value = value * base + *digit;
    // Capping after each digit keeps the next value * base + digit well inside 64 bits, however
    // long the text is.
    if (value > limit) {
      value = limit + 1;  // too large for any option; keep reading for the syntax check
    }
  }
  return negative ? -value : value;
}

std::optional<DecimalValue> parseRealText(std::string_view text) {
  DecimalValue result;
  std::size_t position = 0;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    result.negative = text[position] == '-';
    ++position;
  }
  bool sawDigit = false;
  bool sawPoint = false;
  int fractionDigits = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (isDecimalDigit(c)) {
      sawDigit = true;
      if (sawPoint) {
        ++fractionDigits;
      }
      // The fraction count above has already seen this zero, so the scale stays right: "0.05"
      // stores the single digit 5 with exponent -2.
      if (result.digitCount == 0 && c == '0') {
        continue;  // a leading zero adds nothing
      }
      if (result.digitCount == result.digits.size()) {
        return std::nullopt;  // cannot happen within a 60-byte argument
      }
      result.digits[result.digitCount++] = static_cast<std::uint8_t>(c - '0');
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
  }
  // A point without digits passes and reads as zero.
  if (!sawDigit && !sawPoint) {
    return std::nullopt;
  }
  int exponent = 0;
  if (position < text.size()) {
    if (text[position] != 'E' && text[position] != 'e') {
      return std::nullopt;
    }
    const std::optional<std::int64_t> written = parseIntegerText(text.substr(position + 1));
    if (!written || *written > 63 || *written < -63) {
      return std::nullopt;
    }
    exponent = static_cast<int>(*written);
  }
  // The stored digits form a whole number, so the fraction digits come off the exponent: "1.25E1"
  // gives 125 and 1 - 2 = -1, which is 12.5.
  result.exponent = exponent - fractionDigits;
  if (result.digitCount == 0) {
    result.exponent = 0;
  }
  return result;
}

// Zero stores no digits, so "-0" does not count as below zero.
bool isBelowZero(const DecimalValue& value) { return value.negative && value.digitCount > 0; }

double toDouble(const DecimalValue& value) {
  double mantissa = 0.0;
  for (std::size_t i = 0; i < value.digitCount; ++i) {
    mantissa = mantissa * 10.0 + value.digits[i];
  }
  const double magnitude = mantissa * std::pow(10.0, value.exponent);
  return value.negative ? -magnitude : magnitude;
}

// Long multiplication on the magnitude; the sign plays no part. For 0.15 times 50, the digits 15
// give 750, stored as 0, 5, 7; two are dropped, leaving 7, and the dropped 5 rounds it up to 8.
std::optional<std::int16_t> roundedProduct(const DecimalValue& value, int factor) {
  // The product of the digits and the factor, least significant digit first.
  std::array<std::uint8_t, 80> product{};
  std::size_t length = 0;
  int carry = 0;
  for (std::size_t i = value.digitCount; i-- > 0;) {
    const int digit = value.digits[i] * factor + carry;
    product[length++] = static_cast<std::uint8_t>(digit % 10);
    carry = digit / 10;
  }
  while (carry > 0) {
    product[length++] = static_cast<std::uint8_t>(carry % 10);
    carry /= 10;
  }
  // Digits below the decimal point are the lowest -exponent ones.
  const int dropped = value.exponent < 0 ? -value.exponent : 0;
  const int zerosAppended = value.exponent > 0 ? value.exponent : 0;
  std::int64_t whole = 0;
  // When every digit is dropped, the first test fails at once and whole stays 0.
  for (std::size_t i = length; i-- > static_cast<std::size_t>(dropped) && i < length;) {
    whole = whole * 10 + product[i];
    if (whole > 32767) {
      return std::nullopt;
    }
  }
  for (int i = 0; i < zerosAppended; ++i) {
    whole *= 10;
    if (whole > 32767) {
      return std::nullopt;
    }
  }
  // Halves go away from zero: the first dropped digit alone decides.
  if (dropped > 0 && dropped <= static_cast<int>(length) && product[dropped - 1] >= 5) {
    ++whole;
  }
  // Rounding up can itself pass the limit, as 32767.5 does.
  if (whole > 32767) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(whole);
}

}  // namespace tarn
