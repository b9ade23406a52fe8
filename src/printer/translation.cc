// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/translation.h"

#include "common/print_state.h"
#include "printer/channel.h"

namespace tarn {

void emitChar(std::uint8_t c) {
  const std::uint8_t translated = c >= 128 ? cyrillicMap[c - 128] : 0;
  if (translated != 0) {
    if (printState.primaryFontActive) {
      printState.primaryFontActive = false;
      sendTextByte(shiftOut);
    }
    sendTextByte(translated);
  } else {
    if (!printState.primaryFontActive) {
      printState.primaryFontActive = true;
      sendTextByte(shiftIn);
    }
    sendTextByte(c);
  }
}

}  // namespace tarn
