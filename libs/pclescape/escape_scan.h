// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Stepping over the PCL commands in a stream, one byte at a time. A command
// is ESC and one more byte (ESC E, ESC 9), or ESC, a parameter character
// from "!" to "/", perhaps a group letter, then values with their letters:
// ESC & l 1 a 2 B. A lower-case letter combines another value of the same
// family, an upper-case one ends the command. A value ending in "W" or "w"
// is the count of the binary data (a soft font, a character, a raster row)
// that follows the letter, and the scan steps over that data whatever its
// bytes are. A header with nothing to link: tarn's core reads it, and so do
// the filters.
namespace tarn::pclescape {

enum class Phase : std::uint8_t { text, afterEscape, afterParameter, value, binaryData };

// Where the scan stands in the stream.
struct EscapeScan {
  Phase phase = Phase::text;
  bool digitSeen = false;
  bool fractionSeen = false;
  bool moreAfterData = false;  // the data came from a lower-case "w": values follow it
  std::int64_t value = 0;      // the whole part of the value being read
  std::int64_t dataLeft = 0;   // bytes of binary data still to come
};

// What a byte was to the printer: a printing or control byte of the text,
// or a part of a command or of its data.
enum class ByteRole : std::uint8_t { text, command };

// True outside every command and its data: the next byte starts afresh.
// A stream may be cut only here.
[[nodiscard]] constexpr bool atText(const EscapeScan& scan) { return scan.phase == Phase::text; }

namespace detail {

constexpr std::uint8_t escapeByte = 0x1B;
// Counts of data larger than any job are held here, so that a value of many
// digits cannot overflow.
constexpr std::int64_t dataCountLimit = std::int64_t{1} << 40;

constexpr bool isParameterCharacter(std::uint8_t byte) { return byte >= 0x21 && byte <= 0x2F; }
constexpr bool isCombiningLetter(std::uint8_t byte) { return byte >= 0x60 && byte <= 0x7E; }
constexpr bool isTerminatingLetter(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x5E; }

constexpr void startValue(EscapeScan& scan) {
  scan.phase = Phase::value;
  scan.value = 0;
  scan.digitSeen = false;
  scan.fractionSeen = false;
}

// The letter after a value. A count of 0 carries no data.
constexpr void endValue(EscapeScan& scan, std::uint8_t letter) {
  const bool combining = isCombiningLetter(letter);
  if ((letter == 'W' || letter == 'w') && scan.value > 0) {
    scan.phase = Phase::binaryData;
    scan.dataLeft = scan.value;
    scan.moreAfterData = combining;
  } else if (combining) {
    startValue(scan);
  } else {
    scan.phase = Phase::text;
  }
}

// A byte of a value: its digits, a sign before them, one decimal point
// (a data count is the whole part). Returns false for a byte that is none
// of these.
constexpr bool takeValueByte(EscapeScan& scan, std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    scan.digitSeen = true;
    if (!scan.fractionSeen && scan.value < dataCountLimit) {
      scan.value = scan.value * 10 + (byte - '0');
    }
    return true;
  }
  if ((byte == '+' || byte == '-') && !scan.digitSeen && !scan.fractionSeen) {
    return true;  // the sign counts for nothing here: data counts are never negative
  }
  if (byte == '.' && !scan.fractionSeen) {
    scan.fractionSeen = true;
    return true;
  }
  if (isCombiningLetter(byte) || isTerminatingLetter(byte)) {
    endValue(scan, byte);
    return true;
  }
  return false;
}

}  // namespace detail

// Moves the scan over one byte and says what the byte was. A byte that
// cannot stand where it comes (a blank, a control byte, a second decimal
// point inside a command) ends the command there and is text again; an ESC
// always starts a new command.
constexpr ByteRole step(EscapeScan& scan, std::uint8_t byte) {
  using namespace detail;
  switch (scan.phase) {
    case Phase::text:
      if (byte == escapeByte) {
        scan.phase = Phase::afterEscape;
        return ByteRole::command;
      }
      return ByteRole::text;
    case Phase::afterEscape:
      if (isParameterCharacter(byte)) {
        scan.phase = Phase::afterParameter;
        return ByteRole::command;
      }
      if (byte == escapeByte) {
        return ByteRole::command;  // the first ESC stood alone
      }
      if (byte >= 0x30 && byte <= 0x7E) {
        scan.phase = Phase::text;  // a two-byte command such as ESC E
        return ByteRole::command;
      }
      break;
    case Phase::afterParameter:
      startValue(scan);
      if (isCombiningLetter(byte)) {
        return ByteRole::command;  // the group letter: the "l" of ESC & l
      }
      [[fallthrough]];
    case Phase::value:
      if (takeValueByte(scan, byte)) {
        return ByteRole::command;
      }
      if (byte == escapeByte) {
        scan.phase = Phase::afterEscape;
        return ByteRole::command;
      }
      break;
    case Phase::binaryData:
      if (--scan.dataLeft == 0) {
        if (scan.moreAfterData) {
          startValue(scan);
        } else {
          scan.phase = Phase::text;
        }
      }
      return ByteRole::command;
  }
  scan.phase = Phase::text;  // not a command after all
  return ByteRole::text;
}

// Steps over up to `available` bytes of binary data at once, all but the
// data's last byte, which step() takes so that what follows the data is
// decided in one place. Returns the number of bytes stepped over: 0 outside
// the data.
constexpr std::int64_t stepOverData(EscapeScan& scan, std::int64_t available) {
  if (scan.phase != Phase::binaryData || scan.dataLeft <= 1 || available <= 0) {
    return 0;
  }
  const std::int64_t skipped = scan.dataLeft - 1 < available ? scan.dataLeft - 1 : available;
  scan.dataLeft -= skipped;
  return skipped;
}

}  // namespace tarn::pclescape
