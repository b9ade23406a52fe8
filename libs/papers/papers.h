// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The papers tarn prints on and the metrics of its four fonts, in one table:
// the physical page, the printer's logical page and printable area, the
// names a queue and a client give each paper, and each font's advance and
// line height. Header-only and constexpr, so that tarn itself, whose core
// links nothing from outside it, reads the same figures as the filters, the
// raster writer and the printer application.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn::papers {

enum class Paper : std::uint8_t { letter, a4 };

// All dots are at 300 per inch; at 600 every figure doubles.
struct PaperFacts {
  std::string_view ppdName;  // the PPD's PageSize choice and CUPS's media name
  std::string_view pwgName;  // the PWG self-describing media name IPP clients send
  int shortEdge;             // dots across in portrait
  int longEdge;              // dots down in portrait
  // The logical page offset: dots of the physical page left of the logical
  // page (and right of it), along the edge that is the width.
  int portraitOffset;
  int landscapeOffset;
  int widthHundredthsMm;    // the short edge in hundredths of a millimetre
  int lengthHundredthsMm;   // the long edge
  std::int16_t pointsWide;  // the short edge in PostScript points
  std::int16_t pointsLong;
};

inline constexpr std::array<PaperFacts, 2> paperTable{{
    {"Letter", "na_letter_8.5x11in", 2550, 3300, 75, 60, 21590, 27940, 612, 792},
    {"A4", "iso_a4_210x297mm", 2480, 3507, 71, 59, 21000, 29700, 595, 842},
}};

[[nodiscard]] constexpr const PaperFacts& factsOf(Paper paper) {
  return paperTable[static_cast<std::size_t>(paper)];
}

// The dots across the page in that orientation: in landscape the long edge.
[[nodiscard]] constexpr int physicalWidth(Paper paper, bool landscape) {
  return landscape ? factsOf(paper).longEdge : factsOf(paper).shortEdge;
}

// The dots down the page in that orientation.
[[nodiscard]] constexpr int physicalLength(Paper paper, bool landscape) {
  return landscape ? factsOf(paper).shortEdge : factsOf(paper).longEdge;
}

[[nodiscard]] constexpr int logicalOffset(Paper paper, bool landscape) {
  return landscape ? factsOf(paper).landscapeOffset : factsOf(paper).portraitOffset;
}

// The width of the logical page: the physical width less the offset at both
// ends. Every cursor position and raster row is measured from its left edge.
[[nodiscard]] constexpr int logicalWidth(Paper paper, bool landscape) {
  return physicalWidth(paper, landscape) - 2 * logicalOffset(paper, landscape);
}

// The printable area the printer application advertises for a portrait
// page, as margins in hundredths of a millimetre: across, the logical page,
// on which every dot of a raster row lands (the portrait offset at the left
// and the right); down, the 1/6 inch at the top and the foot that a laser
// printer's paper path leaves unprinted. Rounded up, so that no dot of the
// area lies outside what the printer prints.
[[nodiscard]] constexpr int dotsInHundredthsMm(int dots) { return (dots * 2540 + 299) / 300; }
inline constexpr int unprintableEndDots = 50;
[[nodiscard]] constexpr int sideMarginHundredthsMm(Paper paper) {
  return dotsInHundredthsMm(factsOf(paper).portraitOffset);
}
[[nodiscard]] constexpr int endMarginHundredthsMm() { return dotsInHundredthsMm(unprintableEndDots); }

// The paper of a name, as a queue or a client gives it, letter case aside:
// the PPD's name or the PWG name.
[[nodiscard]] constexpr std::optional<Paper> paperNamed(std::string_view name) {
  const auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(a[i]) != lower(b[i])) {
        return false;
      }
    }
    return true;
  };
  for (std::size_t i = 0; i < paperTable.size(); ++i) {
    if (same(name, paperTable[i].ppdName) || same(name, paperTable[i].pwgName)) {
      return static_cast<Paper>(i);
    }
  }
  return std::nullopt;
}

// The fonts A..D: how far the cursor moves after each character (the
// printer's HMI of the font's pitch: 10, 10, 12 and 16.67 characters an
// inch) and the font's line height, which tarn's line spacing multiplies.
struct FontMetrics {
  int advance;
  int lineHeight;
};

inline constexpr std::array<FontMetrics, 4> fontTable{{{30, 50}, {30, 50}, {25, 44}, {18, 38}}};

// The metrics of font letter A..D; other letters read as A.
[[nodiscard]] constexpr const FontMetrics& fontOf(char fontLetter) {
  return fontLetter >= 'A' && fontLetter <= 'D' ? fontTable[static_cast<std::size_t>(fontLetter - 'A')]
                                                : fontTable[0];
}

// The printer's default text area and line feed: a 1/2 inch top and bottom
// margin on the logical page, and a VMI of 1/6 inch; the first line's
// baseline stands 3/4 of that VMI below the top margin.
inline constexpr int defaultMarginsDots = 300;  // top and bottom together
inline constexpr int defaultLineFeedDots = 50;

}  // namespace tarn::papers
