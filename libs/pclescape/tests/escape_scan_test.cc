// SPDX-License-Identifier: GPL-3.0-or-later
#include "pclescape/escape_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarn::pclescape {
namespace {

// One letter a byte: 't' for a byte of the text, 'c' for a byte of a command
// or its data after which the command goes on, 'e' for the byte that ends
// the command (the stream may be cut after it).
char letterOf(ByteRole role, const EscapeScan& scan) {
  if (role == ByteRole::text) {
    return atText(scan) ? 't' : '?';  // a text byte never leaves a command open
  }
  return atText(scan) ? 'e' : 'c';
}

// The stream scanned one byte at a time, on from where the scan stands.
std::string rolesOf(std::string_view stream, EscapeScan& scan) {
  std::string letters;
  for (const char byte : stream) {
    const ByteRole role = step(scan, static_cast<std::uint8_t>(byte));
    letters += letterOf(role, scan);
  }
  return letters;
}

std::string rolesOf(std::string_view stream) {
  EscapeScan scan;
  return rolesOf(stream, scan);
}

struct Row {
  const char* name;
  std::string stream;
  std::string roles;
};

const Row rows[] = {
    {"text and control bytes", "ab\r\n\x0e\x80", "tttttt"},
    {"a two-byte command",
     "\x1b"
     "Ex",
     "cet"},
    {"a parameterized command", "\x1b&l1Ox", "ccccet"},
    {"values combined by lower-case letters", "\x1b&l1a2Bx", "ccccccet"},
    {"a sign before the digits", "\x1b*p+75Yx", "ccccccet"},
    {"no group letter", "\x1b(10Ux", "ccccet"},
    {"a value with a fraction", "\x1b(s16.67Hx", "ccccccccet"},
    {"a second decimal point ends the command and is text", "\x1b(s1.2.x", "cccccctt"},
    {"a sign after the digits ends the command", "\x1b&a5-x", "cccctt"},
    {"a blank ends a broken command and is text", "\x1b(1 ab", "cccttt"},
    {"an underscore is no letter that ends a command", "\x1b&l1_x", "cccctt"},
    {"DEL after ESC is text", "\x1b\x7fx", "ctt"},
    {"a control byte after ESC is text", "\x1b\nx", "ctt"},
    {"a high byte after ESC is text", "\x1b\x80", "ct"},
    {"ESC ESC: the first stood alone",
     "\x1b\x1b"
     "Ex",
     "ccet"},
    {"an ESC inside a command starts another",
     "\x1b&l1\x1b"
     "Ex",
     "cccccet"},
    {"the data of W is stepped over, escape bytes and all",
     "\x1b(s3W\x1b"
     "E\x0cx",
     "cccccccet"},
    {"a lower-case w carries data and another value follows it",
     "\x1b)s2w\x1b\x1b"
     "0Tz",
     "ccccccccet"},
    {"a count of 0 carries no data", "\x1b*b0Wab", "ccccett"},
    {"a count is the whole part of its value", "\x1b*b2.9Wxyz", "ccccccccet"},
    {"a universal exit", "\x1b%-12345X@", "ccccccccet"},
    {"a command cut at the end of the stream stays open", "\x1b&l1", "cccc"},
    {"data cut at the end of the stream stays open", "\x1b*b5Wab", "ccccccc"},
};

TEST(EscapeScan, EachByteIsTextOrPartOfACommand) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rolesOf(row.stream), row.roles);
  }
}

// A stream read in two buffers, cut anywhere (inside a command, inside its
// data), scans as it does in one: the scan carries all it needs.
TEST(EscapeScan, AStreamCutAnywhereScansAsAWhole) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t cut = 0; cut <= row.stream.size(); ++cut) {
      SCOPED_TRACE(cut);
      EscapeScan scan;
      const std::string letters = rolesOf(std::string_view(row.stream).substr(0, cut), scan);
      EXPECT_EQ(letters + rolesOf(std::string_view(row.stream).substr(cut), scan), row.roles);
    }
  }
}

// Data stepped over in bulk leaves the scan where stepping byte by byte
// leaves it, the data's last byte always to step().
TEST(EscapeScan, DataSteppedOverInBulkEndsWhereByteByByteEnds) {
  const std::string stream = std::string("\x1b*b6W") + "abcdef" + "\x1b*b2w" + "gh" + "0Yx";
  for (std::int64_t piece = 1; piece <= 8; ++piece) {
    SCOPED_TRACE(piece);
    EscapeScan bulk;
    EscapeScan single;
    std::size_t at = 0;
    while (at < stream.size()) {
      const std::int64_t skipped = stepOverData(bulk, piece);
      for (std::int64_t i = 0; i < skipped; ++i) {
        step(single, static_cast<std::uint8_t>(stream[at++]));
      }
      ASSERT_LT(at, stream.size());
      step(bulk, static_cast<std::uint8_t>(stream[at]));
      step(single, static_cast<std::uint8_t>(stream[at++]));
      ASSERT_EQ(bulk.phase, single.phase);
      ASSERT_EQ(bulk.dataLeft, single.dataLeft);
    }
    EXPECT_TRUE(atText(bulk));
  }
  EscapeScan outside;
  EXPECT_EQ(stepOverData(outside, 10), 0);
}

// A count of many digits is held, not overflowed: the data is still
// stepped over.
TEST(EscapeScan, AHugeCountIsHeld) {
  EscapeScan scan;
  for (const char byte : std::string_view("\x1b*b99999999999999999999999W")) {
    step(scan, static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(scan.phase, Phase::binaryData);
  // Held at the first digit past 2^40: more than any job, less than an overflow.
  EXPECT_GE(scan.dataLeft, std::int64_t{1} << 40);
  EXPECT_LT(scan.dataLeft, std::int64_t{10} << 40);
}

static_assert([] {
  EscapeScan scan;
  step(scan, 0x1B);
  step(scan, 'E');
  return atText(scan);
}());

}  // namespace
}  // namespace tarn::pclescape
