// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/line_room.h"

#include <algorithm>

namespace tarn {

// The width of the logical page over the font's advance. Both fonts of a
// choice move the cursor alike: A and B 10 characters per inch, C 12, D the
// 18 dots of the printer's compressed pitch, which tarn's Cyrillic font D
// keeps too. The left margin is set in columns of this same advance.
int pageColumns(char fontLetter, bool landscape, Paper paper) {
  const char font = static_cast<char>(std::clamp(fontLetter, 'A', 'D'));
  return papers::logicalWidth(paper, landscape) / papers::fontOf(font).advance;
}

int lineRoom(const JobSettings& settings, Paper paper, int slot) {
  const int start = settings.slotLeftOffset[static_cast<std::size_t>(slot)];
  int end = pageColumns(settings.fontLetter, settings.landscape, paper);
  for (int other = 1; other <= settings.pagesPerSheet; ++other) {
    const int offset = settings.slotLeftOffset[static_cast<std::size_t>(other)];
    if (offset > start) {
      end = std::min(end, offset);
    }
  }
  return std::max(end - start, 0);
}

}  // namespace tarn
