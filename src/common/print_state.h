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
};

extern PrintState printState;

}  // namespace tarn
