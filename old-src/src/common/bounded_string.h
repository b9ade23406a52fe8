// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarn {

// A byte string with a fixed capacity. Every assignment and every append is
// cut to the capacity: the cut is part of the behaviour (arguments of 60
// bytes, lines of 255, the 80-byte fatal message).
template <std::size_t Capacity>
class BoundedString {
  static_assert(Capacity > 0, "a bounded string holds at least one byte");

 public:
  constexpr BoundedString() = default;
  constexpr BoundedString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

  constexpr void clear() { length_ = 0; }
  constexpr void assign(std::string_view text) {
    length_ = 0;
    append(text);
  }
  constexpr void append(std::string_view text) {
    const std::size_t count = text.size() < Capacity - length_ ? text.size() : Capacity - length_;
    std::copy_n(text.data(), count, bytes_.data() + length_);
    length_ += count;
  }
  constexpr void append(char c) {
    if (length_ < Capacity) {
      bytes_[length_++] = c;
    }
  }
  template <std::size_t Other>
  constexpr void append(const BoundedString<Other>& other) {
    append(other.view());
  }

  [[nodiscard]] constexpr std::size_t size() const { return length_; }
  [[nodiscard]] constexpr bool empty() const { return length_ == 0; }
  [[nodiscard]] static constexpr std::size_t capacity() { return Capacity; }
  [[nodiscard]] constexpr bool full() const { return length_ == Capacity; }
  // Positions count from 0 here.
  [[nodiscard]] constexpr char operator[](std::size_t position) const { return bytes_[position]; }
  constexpr void set(std::size_t position, char c) { bytes_[position] = c; }
  [[nodiscard]] constexpr char back() const { return bytes_[length_ - 1]; }
  [[nodiscard]] constexpr std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t length_ = 0;
};

// The decimal digits of a number, with a minus sign when it is negative and
// no leading zeros or blanks ("0" for zero).
class DecimalText {
 public:
  constexpr explicit DecimalText(std::int64_t value) {
    std::array<char, 20> reversed{};
    std::size_t count = 0;
    // Work on the negative side so that the most negative value needs no special case.
    std::int64_t rest = value < 0 ? value : -value;
    do {
      reversed[count++] = static_cast<char>('0' - rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (value < 0) {
      digits_[length_++] = '-';
    }
    while (count > 0) {
      digits_[length_++] = reversed[--count];
    }
  }
  [[nodiscard]] constexpr std::string_view view() const { return {digits_.data(), length_}; }

 private:
  std::array<char, 21> digits_{};
  std::size_t length_ = 0;
};

// The lowest digitCount hexadecimal digits of a number, upper case, high
// digit first ("1B" for 27 with two digits, "0002" for 2 with four).
class HexText {
 public:
  constexpr HexText(std::uint32_t value, std::size_t digitCount) : length_(digitCount < 8 ? digitCount : 8) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (std::size_t i = length_; i-- > 0; value >>= 4) {
      digits_[i] = hexDigits[value & 0x0F];
    }
  }
  [[nodiscard]] constexpr std::string_view view() const { return {digits_.data(), length_}; }

 private:
  std::array<char, 8> digits_{};
  std::size_t length_;
};

}  // namespace tarn
