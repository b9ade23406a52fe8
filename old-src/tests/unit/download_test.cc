// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts/download.h"

#include <cerrno>
#include <random>

#include "common/job_settings.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// Runs downloadFonts on fake font files and compares the printer bytes, console text and reports
// that result. The helper sets the font letter, empties the printer's record and returns what was
// sent, even when the job ends early through ProgramExit. It leaves the console alone, so tests
// that check it over several cases clear it or reset the fake world between them.
class DownloadTest : public JobTest {
 protected:
  static std::string downloaded(char letter) {
    jobSettings.fontLetter = letter;
    world().printer.clear();
    try {
      downloadFonts();
    } catch (const fake::ProgramExit&) {
    }
    return world().printer;
  }
  static std::string randomFont(std::size_t size) {
    // Seeding with the size gives the same bytes on every run.
    std::mt19937 random(static_cast<unsigned>(size));
    std::string plain(size, '\0');
    for (char& c : plain) {
      c = static_cast<char>(random());
    }
    // The start of a short file arrives as an escape whatever it held, so another first byte could
    // spoil the comparison. This write needs a size of at least 1, which is why the caller handles
    // 0 itself.
    plain[0] = '\x1b';
    return plain;
  }
};

TEST_F(DownloadTest, OneFileForBAndDTwoForAAndC) {
  installFonts();
  const std::string font = smallFont();
  for (char letter : {'B', 'D'}) {
    SCOPED_TRACE(letter);
    world().console.clear();
    EXPECT_EQ(hexDump(downloaded(letter)), hexDump("\x1b*c0F\x1b*c5D" + font + "\x1b*c5F"));
    EXPECT_EQ(fake::colouredConsole(), "{14}" + fontLines(letter));
  }
  for (char letter : {'A', 'C'}) {
    SCOPED_TRACE(letter);
    world().console.clear();
    EXPECT_EQ(hexDump(downloaded(letter)),
              hexDump("\x1b*c0F\x1b*c5D" + font + "\x1b*c5F\x1b*c1D" + font + "\x1b*c5F"));
    EXPECT_EQ(fake::colouredConsole(), "{14}" + fontLines(letter));
  }
  EXPECT_EQ(world().openFiles, 0);
}

TEST_F(DownloadTest, FilesOfEverySizeArriveDescrambled) {
  // The sizes sit on and around the 4096-byte block: 4097 leaves a second block of one byte, and
  // 10000 makes 4096, 4096 and 1808.
  for (std::size_t size : {0u, 1u, 100u, 101u, 4096u, 4097u, 10000u}) {
    SCOPED_TRACE(size);
    fake::reset();
    const std::string plain = size == 0 ? std::string() : randomFont(size);
    world().files["/opt/tarn/LFNBR.TRN"] = scrambledFile(plain);
    EXPECT_EQ(downloaded('B'), "\x1b*c0F\x1b*c5D" + plain + "\x1b*c5F");
  }
}

TEST_F(DownloadTest, ShortReadsStillFillWholeBlocks) {
  const std::string plain = randomFont(9000);
  world().files["/opt/tarn/LFNBR.TRN"] = scrambledFile(plain);
  // The file was scrambled in 4096-byte blocks, so pieces of 1000 must be gathered into whole
  // blocks before descrambling, or the bytes would not match.
  world().readPiece = 1000;
  EXPECT_EQ(downloaded('B'), "\x1b*c0F\x1b*c5D" + plain + "\x1b*c5F");
}

TEST_F(DownloadTest, TheFirstByteOfAShortFileBecomesEscape) {
  world().files["/opt/tarn/LFNBR.TRN"] = "Xplain bytes";
  EXPECT_EQ(downloaded('B'), "\x1b*c0F\x1b*c5D\x1bplain bytes\x1b*c5F");
}

TEST_F(DownloadTest, FontsAreLookedForBesideTheProgram) {
  world().programPath = "/usr/local/lib/tarn/tarn";
  world().files["/usr/local/lib/tarn/LFNDR.TRN"] = "";
  // An empty font file still gets its opening and closing commands, with nothing between them.
  EXPECT_EQ(downloaded('D'), "\x1b*c0F\x1b*c5D\x1b*c5F");

  fake::reset();
  // With no program path there is no directory to put in front, so the font is looked for under
  // its bare name.
  world().programPath = "";
  world().files["LFNDR.TRN"] = "";
  EXPECT_EQ(downloaded('D'), "\x1b*c0F\x1b*c5D\x1b*c5F");
}

TEST_F(DownloadTest, AMissingSecondFileEndsTheJobAfterTheFirstFont) {
  world().files["/opt/tarn/LFNAR.TRN"] = scrambledFile(smallFont());
  // The first font is already sent and closed when the second file turns out to be missing, and no
  // command for a second font follows.
  EXPECT_EQ(downloaded('A'), "\x1b*c0F\x1b*c5D" + smallFont() + "\x1b*c5F");
  EXPECT_EQ(fake::colouredConsole(),
            "{14}          Loading font LFNAR\n"
            "{12} FontFile /opt/tarn/LFNAL.TRN not found\n   Job terminated.{7} \n\n");
}

TEST_F(DownloadTest, TheMissingFontMessageIsCutToEightyCharacters) {
  world().programPath = "/a/very/deep/directory/where/somebody/installed/the/printing/program/tarn";
  EXPECT_EQ(downloaded('B'), "\x1b*c0F");
  const std::string line =
      " FontFile /a/very/deep/directory/where/somebody/installed/the/printing/program/LFNBR.TRN";
  // The line is 88 characters long, 10 before the path and 78 in it, so the cut leaves only the L
  // of the file name and drops the words that would follow it.
  EXPECT_EQ(fake::consoleText(), line.substr(0, 80) + "\n   Job terminated. \n\n");
}

TEST_F(DownloadTest, FailedFontFileOperationsEndWithTheRuntimeReport) {
  struct Case {
    int openError, readError, closeError;
    const char* report;
  };
  // Each case fails one operation. The first number in the report is the errno value, 13 for
  // EACCES and 5 for EIO, and the ending tells the operation: 0010 for open, 0020 for read, 0030
  // for close.
  for (const Case& c : {Case{EACCES, 0, 0, "Runtime error 013 at 0004:0010.\n"},
                        Case{0, EIO, 0, "Runtime error 005 at 0004:0020.\n"},
                        Case{0, 0, EIO, "Runtime error 005 at 0004:0030.\n"}}) {
    SCOPED_TRACE(c.report);
    fake::reset();
    world().files["/opt/tarn/LFNBR.TRN"] = "font";
    if (c.openError != 0) {
      world().openErrors["/opt/tarn/LFNBR.TRN"] = c.openError;
    }
    if (c.readError != 0) {
      world().readErrors["/opt/tarn/LFNBR.TRN"] = c.readError;
    }
    if (c.closeError != 0) {
      world().closeErrors["/opt/tarn/LFNBR.TRN"] = c.closeError;
    }
    downloaded('B');
    EXPECT_EQ(world().standardOutput, c.report);
    EXPECT_NE(fake::consoleText().find(" font file /opt/tarn/LFNBR.TRN: "), std::string::npos);
  }
}

}  // namespace
}  // namespace tarn::testing
