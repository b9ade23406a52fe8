// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarn {

// The code page 866 form of a character beyond ASCII: the character itself
// (exact), or its nearest equivalent, a few bytes such as "<<" for the
// guillemet. Some characters have an empty form: they print as nothing.
struct CodePageForm {
  char32_t codePoint = 0;
  std::uint8_t exact = 0;
  std::uint8_t length = 0;
  std::array<std::uint8_t, 7> bytes{};
};
constexpr std::size_t longestCodePageForm = 7;

// The form of a code point beyond ASCII, or nullptr when it has none (it
// prints as "?").
[[nodiscard]] const CodePageForm* codePageFormOf(char32_t codePoint);

// The number of bytes at the start of the text that form one valid UTF-8
// character; 0 when they are not valid UTF-8, -1 when the available bytes
// end inside a character that is valid so far.
[[nodiscard]] int utf8CharacterLength(const std::uint8_t* text, std::size_t available);

// Whether the end of a text is the end of its file or only of the piece of
// it at hand.
enum class TextEnd { endOfFile, cut };

struct Utf8Decoded {
  std::size_t used = 0;       // input bytes converted
  std::size_t produced = 0;   // code page 866 bytes written
  std::int64_t replaced = 0;  // characters and bytes written as "?"
};

// What the conversion does on the way besides converting, so that the text
// goes over once: with dropEscapes, every ESC byte is left out.
struct Utf8Rules {
  bool dropEscapes = false;
};

// How the conversion takes its runs: ASCII a word (eight bytes) at a time;
// or, with the SSSE3 byte shuffle, ASCII and two-byte Cyrillic letters
// sixteen bytes at a time; or, with AVX2, thirty-two at a time. All give the
// same bytes.
enum class Utf8Method : std::uint8_t { words, sixteenBytes, thirtyTwoBytes };

// Whether the processor the program runs on can use the method.
[[nodiscard]] bool processorHas(Utf8Method method);

// Converts UTF-8 to code page 866: every character to its form, "?" for a
// character with none, and "?" for each byte that is not part of a valid
// character (an overlong form, a surrogate, a stray continuation byte, a
// character cut by the end of the file). Stops when the input is used up,
// when the output has less room than the longest form, or, when the input
// is a cut piece, in front of a character that its end cuts. Takes the
// widest method the processor has.
[[nodiscard]] Utf8Decoded decodeUtf8(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                                     std::size_t outputRoom, TextEnd end, const Utf8Rules& rules = {});

// The same by the method given, which the processor must have: for the
// tests, which hold every method to the same bytes.
[[nodiscard]] Utf8Decoded decodeUtf8With(Utf8Method method, const std::uint8_t* input,
                                         std::size_t inputLength, std::uint8_t* output,
                                         std::size_t outputRoom, TextEnd end, const Utf8Rules& rules = {});

}  // namespace tarn
