// SPDX-License-Identifier: GPL-3.0-or-later
#include "interpreter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pcl_builder.h"

namespace tarn::view {
namespace {

using testing::blackPixels;
using testing::Bytes;
using testing::CharacterFields;
using testing::defineCharacter;
using testing::defineFont;
using testing::escape;
using testing::HeaderFields;
using testing::render;
using Pixels = std::vector<std::pair<int, int>>;

// One dot, sitting on the line above the baseline.
const CharacterFields singleDot{0, 1, 0, 120, {"1"}};
// The same dot as the landscape conversion sends it.
const CharacterFields singleDotLandscape{-1, 1, 1, 120, {"1"}};

// A job that downloads font 5 with the characters, selects it as primary
// and begins a page at the slot's left margin, as tarn does.
Bytes softFontJob(int orientation, const Bytes& characters, const Bytes& text, HeaderFields header = {}) {
  header.orientation = orientation;
  return escape("E") + escape("&l" + std::to_string(orientation) + "O") + escape("*c0F") +
         defineFont(5, header) + characters + escape("*c5F") + escape(")5X") + escape("(5X") + "\x0f" + text;
}

const Bytes pageStart = escape("&a0L") + escape("&a0R") + "\r";

TEST(Interpreter, ThreeByTwoCharacterLandsOnItsDots) {
  // Home is 150 + 37.5 dots down; the cursor is at the logical page's left
  // edge, 75 dots in from the sheet's. The raster's top edge is 2 dots above
  // the baseline and its left edge 1 dot right of the cursor.
  const auto sheets =
      render(softFontJob(0, defineCharacter('A', {1, 2, 0, 120, {"101", "110"}}), pageStart + "A\f"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].page.width(), 2550);
  EXPECT_EQ(sheets[0].page.height(), 3300);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{76, 185}, {78, 185}, {76, 186}, {77, 186}}));
  EXPECT_TRUE(sheets[0].reportLines.empty());
}

TEST(Interpreter, LandscapeCharacterReadsAlongTheLongEdge) {
  // The same character as the landscape conversion makes it: raster turned
  // a quarter turn counter-clockwise, left offset -2, top offset 1 + 3,
  // 2 wide and 3 high. Logical dot (x, y) lands on the sheet at
  // (y, 3300 - 60 - 1 - x).
  const auto sheets =
      render(softFontJob(1, defineCharacter('A', {-2, 4, 1, 120, {"10", "01", "11"}}), pageStart + "A\f"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].orientation, Orientation::landscape);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{185, 3236}, {186, 3237}, {185, 3238}, {186, 3238}}));
  EXPECT_TRUE(sheets[0].reportLines.empty());
}

TEST(Interpreter, PortraitFontOnLandscapePageIsReported) {
  HeaderFields header;
  header.orientation = 0;
  const Bytes job =
      escape("&l1O") + defineFont(5, header) + defineCharacter('A', singleDot) + escape("(5X") + "A\f";
  const auto sheets = render(job);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_FALSE(sheets[0].reportLines.empty());
  EXPECT_NE(sheets[0].reportLines[0].find("portrait font on a landscape page"), std::string::npos);
}

struct MarginCase {
  const char* name;
  Paper paper;
  Bytes pageSizeCommand;
  int orientation;
  int leftColumn;
  int row;
  int expectedX;
  int expectedY;
};

TEST(Interpreter, MarginsAndRowsInBothOrientations) {
  // Columns are 30 dots (the font's pitch), rows 50 dots (6 lines per inch).
  // Portrait: x = offset + 30 * column, y = floor(187.5 + 50 * row) - 1.
  // Landscape: the logical point (x, y) is the sheet's (y, length - offset - 1 - x).
  const MarginCase cases[] = {
      {"Letter portrait", Paper::letter, "", 0, 10, 2, 75 + 300, 286},
      {"Letter landscape", Paper::letter, "", 1, 10, 2, 286, 3300 - 60 - 1 - 300},
      {"A4 portrait", Paper::a4, "", 0, 5, 0, 71 + 150, 186},
      {"A4 landscape", Paper::a4, "", 1, 0, 3, 336, 3507 - 59 - 1},
      {"A4 chosen by the job", Paper::letter, escape("&l26A"), 0, 1, 1, 71 + 30, 236},
  };
  for (const MarginCase& marginCase : cases) {
    SCOPED_TRACE(marginCase.name);
    const Bytes character =
        defineCharacter('X', marginCase.orientation == 1 ? singleDotLandscape : singleDot);
    const Bytes text = marginCase.pageSizeCommand +
                       escape("&a" + std::to_string(marginCase.leftColumn) + "L") +
                       escape("&a" + std::to_string(marginCase.row) + "R") + "\rX\f";
    const auto sheets = render(softFontJob(marginCase.orientation, character, text), marginCase.paper);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{marginCase.expectedX, marginCase.expectedY}}));
  }
}

TEST(Interpreter, TextAreaDefaultsFollowThePaper) {
  struct Case {
    Paper paper;
    Orientation orientation;
    int logicalWidthDots;
    int logicalLengthDots;
    int textLines;
  };
  // The text length is the logical page length less the 1/2 inch top and
  // bottom margins, in whole 50-dot lines.
  const Case cases[] = {
      {Paper::letter, Orientation::portrait, 2400, 3300, 60},
      {Paper::letter, Orientation::landscape, 3180, 2550, 45},
      {Paper::a4, Orientation::portrait, 2338, 3507, 64},
      {Paper::a4, Orientation::landscape, 3389, 2480, 43},
  };
  for (const Case& pageCase : cases) {
    SCOPED_TRACE(std::string(paperName(pageCase.paper)) + " " +
                 std::string(orientationName(pageCase.orientation)));
    testing::CollectingSink sink;
    BuiltinFont font("");
    Interpreter printer(PrinterSettings{pageCase.paper, 300}, font, sink);
    const Bytes job = escape(pageCase.orientation == Orientation::landscape ? "&l1O" : "&l0O");
    printer.run(std::span(reinterpret_cast<const std::uint8_t*>(job.data()), job.size()));
    EXPECT_EQ(printer.geometry().logicalWidth(), dots(pageCase.logicalWidthDots));
    EXPECT_EQ(printer.geometry().logicalLength(), dots(pageCase.logicalLengthDots));
    EXPECT_EQ(printer.state().textLengthLines, pageCase.textLines);
    EXPECT_EQ(printer.state().topMargin, dots(150));
    EXPECT_EQ(printer.state().cursorY, dots(150) + dots(75) / 2);
    EXPECT_TRUE(sink.sheets.empty());
  }
}

TEST(Interpreter, SlotsShareOneSheetAtTheirLeftOffsets) {
  // Two logical pages side by side: the second starts again at row 0 with
  // its left margin at column 45 (1350 dots).
  const Bytes text = pageStart + "X\r\nX" + escape("&a45L") + escape("&a0R") + "\rX\r\n\f";
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), text));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {1425, 186}, {75, 236}}));
}

TEST(Interpreter, TextPastTheRightMarginIsDroppedUntilReturn) {
  // 80 columns of 30 dots fill the 2400-dot logical page; the 81st and 82nd
  // characters are lost, the next line prints again.
  const Bytes text = pageStart + std::string(82, 'X') + "\r\nX\f";
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), text));
  ASSERT_EQ(sheets.size(), 1u);
  const Pixels pixels = blackPixels(sheets[0].page);
  ASSERT_EQ(pixels.size(), 81u);
  EXPECT_EQ(pixels.front(), std::make_pair(75, 186));
  EXPECT_EQ(pixels[79], std::make_pair(75 + 79 * 30, 186));
  EXPECT_EQ(pixels[80], std::make_pair(75, 236));
  EXPECT_EQ(sheets[0].pastRightMargin, 2);
  ASSERT_EQ(sheets[0].reportLines.size(), 1u);
  EXPECT_EQ(sheets[0].reportLines[0],
            "sheet 1: 2 characters past the right margin, not printed (the first at x 2400, y 187 dots)");
}

TEST(Interpreter, LineFeedPastTheTextAreaEjectsThePage) {
  // Lines 0..59 fit in the 60-line text area; the 60th line feed ejects.
  std::string text = pageStart + "X";
  for (int line = 1; line < 60; ++line) text += "\r\n";
  text += "X\r\nX\f";
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), text));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {75, 186 + 59 * 50}}));
  EXPECT_EQ(blackPixels(sheets[1].page), (Pixels{{75, 186}}));
}

TEST(Interpreter, RelativeVerticalMoveNeverEjects) {
  // ESC *p+75Y moves 75 dots down; ESC *p+5000Y stops at the bottom of the
  // logical page, inside the unprintable 50-dot edge, so nothing prints.
  const Bytes text = pageStart + "X" + escape("*p+75Y") + "\rX" + escape("*p+5000Y") + "\rX\f";
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), text));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {75, 261}}));
  EXPECT_EQ(sheets[0].outsidePrintable, 1);
}

TEST(Interpreter, MissingGlyphIsReportedAndAdvances) {
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), pageStart + "XBX B\f"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {135, 186}}));
  EXPECT_EQ(sheets[0].missingGlyphs, 2);
  ASSERT_EQ(sheets[0].reportLines.size(), 1u);
  EXPECT_EQ(sheets[0].reportLines[0], "sheet 1: 2 characters without a glyph in soft font 5: 0x42 (2 times)");
}

TEST(Interpreter, MissingGlyphsPastEightFontsAreCountedTogether) {
  // Ten soft fonts without characters, each selected and asked for an A.
  Bytes job = escape("E");
  for (int id = 1; id <= 10; ++id) job += defineFont(id) + escape("(" + std::to_string(id) + "X") + "A";
  const auto sheets = render(job + "\f");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].missingGlyphs, 10);
  ASSERT_EQ(sheets[0].reportLines.size(), 9u);
  EXPECT_EQ(sheets[0].reportLines[0], "sheet 1: 1 character without a glyph in soft font 1: 0x41");
  EXPECT_EQ(sheets[0].reportLines[8], "sheet 1: 2 characters without a glyph in other fonts");
}

TEST(Interpreter, EndlessDifferentNotesAreCountedOnce) {
  // Five thousand different skipped commands, and the first of them again.
  Bytes job = "A";
  for (int value = 0; value < 5000; ++value) job += escape("&z" + std::to_string(value) + "Q");
  job += escape("&z0Q") + "\f";
  const auto sheets = render(job);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].reportLines.size(), 21u);
  EXPECT_EQ(sheets[0].reportLines[0], "sheet 1: command ESC &z0Q skipped");
  EXPECT_EQ(sheets[0].reportLines[20], "sheet 1: and 4980 more such problems");
}

TEST(Interpreter, ShiftOutAndInSwitchFontsAndPitch) {
  // Primary font 1 at 30 dots, secondary font 5 at 20 dots whose dot stands
  // 2 dots right of the reference point.
  HeaderFields narrow;
  narrow.pitchDots = 20;
  const Bytes job = escape("E") + defineFont(1) + defineCharacter('X', singleDot) + defineFont(5, narrow) +
                    defineCharacter('X', {2, 1, 0, 80, {"1"}}) + escape(")5X") + escape("(1X") + "\x0f" +
                    pageStart + "X\x0eXX\x0fX\f";
  const auto sheets = render(job);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {107, 186}, {127, 186}, {145, 186}}));
}

TEST(Interpreter, UnknownCommandsAreSkippedNotPrinted) {
  const Bytes text = pageStart + escape("&z7Q") + escape("&z3W") + "XXX" + escape("&a5l0R") + "X\f";
  const auto sheets = render(softFontJob(0, defineCharacter('X', singleDot), text));
  ASSERT_EQ(sheets.size(), 1u);
  // Only the one X after the combined margin and row command prints.
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75 + 150, 186}}));
}

struct ResetCase {
  const char* name;
  Bytes job;
  Pixels black;
  std::vector<std::string> reportLines;
};

TEST(Interpreter, ResetKeepsOnlyPermanentFonts) {
  const std::string noFont5 = "sheet 1: no soft font 5 to select; the font stays as it was";
  const std::string noFont6 = "sheet 1: no soft font 6 to select; the font stays as it was";
  const std::string noFont7 = "sheet 1: no soft font 7 to select; the font stays as it was";
  const std::vector<ResetCase> cases{
      {"font 5 permanent, font 6 temporary",
       defineFont(5) + defineCharacter('X', singleDot) + escape("*c5F") + defineFont(6) +
           defineCharacter('X', singleDot) + escape("E") + escape("(6X") + escape("(5X") + pageStart + "X\f",
       {{75, 186}},
       {noFont6}},
      // Font 5 survives the first reset and is made temporary, or font 7
      // is made after it: either goes with the second reset.
      {"made temporary after an earlier reset",
       defineFont(5) + escape("*c5F") + escape("E") + escape("*c5D") + escape("*c4F") + escape("E") +
           escape("(5X") + pageStart + "\f",
       {},
       {noFont5}},
      {"made after an earlier reset",
       defineFont(5) + escape("*c5F") + escape("E") + defineFont(7) + escape("E") + escape("(5X") +
           escape("(7X") + pageStart + "\f",
       {},
       {noFont7}},
  };
  for (const ResetCase& row : cases) {
    SCOPED_TRACE(row.name);
    const auto sheets = render(row.job);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(blackPixels(sheets[0].page), row.black);
    EXPECT_EQ(sheets[0].reportLines, row.reportLines);
  }
}

TEST(Interpreter, GlyphStruckAgainIsCountedAndADownloadInBetweenIsDrawn) {
  // With no advance every X lands on the same spot: struck twice, then
  // downloaded again one dot to the right and struck, then a character
  // reaching off the logical page struck three times.
  const CharacterFields offPage{-100, 1, 0, 120, {"1"}};
  const Bytes job =
      softFontJob(0, defineCharacter('X', singleDot) + defineCharacter('O', offPage),
                  pageStart + escape("&k0H") + "XX" + defineCharacter('X', {1, 1, 0, 120, {"1"}}) + "XOOO\f");
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "drawn when the sheet leaves" : "drawn as it comes");
    const auto sheets = render(job, Paper::letter, 300, deferred);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{75, 186}, {76, 186}}));
    EXPECT_EQ(sheets[0].outsidePrintable, 3);
  }
}

TEST(Interpreter, BadDownloadIsReportedAndNothingOfItPrints) {
  // A raster one byte short of its 3 x 2 dots.
  Bytes data = testing::characterData({1, 2, 0, 120, {"101", "110"}});
  data.pop_back();
  const Bytes characters = defineCharacter('X', singleDot) + escape("*c65E") +
                           escape("(s" + std::to_string(data.size()) + "W") + data;
  const auto sheets = render(softFontJob(0, characters, pageStart + "AX\f"));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(blackPixels(sheets[0].page), (Pixels{{105, 186}}));
  ASSERT_EQ(sheets[0].reportLines.size(), 2u);
  EXPECT_EQ(sheets[0].reportLines[0], "sheet 1: 1 character without a glyph in soft font 5: 0x41");
  EXPECT_EQ(sheets[0].reportLines[1],
            "sheet 1: character 65 of soft font 5 rejected: raster of 3 x 2 dots needs 2 bytes, the command "
            "holds 1");
}

TEST(Interpreter, SheetsLeaveOnFormFeedResetAndAtTheEnd) {
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t sheets;
  };
  const Case cases[] = {
      {"a form feed ejects even a blank page", "\f", 1},
      {"the end of the job ejects a page with text on it", "X", 1},
      {"commands alone leave no sheet", escape("&l0O") + escape("&a0R") + "\r\n", 0},
      {"an orientation change ejects a page with text on it", "X" + escape("&l1O") + "X", 2},
      {"a reset ejects a page with text on it", "X" + escape("E") + "X\f", 2},
      {"a form feed after a reset's eject makes no second sheet", "X" + escape("E"), 1},
  };
  for (const Case& ejectCase : cases) {
    SCOPED_TRACE(ejectCase.name);
    EXPECT_EQ(render(ejectCase.stream).size(), ejectCase.sheets);
  }
}

// Drawn later, as sheets are on the workers, every glyph lands where it
// would have landed at once, and the report says the same, also when the
// glyphs change on the sheet that uses them.
TEST(Interpreter, DeferredDrawingGivesTheSameSheetsAndReports) {
  const CharacterFields bar{0, 4, 0, 120, {"1111", "1111", "0110"}};
  struct Case {
    const char* name;
    Bytes stream;
  };
  const Case cases[] = {
      {"a character redefined, its font deleted and downloaded again on one sheet",
       softFontJob(0, defineCharacter('X', singleDot),
                   pageStart + "XX" + defineCharacter('X', bar) + "XX" + escape("*c2F") + "X" +
                       defineFont(5) + defineCharacter('X', singleDot) + escape("(5X") + "X\fX" +
                       escape("*c0F") + "X\f")},
      {"the printer's own font at the edges of the page and past them",
       escape("E") + escape("(10U") + escape("*p0x0Y") + "Edge \xdb\xdb" + escape("*p2350x3290Y") +
           "Edge \xb2\xb2" + escape("*p+5000Y") + "\rX" + std::string(90, 'W') + "\f"},
      {"landscape box characters, a reset and a portrait sheet",
       escape("E") + escape("&l1O") + escape("(10U") + "\xc9\xcd\xbb abc\r\n\xc8\xcd\xbc\r\n\f" +
           escape("E") + escape("(10U") + "Portrait \xb0\xb1\xb2" + escape("&l1O") + "Landscape"},
      {"a landscape soft font at the page's corner",
       softFontJob(1, defineCharacter('X', singleDotLandscape),
                   escape("*p0x0Y") + "X" + escape("*p3175x2540Y") + "XX\f")},
  };
  for (const Case& drawCase : cases) {
    SCOPED_TRACE(drawCase.name);
    const auto atOnce = render(drawCase.stream);
    const auto later = render(drawCase.stream, Paper::letter, 300, true);
    ASSERT_EQ(later.size(), atOnce.size());
    ASSERT_FALSE(atOnce.empty());
    for (std::size_t sheet = 0; sheet < atOnce.size(); ++sheet) {
      SCOPED_TRACE(sheet + 1);
      EXPECT_FALSE(blackPixels(atOnce[sheet].page).empty());
      EXPECT_EQ(blackPixels(later[sheet].page), blackPixels(atOnce[sheet].page));
      EXPECT_EQ(later[sheet].reportLines, atOnce[sheet].reportLines);
    }
  }
}

// A job as a print queue sends it: PJL lines between universal exits.
TEST(Interpreter, PjlLinesChooseThePaperAndHandOverToPcl) {
  const Bytes uel = escape("%-12345X");
  const auto pjl = [](const std::string& command) { return "@PJL " + command + "\r\n"; };
  const Bytes enterPcl = pjl("ENTER LANGUAGE=PCL");
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Paper> papers;
    std::vector<std::string> firstSheetReport;
  };
  const Bytes endOfJob = uel + pjl("EOJ") + uel;
  const std::string escapeAtEnd = uel + enterPcl + "X";
  const Case cases[] = {
      {"SET PAPER=A4 picks A4",
       uel + pjl("JOB NAME=\"a\"") + pjl("SET PAPER=A4") + enterPcl + "X\f" + endOfJob,
       {Paper::a4},
       {}},
      {"blanks around the equals sign, a bare line feed, lower case",
       uel + "@PJL set paper = a4\n" + enterPcl + "X",
       {Paper::a4},
       {}},
      {"the next PJL job has the printer's paper again",
       uel + pjl("SET PAPER=A4") + enterPcl + "X\f" + uel + enterPcl + "X\f" + uel,
       {Paper::a4, Paper::letter},
       {}},
      {"SET PAPER=LETTER", uel + pjl("SET PAPER=LETTER") + enterPcl + "X", {Paper::letter}, {}},
      {"no PJL after the exit is PCL", uel + "X\f", {Paper::letter}, {}},
      {"the exit ejects the page in progress", "X" + uel + "Y\f", {Paper::letter, Paper::letter}, {}},
      {"a paper the printer does not load",
       uel + pjl("SET PAPER=LEGAL") + enterPcl + "X",
       {Paper::letter},
       {"sheet 1: PJL paper LEGAL is not loaded; the paper stays as it was"}},
      {"another language is skipped to the next exit",
       uel + pjl("ENTER LANGUAGE=POSTSCRIPT") + "%!PS\n/Courier findfont\nshowpage\n" + uel + enterPcl + "X",
       {Paper::letter},
       {"sheet 1: PJL language POSTSCRIPT is not printed; the job is skipped to the next universal exit"}},
      {"byte offsets count from the start of the whole stream",
       escapeAtEnd + "\x1b",
       {Paper::letter},
       {"sheet 1: byte " + std::to_string(escapeAtEnd.size()) + ": escape at the end of the stream"}},
  };
  for (const Case& pjlCase : cases) {
    SCOPED_TRACE(pjlCase.name);
    const auto sheets = render(pjlCase.stream);
    std::vector<Paper> papers;
    for (const auto& sheet : sheets) papers.push_back(sheet.paper);
    EXPECT_EQ(papers, pjlCase.papers);
    if (sheets.empty()) continue;
    EXPECT_EQ(sheets[0].reportLines, pjlCase.firstSheetReport);
    // The paper and the page drawn on agree.
    EXPECT_EQ(sheets[0].page.height(), sheets[0].paper == Paper::a4 ? 3507 : 3300);
    EXPECT_GT(sheets[0].page.blackCount(0, 0, sheets[0].page.width(), sheets[0].page.height()), 0);
  }
}

}  // namespace
}  // namespace tarn::view
