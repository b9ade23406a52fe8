// SPDX-License-Identifier: GPL-3.0-or-later
// The real program against a capture file: printer bytes and console text exactly.

#include <sys/stat.h>

#include "e2e/tarn_fixture.h"

namespace tarn::testing {
namespace {

// Runs the tarn program through the fixture and compares its exit status, console streams and the
// bytes in the capture file with strings put together from the fixture's helpers. pageStart gives
// the bytes expected at the start of a page: the left margin at the given column, then row 0 and
// CR. Refused command lines must leave no capture file, while a missing font or an unreadable
// input must leave exactly what was sent before it. Some tests point TARN_PRINTER elsewhere to
// make opening or writing the printer fail.
std::string pageStart(int offset = 0) { return "\x1b&a" + std::to_string(offset) + "L\x1b&a0R\r"; }

class EndToEndTest : public TarnFixture {};

TEST_F(EndToEndTest, NoArgumentsShowTheUsageAndTouchNoPrinter) {
  const ProgramRun run = tarn({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, bannerText + usageText + " \n");
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_FALSE(pathExists(capture));
}

TEST_F(EndToEndTest, CommandLineErrorsCreateNoCaptureFile) {
  // The file exists, so the rows that name it fail for their other argument and not for a missing
  // input.
  input("a.txt", "x\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
  };
  const Case cases[] = {
      {{"a.txt", "-b0"}, rejected("Illegal value -b0")},
      {{"a.txt", "-t"}, rejected("Option -t is not yet implemented")},
      {{"-b5"}, rejected("No file specified")},
      {{"a.txt", "missing.txt"}, bannerText + "File missing.txt not found\n   Job terminated. \n\n"},
      // A directory cannot be printed.
      {{"a.txt", "/tmp"}, bannerText + "File /tmp not found\n   Job terminated. \n\n"},
      {{"-m3", "a.txt"},
       bannerText + "You must specify at least one -p for multipage mode\n   Job terminated. \n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    const ProgramRun run = tarn(c.arguments);
    // A refused command line still exits with 0; only the console text tells it from a good run.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, c.console);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_FALSE(pathExists(capture));
  }
}

TEST_F(EndToEndTest, PrintsARussianPageInPortrait) {
  // "Мир, box │ ok" in code page 866.
  input("мир и лад.txt", bytes("\x8C\xA8\xE0, box \xB3 ok\r\n"));
  const ProgramRun run = tarn({"мир и лад.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError,
            bannerText + fontLines('A') + fileLine("мир и лад.txt") + " Printing page # 1\n The end.\n \n");
  // The three Cyrillic letters arrive as M, i, r between SO and SI, which switch to the secondary
  // font and back; the box byte \xB3 stays in the primary font unchanged.
  EXPECT_EQ(hexDump(readWholeFile(capture)),
            hexDump(portraitSetup('A') + pageStart() + "\x0eMir\x0f, box \xB3 ok\r\n\f"));
}

TEST_F(EndToEndTest, PrintsInLandscapeWithTurnedFonts) {
  input("a.txt", bytes("\x80\r\n"));
  const ProgramRun run = tarn({"-ol", "-fd", "a.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError,
            bannerText + fontLines('D') + fileLine("a.txt") + " Printing page # 1\n The end.\n \n");
  // Written out in full: ESC&l1O selects landscape, where a portrait set-up has ESC&l0O.
  const std::string setup =
      "\x1b&l1O\x1b*c0F\x1b*c5D" + landscapeSmallFont() + "\x1b*c5F\x1b)5X\x1b(10U\x1b&k2S\x0f";
  // The literal is split after \x0e because A is a hex digit: joined, \x0eA would be read as one
  // escape.
  EXPECT_EQ(hexDump(readWholeFile(capture)), hexDump(setup + pageStart() +
                                                     "\x0e"
                                                     "A\x0f\r\n\f"));
}

TEST_F(EndToEndTest, FivePagesOnTwoSlotsWithNumbersAndSpacing) {
  // Four form feeds make five pages, an odd number, so the last sheet has only its first slot
  // filled.
  input("five.txt", "1\f2\f3\f4\f5");
  const ProgramRun run = tarn({"-m2", "-p1", "-p2", "-l40", "-n1", "-i1", "five.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError,
            bannerText + fontLines('A') + fileLine("five.txt") +
                " Printing page # 1 2\n Printing page # 3 4\n Printing page # 5\n The end.\n \n");
  // A relative move of 50 units down, expected here where the other tests have a plain LF.
  const std::string lf = "\x1b*p+50Y";
  // Page 1 carries no number; from page 2 on the number comes first. Both kinds then have two line
  // ends before the text.
  const auto header = [&](int page) {
    return (page >= 2 ? "                              - " + std::to_string(page) + " -" : std::string()) +
           "\r" + lf + "\r" + lf;
  };
  std::string expected = portraitSetup('A');
  for (int page = 1; page <= 5; ++page) {
    // Odd pages start at column 0 and even ones at column 40. Only an even page is followed by a
    // form feed, as two pages share a sheet: page 4 ends one, page 5 begins another.
    expected += pageStart(page % 2 == 1 ? 0 : 40) + header(page) + std::to_string(page);
    expected += page % 2 == 0 ? "\f" : "";
  }
  // Page 5 got no form feed in the loop, so the end of the job closes its line and ejects the
  // half-filled sheet.
  expected += "\r" + lf + "\f";
  EXPECT_EQ(readWholeFile(capture), expected);
}

TEST_F(EndToEndTest, TheProgramFindsItsFontsWhereverItIsCopied) {
  // Only the second font goes, so the run gets through LFNAR before it stops.
  std::filesystem::remove(directory.file("LFNAL.TRN"));
  input("a.txt", "x");
  const ProgramRun run = tarn({"a.txt"});
  // A missing font exits with 0, as a refused command line does, and not with a runtime error's
  // number.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, bannerText + "          Loading font LFNAR\n FontFile " + directory.path() +
                                   "/LFNAL.TRN not found\n   Job terminated. \n\n");
  // The first font is in the printer, made permanent.
  EXPECT_EQ(readWholeFile(capture), "\x1b&l0O\x1b*c0F\x1b*c5D" + smallFont() + "\x1b*c5F");
}

TEST_F(EndToEndTest, AnInputFileThatCannotBeReadEndsWithTheRuntimeReport) {
  // Reading /proc/self/mem from its start fails with EIO.
  const ProgramRun run = tarn({"/proc/self/mem"});
  // The exit status is the errno, EIO being 5 on Linux, and the report repeats it in three digits.
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.standardOutput, "Runtime error 005 at 0003:0020.\n");
  EXPECT_EQ(run.standardError, bannerText + fontLines('A') + fileLine("/proc/self/mem") +
                                   " Cannot read input file /proc/self/mem: Input/output error\n");
  // What was taken reached the printer: the whole set-up.
  EXPECT_EQ(readWholeFile(capture), portraitSetup('A'));
}

TEST_F(EndToEndTest, AFullDiskEndsWithTheRuntimeReport) {
  input("a.txt", "x\r\n");
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", "/dev/full"}}});
  // ENOSPC is 28. /dev/full opens normally and fails each write with it, so the failure comes
  // after the open.
  EXPECT_EQ(run.status, 28);
  EXPECT_EQ(run.standardOutput, "Runtime error 028 at 0002:0020.\n");
  EXPECT_EQ(run.standardError,
            bannerText + fontLines('A') + fileLine("a.txt") +
                " Printing page # 1\n Cannot write to printer /dev/full: No space left on device\n");

  // A job too large to wait for the end meets the failure while printing, at the same location.
  std::string lines;
  // Each line is 16 bytes, so the loop stops at 18750 lines, exactly 300000 bytes.
  while (lines.size() < 300000) {
    lines += "a line of text\r\n";
  }
  input("big.txt", lines);
  const ProgramRun big = tarn({"big.txt"}, {.environment = {{"TARN_PRINTER", "/dev/full"}}});
  EXPECT_EQ(big.status, 28);
  EXPECT_EQ(big.standardOutput, "Runtime error 028 at 0002:0020.\n");
  // The job must not claim to have finished; how many pages it announced before the failure is
  // left open.
  EXPECT_EQ(big.standardError.find("The end."), std::string::npos);
}

TEST_F(EndToEndTest, APrinterThatCannotBeOpenedEndsAtTheFirstByte) {
  input("a.txt", "x\r\n");
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", directory.file("no/such/file")}}});
  EXPECT_EQ(run.status, 2);
  // The location ends in 0010 for a failed open, against 0020 for the failed write to /dev/full.
  EXPECT_EQ(run.standardOutput, "Runtime error 002 at 0002:0010.\n");
  // No font lines stand between the banner and the error: the open fails before any font is
  // announced.
  EXPECT_EQ(run.standardError, bannerText + " Cannot open printer " + directory.file("no/such/file") +
                                   ": No such file or directory\n");
}

TEST_F(EndToEndTest, TheDefaultPrinterIsTheFirstParallelPortAndIsNeverCreated) {
  input("a.txt", "x\r\n");
  // With a real port the run would print on it, and the checks for a missing device could not
  // hold.
  if (pathExists("/dev/lp0")) {
    GTEST_SKIP() << "this machine has a parallel port";
  }
  const ProgramRun run = tarn({"a.txt"}, {.environment = {{"TARN_PRINTER", ""}}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "Runtime error 002 at 0002:0010.\n");
  // Opening the port must not create it, or the job would vanish into an ordinary file under /dev.
  EXPECT_FALSE(pathExists("/dev/lp0"));
}

TEST_F(EndToEndTest, ReadOnlyInputIsPrinted) {
  input("ro.txt", "x");
  ::chmod(directory.file("ro.txt").c_str(), 0444);
  const ProgramRun run = tarn({"ro.txt"});
  EXPECT_EQ(run.status, 0);
  // The input has no line end, yet the last line is closed with CR LF before the form feed.
  EXPECT_EQ(readWholeFile(capture), portraitSetup('A') + pageStart() + "x\r\n\f");
}

}  // namespace
}  // namespace tarn::testing
