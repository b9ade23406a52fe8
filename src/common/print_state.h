// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace tarn {

// The run-time state of a job, shared by the driver, the printer output and
// the text reader.
struct PrintState {
  // Held in 64 bits: page numbers go on counting past 32767 (a user numbering
  // a huge job expects 32768 after 32767), and no input can make them wrap.
  std::int64_t pageNumber = 1;
  std::int16_t currentSlot = 1;
  std::int16_t lineCount = 0;
  bool primaryFontActive = true;
  bool statusLineFresh = true;
  bool pageDirty = false;
  // Sheets that a printed page has started, and whether the last of them
  // still takes pages: the progress channel's sheet ordinals.
  std::int64_t sheetsStarted = 0;
  bool sheetOpen = false;
};

extern PrintState printState;

// The slot of a page on its sheet follows its number, not the count of pages
// printed so far.
constexpr std::int16_t slotOfPage(std::int64_t pageNumber, std::int16_t pagesPerSheet) {
  const std::int64_t remainder = (pageNumber - 1) % pagesPerSheet;
  // Page numbers start at 1 and only grow, so the remainder is never negative.
  return static_cast<std::int16_t>(remainder + 1);
}

}  // namespace tarn
