// SPDX-License-Identifier: GPL-3.0-or-later
#include "papers/papers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tarn::papers {
namespace {

// The three measures of each paper are the same size: dots at 300 per inch,
// hundredths of a millimetre and points agree to within one dot.
TEST(Papers, EveryMeasureOfAPaperIsTheSameSize) {
  for (const PaperFacts& paper : paperTable) {
    SCOPED_TRACE(std::string(paper.ppdName));
    EXPECT_LE(std::abs(paper.widthHundredthsMm * 300 - paper.shortEdge * 2540), 2540);
    EXPECT_LE(std::abs(paper.lengthHundredthsMm * 300 - paper.longEdge * 2540), 2540);
    EXPECT_LE(std::abs(paper.pointsWide * 300 - paper.shortEdge * 72), 300);
    EXPECT_LE(std::abs(paper.pointsLong * 300 - paper.longEdge * 72), 300);
  }
}

TEST(Papers, TheLogicalPageIsThePhysicalPageLessBothOffsets) {
  EXPECT_EQ(logicalWidth(Paper::letter, false), 2400);  // 8 inches
  EXPECT_EQ(logicalWidth(Paper::letter, true), 3180);
  EXPECT_EQ(logicalWidth(Paper::a4, false), 2338);
  EXPECT_EQ(logicalWidth(Paper::a4, true), 3389);
  EXPECT_EQ(physicalLength(Paper::a4, true), 2480);
}

// The advertised area never reaches past the logical page: a margin in
// hundredths of a millimetre covers at least the offset's dots.
TEST(Papers, ThePrintableAreaLiesWithinTheLogicalPage) {
  for (const Paper paper : {Paper::letter, Paper::a4}) {
    SCOPED_TRACE(std::string(factsOf(paper).ppdName));
    EXPECT_GE(sideMarginHundredthsMm(paper) * 300, factsOf(paper).portraitOffset * 2540);
    EXPECT_LT((sideMarginHundredthsMm(paper) - 1) * 300, factsOf(paper).portraitOffset * 2540);
  }
  EXPECT_GE(endMarginHundredthsMm() * 300, unprintableEndDots * 2540);
  EXPECT_EQ(sideMarginHundredthsMm(Paper::letter), 635);
  EXPECT_EQ(sideMarginHundredthsMm(Paper::a4), 602);
  EXPECT_EQ(endMarginHundredthsMm(), 424);
}

TEST(Papers, NamesOfAQueueAndOfAClient) {
  EXPECT_EQ(paperNamed("A4"), Paper::a4);
  EXPECT_EQ(paperNamed("a4"), Paper::a4);
  EXPECT_EQ(paperNamed("iso_a4_210x297mm"), Paper::a4);
  EXPECT_EQ(paperNamed("Letter"), Paper::letter);
  EXPECT_EQ(paperNamed("na_letter_8.5x11in"), Paper::letter);
  EXPECT_EQ(paperNamed("Legal"), std::nullopt);
  EXPECT_EQ(paperNamed("A4,Tray1"), std::nullopt);
  EXPECT_EQ(paperNamed(""), std::nullopt);
}

TEST(Fonts, AdvanceAndLineHeightOfEachFont) {
  EXPECT_EQ(fontOf('A').advance, 30);
  EXPECT_EQ(fontOf('C').advance, 25);
  EXPECT_EQ(fontOf('D').advance, 18);
  EXPECT_EQ(fontOf('D').lineHeight, 38);
  EXPECT_EQ(fontOf('C').lineHeight, 44);
  EXPECT_EQ(fontOf('Z').advance, 30);
}

}  // namespace
}  // namespace tarn::papers
