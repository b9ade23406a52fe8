// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/translation.h"

#include "common/job_settings.h"
#include "common/print_state.h"
#include "platform/platform.h"
#include "printer/channel.h"
#include "printer/text_run.h"

namespace tarn {

namespace {

// The most bytes one text byte can become: a shift byte and the byte, or SI
// and the line-motion command; and the slack that whole sixteen-byte stores
// may write beyond the last byte.
constexpr std::size_t storeSlack = 16;
std::size_t worstSize(std::size_t runSize) {
  return runSize * (jobSettings.lineMotionOn ? 1 + jobSettings.lineMotion.size() : 2) + storeSlack;
}

bool haveShuffle() {
#if defined(__x86_64__) && defined(TARN_SHUFFLE_BUILT)
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  return shuffle;
#else
  return false;
#endif
}

}  // namespace

void emitRunPlain(RunState& state, const std::uint8_t* in, std::size_t size) {
  emitRunInto<false>(state, in, size);
}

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

void emitText(std::string_view run) {
  const platform::PrinterRoom room = platform::printerRoom();
  if (room.size < worstSize(run.size())) [[unlikely]] {
    // Opening the port, a full buffer, a busy printer: byte by byte, with
    // the channel's waits and reports.
    for (char c : run) {
      emitChar(static_cast<std::uint8_t>(c));
    }
    return;
  }
  printState.pageDirty = printState.pageDirty || !run.empty();
  RunState state{room.bytes, !printState.primaryFontActive};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(run.data());
  if (haveShuffle()) {
    emitRunWithShuffle(state, bytes, run.size());
  } else {
    emitRunPlain(state, bytes, run.size());
  }
  printState.primaryFontActive = !state.secondaryActive;
  platform::printerTake(static_cast<std::size_t>(state.out - room.bytes));
}

}  // namespace tarn
