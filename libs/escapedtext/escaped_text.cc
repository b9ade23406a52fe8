// SPDX-License-Identifier: GPL-3.0-or-later
#include "escapedtext/escaped_text.h"

#include <cstdint>

namespace tarn::text {

namespace {

void appendHex(std::string& text, std::uint8_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  text += "\\x";
  text += digits[byte >> 4];
  text += digits[byte & 0xF];
}

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at the start of `bytes`
// that is no control character, or 0.
std::size_t printableCharacterLength(std::string_view bytes) {
  const auto at = [&](std::size_t index) { return static_cast<std::uint8_t>(bytes[index]); };
  const std::uint8_t lead = at(0);
  std::size_t length = 0;
  char32_t character = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t index = 1; index < length; ++index) {
    if (!isContinuation(at(index))) return 0;
    character = character << 6 | (at(index) & 0x3F);
  }
  // Overlong forms, surrogates and the C1 controls are refused.
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (character < smallest[length] || character > 0x10FFFF) return 0;
  if (character >= 0xD800 && character <= 0xDFFF) return 0;
  if (character <= 0x9F) return 0;
  return length;
}

}  // namespace

std::string escapedText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t next = 0;
  while (next < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[next]);
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
      ++next;
    } else if (const std::size_t length = byte >= 0x80 ? printableCharacterLength(bytes.substr(next)) : 0;
               length > 0) {
      text.append(bytes.substr(next, length));
      next += length;
    } else {
      appendHex(text, byte);
      ++next;
    }
  }
  return text;
}

}  // namespace tarn::text
