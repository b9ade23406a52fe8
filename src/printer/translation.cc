#include "printer/translation.h"

#include "common/print_state.h"
#include "printer/channel.h"

namespace tarn {

namespace {

void sendOne(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  sendText(std::string_view(&c, 1));
}

}  // namespace

void emitChar(std::uint8_t c) {
  const std::uint8_t translated = c >= 128 ? cyrillicMap[c - 128] : 0;
  if (translated != 0) {
    if (printState.primaryFontActive) {
      printState.primaryFontActive = false;
      sendOne(shiftOut);
    }
    sendOne(translated);
  } else {
    if (!printState.primaryFontActive) {
      printState.primaryFontActive = true;
      sendOne(shiftIn);
    }
    sendOne(c);
  }
}

}  // namespace tarn
