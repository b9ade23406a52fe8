// SPDX-License-Identifier: GPL-3.0-or-later
#include "job/job_driver.h"

#include "job_test.h"

namespace tarn::testing {
namespace {

// Runs whole jobs on the fake platform and compares what reaches the printer and what the console
// shows. A test stores its input as fake files, runs the program with options, then cuts the
// opening part off each stream after checking it: banner and font lines on the console, portrait
// setup at the printer. The rest is compared with text put together from page starts, headers and
// status lines. The fonts must be in place before a run.
std::string pageStart(int offset = 0) { return "\x1b&a" + std::to_string(offset) + "L\x1b&a0R\r"; }
std::string header(int page) {
  return "                              - " + std::to_string(page) + " -\r\n\r\n";
}

class JobDriverTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    installFonts();
  }
  // The console after the banner and the font lines.
  static std::string consoleAfterFonts(char letter = 'A') {
    // The letter must be that of the font the job ran with, because the expected opening text is
    // built from it.
    const std::string text = fake::consoleText();
    const std::string start = bannerText + fontLines(letter);
    EXPECT_EQ(text.substr(0, start.size()), start);
    return text.substr(start.size());
  }
  static std::string printerAfterSetup(char letter = 'A') {
    const std::string setup = portraitSetup(letter);
    EXPECT_EQ(hexDump(world().printer.substr(0, setup.size())), hexDump(setup));
    return world().printer.substr(setup.size());
  }
};

// Odd pages go to slot 1 at offset 0, even ones to slot 2 at offset 40. The FF behind p1 only ends
// a page and is not sent. Page 5 leaves its sheet half filled, so the end of the job ejects it.
TEST_F(JobDriverTest, FivePagesOnTwoSlots) {
  world().files["five.txt"] = "p1\r\n\fp2\r\n\fp3\r\n\fp4\r\n\fp5\r\n";
  EXPECT_EQ(run({"-m2", "-p1", "-l0", "-p2", "-l40", "five.txt"}), 0);
  EXPECT_EQ(consoleAfterFonts(), fileLine("five.txt") +
                                     " Printing page # 1 2\n"
                                     " Printing page # 3 4\n"
                                     " Printing page # 5\n"
                                     " The end.\n \n");
  EXPECT_EQ(printerAfterSetup(), pageStart() + "p1\r\n" + pageStart(40) + "p2\r\n\f" + pageStart() +
                                     "p3\r\n" + pageStart(40) + "p4\r\n\f" + pageStart() + "p5\r\n\f");
  EXPECT_TRUE(fake::colouredConsole().ends_with("{13}" + fileLine("five.txt") +
                                                "{3} Printing page # 1 2\n"
                                                " Printing page # 3 4\n"
                                                " Printing page # 5\n"
                                                " The end.\n{7} \n"));
}

// With two slots page 2 belongs to slot 2, so its sheet is ejected at once and pages 3 and 4 share
// the next. The input ends within a line, so c gets a CR LF before the last FF.
TEST_F(JobDriverTest, FirstPageNumberDecidesTheFirstSlot) {
  world().files["a.txt"] = "a\fb\fc";
  EXPECT_EQ(run({"-n2", "-m2", "-p1", "-p2", "a.txt"}), 0);
  EXPECT_EQ(consoleAfterFonts(), fileLine("a.txt") +
                                     " Printing page # 2\n"
                                     " Printing page # 3 4\n"
                                     " The end.\n \n");
  EXPECT_EQ(printerAfterSetup(), pageStart() + header(2) + "a\f" + pageStart() + header(3) + "b" +
                                     pageStart() + header(4) + "c\r\n\f");
}

// Pages 1, 3 and 5 fall on the unselected slot 1 but still count, so the second piece of input
// prints as page 2 and the fourth as page 4.
TEST_F(JobDriverTest, UnselectedSlotsAreReadAwayWithoutATrace) {
  world().files["a.txt"] = "one\fthree\ftwo\ffour\ffive";
  EXPECT_EQ(run({"-m2", "-p2", "a.txt"}), 0);
  EXPECT_EQ(consoleAfterFonts(),
            fileLine("a.txt") + " Printing page # 2\n Printing page # 4\n The end.\n \n");
  EXPECT_EQ(printerAfterSetup(), pageStart() + "three\f" + pageStart() + "four\f");
}

TEST_F(JobDriverTest, SlotsBelowTheLastShareTheSheetAcrossSkippedPages) {
  world().files["a.txt"] = "1\f2\f3\f4";
  EXPECT_EQ(run({"-m3", "-p1", "-p3", "a.txt"}), 0);
  EXPECT_EQ(consoleAfterFonts(),
            fileLine("a.txt") + " Printing page # 1 3\n Printing page # 4\n The end.\n \n");
  EXPECT_EQ(printerAfterSetup(), pageStart() + "1" + pageStart() + "3\f" + pageStart() + "4\r\n\f");
}

TEST_F(JobDriverTest, EmptyInputPrintsNoPageAndEjectsNoSheet) {
  world().files["e1"] = "";
  world().files["e2"] = "\x1a";
  EXPECT_EQ(run({"e1", "e2"}), 0);
  EXPECT_EQ(consoleAfterFonts(), fileLine("e1") + fileLine("e2") + " The end.\n \n");
  EXPECT_EQ(printerAfterSetup(), "");
}

TEST_F(JobDriverTest, InputEndingAfterASheetEjectSendsNoFurtherFormFeed) {
  world().files["a.txt"] = "a\r\n\f";
  EXPECT_EQ(run({"a.txt"}), 0);
  EXPECT_EQ(printerAfterSetup(), pageStart() + "a\r\n\f");
  EXPECT_EQ(consoleAfterFonts(), fileLine("a.txt") + " Printing page # 1\n The end.\n \n");
}

// The one FF belongs to page 1. Page 2 falls on an unselected slot, so the end of the input adds
// neither CR LF nor FF.
TEST_F(JobDriverTest, InputEndingWhileSkippedPagesAreReadSendsNoFormFeed) {
  world().files["a.txt"] = "1\f2";
  EXPECT_EQ(run({"-m2", "-p1", "a.txt"}), 0);
  EXPECT_EQ(printerAfterSetup(), pageStart() + "1\f");
}

TEST_F(JobDriverTest, TwoPageBreaksMakeAnEmptyPage) {
  world().files["a.txt"] = "a\f\fb";
  EXPECT_EQ(run({"a.txt"}), 0);
  EXPECT_EQ(printerAfterSetup(), pageStart() + "a\f" + pageStart() + "\f" + pageStart() + "b\r\n\f");
  EXPECT_EQ(consoleAfterFonts(),
            fileLine("a.txt") + " Printing page # 1\n Printing page # 2\n Printing page # 3\n The end.\n \n");
}

// The status line of page 1 stays open for slot 2 and must be ended before the second file's name
// is shown. Page number and slot carry on across the files.
TEST_F(JobDriverTest, ANewFileDuringAnOpenStatusLineEndsIt) {
  world().files["one"] = "a\f";
  world().files["two"] = "b";
  EXPECT_EQ(run({"-m2", "-p1", "-p2", "one", "two"}), 0);
  EXPECT_EQ(consoleAfterFonts(), fileLine("one") + " Printing page # 1\n" + fileLine("two") +
                                     " Printing page # 2\n The end.\n \n");
}

// With -b3 the second page holds four lines: ab, begun behind the FF, is left out of the count,
// and c, d and e fill the page. An FF replaces the CR LF behind e.
TEST_F(JobDriverTest, TextAfterAFormFeedInALineIsNotCountedOnTheNewPage) {
  world().files["a.txt"] = "1\r\n\fab\r\nc\r\nd\r\ne\r\nf\r\n";
  EXPECT_EQ(run({"-b3", "a.txt"}), 0);
  EXPECT_EQ(printerAfterSetup(),
            pageStart() + "1\r\n\f" + pageStart() + "ab\r\nc\r\nd\r\ne\f" + pageStart() + "f\r\n\f");
}

// 0x80 gives SO and A, but 0x81 gives B alone, because the page start in between leaves the shift
// state as it was.
TEST_F(JobDriverTest, PaginationCutsPagesAndTheShiftStateCarriesOver) {
  world().files["a.txt"] = bytes("\x80\r\n\x81\r\nc\r\n");
  EXPECT_EQ(run({"-b1", "a.txt"}), 0);
  // The FF of a page never goes through the translation; the SI waits for the next Latin byte.
  EXPECT_EQ(hexDump(printerAfterSetup()), hexDump(pageStart() +
                                                  "\x0e"
                                                  "A\f" +
                                                  pageStart() + "B\f" + pageStart() +
                                                  "\x0f"
                                                  "c\f"));
}

// 32766 is divisible by 3, so it falls on slot 3 and is alone on its sheet; the next three pages
// share one. 32768 no longer fits a signed sixteen-bit number.
TEST_F(JobDriverTest, PageNumbersGoOnPastTheSixteenBitRange) {
  world().files["a.txt"] = "a\fb\fc\fd";
  EXPECT_EQ(run({"-n32766", "-m3", "-p1", "-p2", "-p3", "a.txt"}), 0);
  EXPECT_EQ(consoleAfterFonts(),
            fileLine("a.txt") + " Printing page # 32766\n Printing page # 32767 32768 32769\n The end.\n \n");
  const std::string printed = printerAfterSetup();
  EXPECT_NE(printed.find("- 32768 -"), std::string::npos);
  EXPECT_NE(printed.find("- 32769 -"), std::string::npos);
}

}  // namespace
}  // namespace tarn::testing
