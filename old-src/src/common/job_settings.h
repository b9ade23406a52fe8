// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "common/bounded_string.h"

namespace tarn {

constexpr int maxSlots = 16;
constexpr int maxInputFiles = 32;
constexpr std::size_t argumentCapacity = 60;

using FileName = BoundedString<argumentCapacity>;
using LineMotionCommand = BoundedString<10>;

// Everything the command line decides. Filled once by parseCommandLine and
// only read afterwards. Slots and files are kept at their 1-based numbers;
// entry 0 is unused.
struct JobSettings {
  char fontLetter = 'A';
  bool landscape = false;
  std::int16_t pagesPerSheet = 1;
  std::array<bool, maxSlots + 1> slotSelected{};
  std::array<std::int16_t, maxSlots + 1> slotLeftOffset{};
  std::uint8_t lastSelectedSlot = 0;
  std::int16_t linesPerPage = -1;  // -1: no automatic pagination
  std::int16_t firstPageNumber = 1;
  bool autoNumbering = false;
  double lineSpacing = 0.0;
  LineMotionCommand lineMotion;
  bool lineMotionOn = false;
  std::array<FileName, maxInputFiles + 1> fileNames{};
  std::uint8_t fileCount = 0;
};

extern JobSettings jobSettings;

}  // namespace tarn
