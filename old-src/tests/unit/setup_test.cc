// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/job_settings.h"
#include "common/print_state.h"
#include "job/printer_setup.h"
#include "job_test.h"

namespace tarn::testing {
namespace {

// Checks the bytes sent to set up the printer and to start a page. The setup test sends the
// installed fonts through the real download and compares printer and console for each font letter
// and orientation. The page test sets the job settings and print state by hand, starts one page
// and checks both the bytes and the state left behind.
class SetupTest : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    installFonts();
  }
};

TEST_F(SetupTest, OpeningStreamsByFontAndOrientation) {
  struct Case {
    char letter;
    bool landscape;
    std::string expected;
  };
  const std::string landscapeFont = landscapeSmallFont();
  const Case cases[] = {
      {'A', false, portraitSetup('A')},
      {'B', false, portraitSetup('B')},
      {'C', false, portraitSetup('C')},
      {'D', false, portraitSetup('D')},
      {'A', true,
       "\x1b&l1O\x1b*c0F\x1b*c5D" + landscapeFont + "\x1b*c5F\x1b*c1D" + landscapeFont +
           "\x1b*c5F\x1b)5X\x1b(1X\x0f"},
      {'D', true, "\x1b&l1O\x1b*c0F\x1b*c5D" + landscapeFont + "\x1b*c5F\x1b)5X\x1b(10U\x1b&k2S\x0f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + (c.landscape ? " landscape" : " portrait"));
    // Only the two outputs are cleared, as a full reset would call for installing the fonts again.
    world().printer.clear();
    world().console.clear();
    jobSettings.fontLetter = c.letter;
    jobSettings.landscape = c.landscape;
    setupPrinter();
    EXPECT_EQ(hexDump(world().printer), hexDump(c.expected));
    EXPECT_EQ(fake::colouredConsole(), "{14}" + fontLines(c.letter));
  }
}

TEST_F(SetupTest, PageStartsWithAndWithoutNumbering) {
  // Page 1 gets the two line ends of a header but no number. With line spacing on, each LF of the
  // header becomes the motion command. A header begun in the secondary font needs SI first, sent
  // after the cursor is placed.
  struct Case {
    const char* name;
    std::int16_t offset;
    bool numbering;
    std::int64_t page;
    bool primaryActive;
    bool spacing;
    std::string expected;
  };
  const Case cases[] = {
      {"offset 85", 85, false, 7, false, false, "\x1b&a85L\x1b&a0R\r"},
      {"offset 0", 0, false, 1, true, false, "\x1b&a0L\x1b&a0R\r"},
      {"numbered page 1", 0, true, 1, true, false, "\x1b&a0L\x1b&a0R\r\r\n\r\n"},
      {"numbered page 12 after Cyrillic", 3, true, 12, false, false,
       "\x1b&a3L\x1b&a0R\r\x0f                              - 12 -\r\n\r\n"},
      {"numbered page 12 with spacing", 0, true, 12, true, true,
       "\x1b&a0L\x1b&a0R\r                              - 12 -\r\x1b*p+75Y\r\x1b*p+75Y"},
      {"numbered page 40000", 0, true, 40000, true, false,
       "\x1b&a0L\x1b&a0R\r                              - 40000 -\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset also turns line spacing off again; the case after the one with spacing expects
    // plain CR LF.
    fake::reset();
    jobSettings.slotLeftOffset[2] = c.offset;
    printState.currentSlot = 2;
    jobSettings.autoNumbering = c.numbering;
    printState.pageNumber = c.page;
    printState.primaryFontActive = c.primaryActive;
    if (c.spacing) {
      jobSettings.lineMotion.assign("\x1b*p+75Y");
      jobSettings.lineMotionOn = true;
    }
    startPage();
    EXPECT_EQ(world().printer, c.expected);
    EXPECT_TRUE(printState.pageDirty);
    // A numbered page leaves the primary font in force; without numbering the font state stays as
    // it was.
    EXPECT_EQ(printState.primaryFontActive, c.primaryActive || c.numbering);
  }
}

}  // namespace
}  // namespace tarn::testing
