// SPDX-License-Identifier: GPL-3.0-or-later
// Long lines wrapped into the room of their slot: the room itself, the
// columns that bytes take, and the lines the reader makes of them.

#include "input/line_wrap.h"

#include "common/job_settings.h"
#include "common/print_state.h"
#include "input/text_reader.h"
#include "input/text_source.h"
#include "job_test.h"
#include "printer/line_room.h"

namespace tarn::testing {
namespace {

struct RoomCase {
  const char* name;
  char font;
  bool landscape;
  Paper paper;
  std::int16_t pagesPerSheet;
  std::vector<std::int16_t> offsets;  // slots 1, 2, ...
  int slot;
  int room;
};

TEST(LineRoom, FollowsFontOrientationPaperAndTheNextSlot) {
  const RoomCase cases[] = {
      {"A portrait Letter", 'A', false, Paper::letter, 1, {0}, 1, 80},
      {"B portrait Letter", 'B', false, Paper::letter, 1, {0}, 1, 80},
      {"A portrait A4", 'A', false, Paper::a4, 1, {0}, 1, 77},
      {"A landscape Letter", 'A', true, Paper::letter, 1, {0}, 1, 106},
      {"A landscape A4", 'A', true, Paper::a4, 1, {0}, 1, 112},
      {"C portrait Letter", 'C', false, Paper::letter, 1, {0}, 1, 96},
      {"C landscape A4", 'C', true, Paper::a4, 1, {0}, 1, 135},
      {"D portrait Letter", 'D', false, Paper::letter, 1, {0}, 1, 133},
      {"D landscape A4", 'D', true, Paper::a4, 1, {0}, 1, 188},
      {"a left offset", 'A', false, Paper::letter, 1, {10}, 1, 70},
      {"an offset past the page", 'A', false, Paper::letter, 1, {85}, 1, 0},
      {"two-up, left page", 'A', true, Paper::letter, 2, {0, 53}, 1, 53},
      {"two-up, right page", 'A', true, Paper::letter, 2, {0, 53}, 2, 53},
      {"two pages one over the other", 'A', false, Paper::letter, 2, {0, 0}, 1, 80},
      {"the nearest slot to the right", 'D', false, Paper::letter, 3, {0, 90, 45}, 1, 45},
      {"a slot to the left does not count", 'D', false, Paper::letter, 3, {0, 90, 45}, 2, 43},
      {"slots beyond the sheet do not count", 'A', false, Paper::letter, 1, {0, 40}, 1, 80},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    JobSettings settings;
    settings.fontLetter = c.font;
    settings.landscape = c.landscape;
    settings.pagesPerSheet = c.pagesPerSheet;
    for (std::size_t slot = 0; slot < c.offsets.size(); ++slot) {
      settings.slotLeftOffset[slot + 1] = c.offsets[slot];
    }
    EXPECT_EQ(lineRoom(settings, c.paper, c.slot), c.room);
  }
}

TEST(LinePosition, BytesTakeTheColumnsThePrinterMoves) {
  const auto columnsOf = [](std::string_view bytes) {
    LinePosition position;
    for (const char byte : bytes) {
      position = positionAfter(position, static_cast<std::uint8_t>(byte));
    }
    return position.column;
  };
  EXPECT_EQ(columnsOf("abc"), 3);
  EXPECT_EQ(columnsOf("\x80\xB0\xFF"), 3);
  EXPECT_EQ(columnsOf("\t"), 8);
  EXPECT_EQ(columnsOf("abcdefg\t"), 8);
  EXPECT_EQ(columnsOf("abcdefgh\t"), 16);
  EXPECT_EQ(columnsOf("\x0e\x0f\n\b"), 0);
  EXPECT_EQ(columnsOf("\x1b(s3Bab"), 2);     // a parameterized command
  EXPECT_EQ(columnsOf("\x1b&l1o0O!"), 1);    // combined with a lower-case letter
  EXPECT_EQ(columnsOf("\x1b(10Ux"), 1);      // no group letter
  EXPECT_EQ(columnsOf("\x1b(s16.67Hx"), 1);  // a value with a fraction
  EXPECT_EQ(columnsOf("\x1b"
                      "Eab"),
            2);                             // a two-byte command
  EXPECT_EQ(columnsOf("\x1b(1 ab"), 3);     // a blank ends a broken command and is text
  EXPECT_EQ(columnsOf("\x1b(s3Wa b!"), 1);  // the data of a character download takes no column
  EXPECT_TRUE(isBreakPoint(' '));
  EXPECT_TRUE(isBreakPoint('\t'));
  EXPECT_FALSE(isBreakPoint('\xA0'));
}

class WrappingTest : public JobTest {
 protected:
  // The reader's stream with wrapping on, for font A in portrait on Letter
  // (80 columns) and every slot at this left offset.
  static std::string wrapped(const std::vector<std::string>& contents, std::int16_t offset,
                             std::int16_t linesPerPage = -1) {
    world().environment["TARN_WRAP"] = "on";
    readTextSettings();
    jobSettings.slotLeftOffset.fill(offset);
    jobSettings.linesPerPage = linesPerPage;
    return readerStream(contents);
  }
};

struct WrapCase {
  const char* name;
  std::vector<std::string> files;
  std::int16_t offset;  // 70 leaves a room of 10 columns
  std::int16_t linesPerPage;
  std::string expected;
};

TEST_F(WrappingTest, LongLinesGoOnInTheNextLine) {
  const std::string x300(300, 'x');
  const std::string shifts300(300, '\x0e');
  const WrapCase cases[] = {
      {"short line", {"abc\r\n"}, 70, -1, "abc\r\n"},
      {"exactly the room", {"0123456789\r\n"}, 70, -1, "0123456789\r\n"},
      {"cut at the last blank", {"aaaa bbbb cccc\r\n"}, 70, -1, "aaaa bbbb\r\ncccc\r\n"},
      {"cut at the last of several blanks", {"aa  bb  cccc\r\n"}, 70, -1, "aa  bb \r\ncccc\r\n"},
      {"a blank with no room", {"aaaaa bbbb   cc\r\n"}, 70, -1, "aaaaa bbbb\r\ncc\r\n"},
      {"blanks with no room end the line", {"0123456789   \r\nx\r\n"}, 70, -1, "0123456789\r\nx\r\n"},
      {"a word longer than the room", {"abcdefghijklmnop\r\n"}, 70, -1, "abcdefghij\r\nklmnop\r\n"},
      {"a tab moves to the next multiple of 8", {"\tab cdefgh\r\n"}, 70, -1, "\tab\r\ncdefgh\r\n"},
      {"shifts and commands take no column",
       {"\x0e"
        "0123456789\x1b(s3B\x0f\r\n"},
       70,
       -1,
       "\x0e"
       "0123456789\x1b(s3B\x0f\r\n"},
      {"no blank inside a command is a break point",
       {"abc\x1b&l1O defghijk\r\n"},
       70,
       -1,
       "abc\x1b&l1O\r\ndefghijk\r\n"},
      {"past 255 bytes nothing is lost",
       {x300 + "\r\n"},
       0,
       -1,
       std::string(80, 'x') + "\r\n" + std::string(80, 'x') + "\r\n" + std::string(80, 'x') + "\r\n" +
           std::string(60, 'x') + "\r\n"},
      {"a full line buffer of shift bytes goes on",
       {shifts300 + "ab\r\n"},
       0,
       -1,
       std::string(255, '\x0e') + "\r\n" + std::string(45, '\x0e') + "ab\r\n"},
      {"an FF puts the column back", {"aaaaaaa\fbbbbbbbbbb\r\n"}, 70, -1, "aaaaaaa\fbbbbbbbbbb\r\n"},
      {"continuations count for the lines per page",
       {"aaaa bbbb cccc dddd eeee\r\n"},
       70,
       2,
       "aaaa bbbb\r\ncccc dddd\feeee\r\n"},
      {"a file's last line goes on before the next file",
       {"aaaa bbbb cccc", "x\r\n"},
       70,
       -1,
       "aaaa bbbb\r\ncccc\r\nx\r\n"},
      {"a ^Z after a cut", {"abcdefghijkl\x1amore\r\n"}, 70, -1, "abcdefghij\r\nkl\r\n"},
      {"no room at all: lines are only cut by bytes",
       {x300 + "\r\n"},
       85,
       -1,
       std::string(255, 'x') + "\r\n" + std::string(45, 'x') + "\r\n"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    EXPECT_EQ(hexDump(wrapped(c.files, c.offset, c.linesPerPage)), hexDump(c.expected));
  }
}

TEST_F(WrappingTest, RunsOfPlainTextWrapAsByteByByte) {
  // The same stream whether plain text is taken in runs or every byte on its
  // own, at each room from none to the whole line, across block edges and
  // carried continuations.
  std::string text;
  for (int line = 0; line < 400; ++line) {
    text += std::string(static_cast<std::size_t>(line % 97), 'a' + line % 26) + " word	x(s3B " +
            std::string(static_cast<std::size_t>(line % 13), '\x8c') + " \x0e" +
            std::string(line % 300, 'q') + (line % 7 == 0 ? "\f" : "") + (line % 11 == 0 ? "  \r\n" : "\r\n");
  }
  for (std::int16_t offset : {0, 40, 70, 78, 79, 85}) {
    SCOPED_TRACE(offset);
    fake::reset();
    const std::string runs = wrapped({text, "tail without end"}, offset);
    fake::reset();
    textReader.wrapScan = WrapScan::byteByByte;
    const std::string bytes = wrapped({text, "tail without end"}, offset);
    EXPECT_EQ(runs, bytes);
  }
}

TEST_F(WrappingTest, TheTextAfterAnFFTakesTheRoomOfTheNextSlot) {
  // Two pages side by side: slot 1 has 70 columns, slot 2 (at column 70) 10.
  world().environment["TARN_WRAP"] = "on";
  readTextSettings();
  jobSettings.pagesPerSheet = 2;
  jobSettings.slotLeftOffset[2] = 70;
  const std::string first(75, 'a');
  const std::string second(15, 'b');
  EXPECT_EQ(readerStream({first + "\r\nx\f" + second + "\r\n"}),
            std::string(70, 'a') + "\r\naaaaa\r\nx\f" + std::string(10, 'b') + "\r\nbbbbb\r\n");
}

TEST_F(WrappingTest, ACutLineKeepsTheFileLinesInOrder) {
  world().readPiece = 1;  // every byte a read of its own
  EXPECT_EQ(wrapped({"one two three four five six\r\nseven\r\n"}, 70),
            "one two\r\nthree four\r\nfive six\r\nseven\r\n");
  EXPECT_EQ(world().openFiles, 0);
}

}  // namespace
}  // namespace tarn::testing
