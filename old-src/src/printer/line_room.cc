// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/line_room.h"

#include <algorithm>
#include <array>

namespace tarn {

namespace {

// The width of the logical page in dots at 300 dots per inch: the physical
// page less the printer's logical page offset at both ends of the width.
// Letter is 2550 x 3300 dots (offsets 75 portrait, 60 landscape), A4
// 2480 x 3507 (71 and 59); in landscape the long edge is the width.
constexpr int logicalWidth(bool landscape, Paper paper) {
  if (paper == Paper::letter) {
    return landscape ? 3300 - 2 * 60 : 2550 - 2 * 75;
  }
  return landscape ? 3507 - 2 * 59 : 2480 - 2 * 71;
}

// How far the cursor moves after each character, in dots. Both fonts of a
// choice move it alike: A and B 10 characters per inch, C 12, D the 18 dots
// of the printer's compressed pitch, which tarn's Cyrillic font D keeps too.
// The left margin is set in columns of this same advance.
constexpr std::array<int, 4> characterAdvance = {30, 30, 25, 18};

}  // namespace

int pageColumns(char fontLetter, bool landscape, Paper paper) {
  const int font = std::clamp(fontLetter - 'A', 0, 3);
  return logicalWidth(landscape, paper) / characterAdvance[static_cast<std::size_t>(font)];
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
