// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/landscape.h"

#include "common/job_settings.h"
#include "fonts/download.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// Checks how a portrait font file is turned into a landscape download, and how a malformed one
// ends the job. Each stream test scrambles plain font bytes into the fake font file, runs the
// download and keeps what the printer got between the opening and closing commands. Whether the
// job was cut short is remembered beside it, and the console text is read separately. The last
// test skips the stream and calls the rotation directly on the shared glyph buffers.
class LandscapeTest : public JobTest {
 protected:
  // The printer bytes between the font ID command and ESC *c5F, or up to the
  // end of the job, for a font file holding these plain bytes.
  std::string converted(const std::string& plain) {
    world().files["/opt/tarn/LFNBR.TRN"] = scrambledFile(plain);
    jobSettings.fontLetter = 'B';
    jobSettings.landscape = true;
    try {
      downloadFonts();
    } catch (const fake::ProgramExit&) {
      ended = true;
    }
    std::string sent = world().printer.substr(std::string("\x1b*c0F\x1b*c5D").size());
    // The closing command is sent only when the download runs to its end, so after a diagnostic
    // there is nothing to cut off.
    if (!ended) {
      sent.resize(sent.size() - std::string("\x1b*c5F").size());
    }
    return sent;
  }
  // The console after the loading line.
  static std::string diagnostics() {
    const std::string text = fake::consoleText();
    return text.substr(std::string("          Loading font LFNBR\n").size());
  }
  bool ended = false;
};

// The rows 101 and 110 become 10, 01 and 11, read from the right column to the left: 0x80, 0x40,
// 0xC0. Width and height swap, and the offsets 1 and 2 become -2 (FF FE) and 4. Three rows of one
// byte replace two, so the length grows from 18 to 19.
TEST_F(LandscapeTest, AThreeByTwoCharacterTurnsCounterClockwise) {
  const std::string sent = converted(characterCommand(65, 1, 2, 3, 2, bytes("\xA0\xC0")));
  EXPECT_FALSE(ended);
  EXPECT_EQ(hexDump(sent),
            hexDump(bytes("\x1b*c65E\x1b(s19W\x04\x00\x0e\x01\x01\x00\xff\xfe\x00\x04\x00\x02\x00\x03\x00\x78"
                          "\x80\x40\xc0")));
}

TEST_F(LandscapeTest, TheLargestSquareCharacterFits) {
  std::string raster(2048, '\0');
  for (int row = 0; row < 128; ++row) {
    raster[row * 16 + 15] = 0x01;  // the rightmost column
  }
  const std::string sent = converted(characterCommand(65, 0, 0, 128, 128, raster));
  EXPECT_FALSE(ended);
  std::string turned(2048, '\0');
  std::fill_n(turned.begin(), 16, '\xff');  // the right column becomes the top row
  EXPECT_EQ(sent.substr(sent.size() - 2048), turned);
  // The character code command takes the first 6 bytes. The length is 16 descriptor bytes plus 128
  // rows of 16 bytes, 2064 in all.
  EXPECT_EQ(sent.substr(6, 8), "\x1b(s2064W");
}

TEST_F(LandscapeTest, CommandsArePassedOnWithoutLeadingZeros) {
  const std::string sent = converted("\x1b*c065E\x0e\x0f\x1b)5X\x1b(0X\x1b*c00D");
  EXPECT_EQ(sent, "\x1b*c65E\x0e\x0f\x1b)5X\x1b(0X\x1b*c0D");
}

// Byte 12 is given an odd value first, to show that it is overwritten whatever it held while the
// other 25 bytes stay as they were.
TEST_F(LandscapeTest, TheHeaderGetsLandscapeOrientation) {
  std::string header = fontHeader();
  header[12] = '\x55';
  std::string expected = header;
  expected[12] = 1;
  EXPECT_EQ(converted("\x1b)s26W" + header), "\x1b)s26W" + expected);
}

// An empty font file is no error: the opening and closing commands still go out, with nothing
// between them.
TEST_F(LandscapeTest, AnEmptyFileSendsNothing) {
  EXPECT_EQ(converted(""), "");
  EXPECT_FALSE(ended);
}

TEST_F(LandscapeTest, ACharacterSpanningTwoBlocksIsReadWhole) {
  // Padding commands push the character across the 4096-byte boundary.
  std::string plain;
  while (plain.size() < 4090) {
    plain += "\x1b*c1E";
  }
  const std::string sent = converted(plain + characterCommand(65, 1, 2, 3, 2, bytes("\xA0\xC0")));
  EXPECT_EQ(sent.substr(sent.size() - 3), "\x80\x40\xc0");
}

struct Diagnostic {
  const char* name;
  std::string plain;
  std::string expectedConsole;  // after the loading line
  // What had gone out before the job ended. A character's code command is sent before its download
  // is checked, so it shows up even when the character is refused.
  std::string expectedSent;
};

TEST_F(LandscapeTest, BadStreamsEndTheJobWithADiagnostic) {
  const std::string descriptorShort = characterCommand(65, 1, 2, 3, 2, bytes("\xA0"));
  // The size limit holds for the raster before and after turning: 2048 by 9 dots needs 256 * 9 =
  // 2304 bytes as it stands, while 2049 by 1 needs only 257 but turns into 2049 rows of one byte.
  // A height of -1 is caught earlier, by the length check. Of a long command prefix only the first
  // five characters are shown.
  const Diagnostic cases[] = {
      {"header of 64 bytes", "\x1b)s64W" + std::string(64, 'h'),
       " Unrecognized command\n Command: ESC )s64W\n Next 10 bytes: 68 68 68 68 68 68 68 68 68 68\n", ""},
      {"carriage return between commands", "\x1b*c1E\r\x1b(",
       " Unrecognized byte 13\n Next 10 bytes: 1B 28\n", "\x1b*c1E"},
      {"data length one short", descriptorShort,
       " Illegal data length\n Command: ESC (s17W\n Data: 04 00 0E 01 00 00 00 01 00 02 00 03 00 02 00 78\n",
       "\x1b*c65E"},
      {"long prefix",
       "\x1b"
       "abcdefgh12X",
       " Unrecognized command\n Command: ESC abcde12X\n Next 10 bytes:\n", ""},
      {"character download with another terminator", "\x1b(s18X",
       " Unrecognized command\n Command: ESC (s18X\n Next 10 bytes:\n", ""},
      {"header with another terminator", "\x1b)s26V" + fontHeader(),
       " Unrecognized command\n Command: ESC )s26V\n Next 10 bytes: 40 41 42 43 44 45 46 47 48 49\n", ""},
      {"end inside a command", "\x1b*c1E\x1b*c12", " Unexpected end of font file\n Command: ESC *c12\n",
       "\x1b*c1E"},
      {"end inside the header", "\x1b)s26W" + fontHeader().substr(0, 10),
       " Unexpected end of font file\n Command: ESC )s26W\n", ""},
      {"end inside a raster", characterCommand(65, 1, 2, 3, 2, bytes("\xA0\xC0")).substr(0, 29),
       " Unexpected end of font file\n Command: ESC (s18W\n", "\x1b*c65E"},
      {"number beyond 32767", "\x1b*c99999E",
       " Command number too large\n Command: ESC *c99999E\n Next 10 bytes:\n", ""},
      {"raster beyond 2048 bytes", characterCommand(65, 0, 0, 2048, 9, std::string(2304, '\0')),
       " Illegal character size\n Command: ESC (s2320W\n"
       " Data: 04 00 0E 01 00 00 00 00 00 00 08 00 00 09 00 78\n",
       "\x1b*c65E"},
      {"turned raster beyond 2048 bytes", characterCommand(65, 0, 0, 2049, 1, std::string(257, '\0')),
       " Illegal character size\n Command: ESC (s273W\n"
       " Data: 04 00 0E 01 00 00 00 00 00 00 08 01 00 01 00 78\n",
       "\x1b*c65E"},
      {"width zero", characterCommand(65, 0, 0, 0, 5, ""),
       " Illegal character size\n Command: ESC (s16W\n"
       " Data: 04 00 0E 01 00 00 00 00 00 00 00 00 00 05 00 78\n",
       "\x1b*c65E"},
      {"negative height", characterCommand(65, 0, 0, 8, -1, ""),
       " Illegal data length\n Command: ESC (s16W\n"
       " Data: 04 00 0E 01 00 00 00 00 00 00 00 08 FF FF 00 78\n",
       "\x1b*c65E"},
  };
  for (const Diagnostic& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture object, so the console, the printer and the ended flag must be
    // cleared each time or the case before would show through.
    fake::reset();
    ended = false;
    const std::string sent = converted(c.plain);
    EXPECT_TRUE(ended);
    EXPECT_EQ(diagnostics(), c.expectedConsole + "   Job terminated. \n\n");
    EXPECT_EQ(hexDump(sent), hexDump(c.expectedSent));
    // The diagnostics show in the colour in force: the yellow of the loading line.
    EXPECT_EQ(fake::colouredConsole().substr(0, 4), "{14}");
    // The first colour change after the opening one is also the last {7}, so no other colour comes
    // between.
    EXPECT_EQ(fake::colouredConsole().find("{", 4), fake::colouredConsole().rfind("{7}"));
  }
}

// Nine dots need two bytes a row, with the ninth in the top bit of the second. Column 8 holds 1
// and 0, giving 0x80; column 7 holds 0 and 1, giving 0x40.
TEST_F(LandscapeTest, RotationByHand) {
  // Width 9, height 2: rows 100000001 and 000000010.
  fontStream.glyphBuffer[0] = 0x80;
  fontStream.glyphBuffer[1] = 0x80;
  fontStream.glyphBuffer[2] = 0x01;
  fontStream.glyphBuffer[3] = 0x00;
  rotateRaster(9, 2);
  // New rows are old columns 8, 7, ..., 0, each two dots in one byte.
  const std::uint8_t expected[9] = {0x80, 0x40, 0, 0, 0, 0, 0, 0, 0x80};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fontStream.rotatedBuffer[i], expected[i]);
  }
}

}  // namespace
}  // namespace tarn::testing
