// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/termination.h"

#include <cerrno>

#include "job/banner.h"
#include "job_test.h"
#include "platform/platform.h"
#include "runtime/console.h"

namespace tarn::testing {
namespace {

// The tests check how a job ends: with a fatal message, a runtime error report, a failing input
// file or printer, or Ctrl-C. Some call a stop function directly and expect fake::ProgramExit;
// others send a whole job through run() and compare its return value. Both kinds prepare the state
// behind world() first and afterwards read console, standard output and printer bytes from the
// fakes. Where one test runs several jobs, fake::reset() separates them, and fonts and files are
// installed again after it.
class TerminationTest : public JobTest {};

// Counts UTF-8 characters by passing over continuation bytes, which have the form 10xxxxxx. The
// two bytes D0 9C count once: D0 masks to 0xC0 and counts, 9C masks to 0x80 and does not.
std::size_t codePoints(const std::string& line) {
  std::size_t count = 0;
  for (unsigned char c : line) {
    count += (c & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

TEST_F(TerminationTest, BannerLinesAreFiftyNineCharactersWide) {
  showBanner();
  const std::string text = fake::consoleText();
  EXPECT_EQ(text, bannerText);
  std::size_t start = 0;
  int lines = 0;
  // The line count ends the loop. By then start lies just past the sixth newline, so what remains
  // must be the single blank line checked below.
  for (std::size_t end = text.find('\n'); lines < 6; end = text.find('\n', start)) {
    SCOPED_TRACE(lines);
    EXPECT_EQ(codePoints(text.substr(start, end - start)), 59u);
    start = end + 1;
    ++lines;
  }
  EXPECT_EQ(text.substr(start), "\n");
}

TEST_F(TerminationTest, FatalMessageShowsEightyCharactersThenTerminates) {
  const std::string message(100, 'm');
  EXPECT_THROW(fatalMessage(message), fake::ProgramExit);
  // A fatal message ends with status 0, whereas runtimeStop passes on its error number.
  EXPECT_EQ(world().exitStatus, 0);
  EXPECT_EQ(fake::colouredConsole(), "{12}" + message.substr(0, 80) + "\n   Job terminated.{7} \n\n");
}

TEST_F(TerminationTest, RestoreConsoleBringsBackTheExactStartingAttribute) {
  // A start colour with a background: white on blue.
  savedConsoleColour = 0x1F;
  setTextColour(colour::lightRed);
  EXPECT_THROW(terminateJob(), fake::ProgramExit);
  // 0x1F is 31, so {31} shows that the whole saved byte returns, background included, and not just
  // a default colour.
  EXPECT_EQ(fake::colouredConsole(), "{12}   Job terminated.{31} \n\n");
}

TEST_F(TerminationTest, SetTextColourKeepsTheBackgroundAndClearsBlink) {
  platform::consoleSetAttribute(0x83);
  // 0x83 is the blink bit plus colour 3. Yellow replaces the 3 and drops the blink, giving 0x0E;
  // below, 0x13 keeps its background 1 and becomes 0x1A.
  setTextColour(colour::yellow);
  EXPECT_EQ(platform::consoleAttribute(), 0x0E);
  platform::consoleSetAttribute(0x13);
  setTextColour(colour::lightGreen);
  EXPECT_EQ(platform::consoleAttribute(), 0x1A);
}

// One call of runtimeStop and its report; error is also the exit status expected.
struct Report {
  int error;
  ErrorLocation where;
  const char* expected;
};

TEST_F(TerminationTest, RuntimeReportHasThreeDigitsAndTheLocationInHex) {
  const Report cases[] = {
      {2, {0x0003, 0x0010}, "Runtime error 002 at 0003:0010.\n"},
      {5, {0x0004, 0x0020}, "Runtime error 005 at 0004:0020.\n"},
      {152, {0xABCD, 0x00EF}, "Runtime error 152 at ABCD:00EF.\n"},
  };
  for (const Report& c : cases) {
    SCOPED_TRACE(c.expected);
    fake::reset();
    // The stop splits its output: the numbered line goes to standard output, and the three text
    // pieces are joined into one sentence on the console.
    EXPECT_THROW(runtimeStop(c.error, c.where, "Cannot read input file ", "x.txt", "Reason"),
                 fake::ProgramExit);
    EXPECT_EQ(world().standardOutput, c.expected);
    EXPECT_EQ(world().exitStatus, c.error);
    EXPECT_EQ(fake::consoleText(), " Cannot read input file x.txt: Reason\n");
    EXPECT_EQ(world().finishCalls, 1);  // what the printer was handed is still delivered
  }
}

TEST_F(TerminationTest, InputFailuresEndWithTheReportAndDeliverThePrinterBytes) {
  installFonts();
  world().files["a.txt"] = "text\r\n";
  // The file opens but cannot be read, so its name is already on the console when the error comes.
  // The report ends in 0020 here and in 0010 for the failed opening below.
  world().readErrors["a.txt"] = EIO;
  EXPECT_EQ(run({"a.txt"}), EIO);
  EXPECT_EQ(world().standardOutput, "Runtime error 005 at 0003:0020.\n");
  EXPECT_EQ(fake::consoleText(), bannerText + fontLines('A') + fileLine("a.txt") +
                                     " Cannot read input file a.txt: Input/output error\n");
  // Equal sizes mean that nothing was sent to the printer after the finish call.
  EXPECT_EQ(world().bytesAtFinish, world().printer.size());
  EXPECT_EQ(world().printer, portraitSetup('A'));

  fake::reset();
  installFonts();
  world().files["a.txt"] = "text\r\n";
  world().openErrors["a.txt"] = EACCES;
  EXPECT_EQ(run({"a.txt"}), EACCES);
  EXPECT_EQ(world().standardOutput, "Runtime error 013 at 0003:0010.\n");
}

TEST_F(TerminationTest, PrinterFailuresEndWithTheReportAndNeverWithTheEnd) {
  installFonts();
  world().files["a.txt"] = "text\r\n";
  // The printer takes three bytes, ESC & l, and then fails. That is still inside the setup, so no
  // font or file line follows the banner.
  world().printerFailsAtByte = 3;
  world().printerError = ENOSPC;
  EXPECT_EQ(run({"a.txt"}), ENOSPC);
  EXPECT_EQ(world().standardOutput, "Runtime error 028 at 0002:0020.\n");
  EXPECT_EQ(fake::consoleText(),
            bannerText + " Cannot write to printer /dev/fake: No space left on device\n");
  EXPECT_EQ(world().printer, "\x1b&l");

  fake::reset();
  installFonts();
  world().files["a.txt"] = "text\r\n";
  world().printerFailsAtByte = 0;
  world().printerFailsOpening = true;
  world().printerError = ENOENT;
  EXPECT_EQ(run({"a.txt"}), ENOENT);
  EXPECT_EQ(world().standardOutput, "Runtime error 002 at 0002:0010.\n");

  fake::reset();
  installFonts();
  world().files["a.txt"] = "text\r\n";
  world().finishError = EPIPE;
  world().finishTimeOuts = 2;  // a stalled printer is waited for first
  EXPECT_EQ(run({"a.txt"}), EPIPE);
  EXPECT_EQ(world().standardOutput, "Runtime error 032 at 0002:0030.\n");
  const std::string console = fake::consoleText();
  // Finishing the printer comes before the end is announced, so a failure there must keep " The
  // end." off the console.
  EXPECT_EQ(console.find(" The end."), std::string::npos);
  EXPECT_NE(console.find(" Cannot write to printer /dev/fake: Broken pipe\n"), std::string::npos);
}

TEST_F(TerminationTest, CtrlCEndsAfterTheNextConsoleWriteWithStatus255) {
  installFonts();
  world().files["a.txt"] = "text\r\n";
  world().breakAfterConsoleWrites = 1;  // pressed while the banner's first piece is written
  EXPECT_EQ(run({"a.txt"}), 255);
  EXPECT_EQ(fake::consoleText(), " ^C\n");
  EXPECT_EQ(world().printer, "");
}

TEST_F(TerminationTest, CtrlCEndsAWaitOnAStalledPrinter) {
  installFonts();
  world().files["a.txt"] = "text\r\n";
  // The third byte is held back for far more time-outs than the 50 offers after which the break
  // comes, so only Ctrl-C can end this wait. The two bytes already taken stay with the printer.
  world().timeOutsBeforeByte[2] = 1000000;
  world().breakAfterPrinterOffers = 50;
  EXPECT_EQ(run({"a.txt"}), 255);
  EXPECT_EQ(fake::consoleText(), bannerText + "^C\n");
  EXPECT_EQ(world().printer, "\x1b&");
}

}  // namespace
}  // namespace tarn::testing
