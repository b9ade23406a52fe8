// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarn::view {

// The value field of one parameterised command: an optional sign, digits
// and an optional decimal fraction ("+50", "-1.5", "26", or nothing).
struct CommandValue {
  char sign = 0;         // '+', '-' or 0 when the value had no sign
  bool present = false;  // false when the field held no digits
  double number = 0.0;   // the signed value; 0 when absent

  // Returns the value truncated towards zero.
  long integer() const { return static_cast<long>(number); }
  bool relative() const { return sign != 0; }
};

// One command of a parameterised escape sequence. A combined sequence such as
// ESC "&a5l0R" yields one of these per parameter, each with the sequence's
// parameterised and group characters.
struct ParsedCommand {
  char parameterized = 0;  // '!' .. '/', the character after ESC
  char group = 0;          // '`' .. '~', or 0 when the sequence has none (ESC "(10U")
  char parameter = 0;      // the final letter in upper case, '@' .. '^'
  CommandValue value;
  std::span<const std::uint8_t> data;  // binary data that followed the command
  std::size_t position = 0;            // offset of the sequence's ESC in the stream
};

// Receives what the parser finds, in stream order.
class StreamEvents {
 public:
  virtual ~StreamEvents() = default;
  // Every byte outside an escape sequence, control bytes included.
  virtual void onText(std::uint8_t byte, std::size_t position) = 0;
  // ESC followed by one character in '0' .. '~', such as ESC "E".
  virtual void onTwoCharacterCommand(char command, std::size_t position) = 0;
  virtual void onCommand(const ParsedCommand& command) = 0;
  // A sequence that breaks the grammar; the parser resumes after it.
  virtual void onMalformed(std::string_view problem, std::size_t position) = 0;
};

// Returns true for the commands that carry binary data of `value` bytes:
// every "W" (font headers, character downloads, raster data and the like)
// and ESC "&p" n "X", transparent print data.
bool carriesData(char parameterized, char group, char parameter);

// Walks the whole stream once and reports its text and commands.
void parseStream(std::span<const std::uint8_t> stream, StreamEvents& events);

}  // namespace tarn::view
