// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/channel.h"

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/print_buffer.h"
#include "common/print_state.h"
#include "platform/platform.h"
#include "runtime/termination.h"

namespace tarn {

namespace {

// Passes bytes to the printer in order, one at a time. Every sender ends in handToPrinter, which
// offers a byte once and leaves a refused one to offerAgain. That repeats the same byte after each
// time-out, so later bytes wait until it is taken or a failure stops the job. The string and text
// senders also set pageDirty.
[[gnu::noinline]] void offerAgain(std::uint8_t byte, platform::PrinterAnswer answer) {
  for (;;) {
    switch (answer) {
      case platform::PrinterAnswer::taken:
        return;
      case platform::PrinterAnswer::timedOut:
        break;  // the same byte again
      case platform::PrinterAnswer::failed:
        stopOnPrinterFault();
    }
    answer = platform::printerOutput(byte);
  }
}

inline void handToPrinter(std::uint8_t byte) {
  const platform::PrinterAnswer answer = platform::printerOutput(byte);
  if (answer != platform::PrinterAnswer::taken) [[unlikely]] {
    offerAgain(byte, answer);
  }
}

void handToPrinter(std::string_view text) {
  for (char c : text) {
    handToPrinter(static_cast<std::uint8_t>(c));
  }
}

}  // namespace

void sendByte(std::uint8_t byte) { handToPrinter(byte); }

void sendBytes(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    handToPrinter(bytes[i]);
  }
}

void sendBlock(std::uint16_t count) {
  // A count above the buffer size is cut to it, so the read stays inside printBuffer.
  sendBytes(printBuffer.data(), count < printBufferSize ? count : printBufferSize);
}

void sendRaw(std::string_view text) {
  if (!text.empty()) {
    printState.pageDirty = true;
  }
  handToPrinter(text);
}

void sendText(std::string_view text) {
  for (char c : text) {
    sendTextByte(static_cast<std::uint8_t>(c));
  }
}

void sendTextByte(std::uint8_t byte) {
  printState.pageDirty = true;
  if (byte == lineFeed && jobSettings.lineMotionOn) {
    // Goes straight to handToPrinter, so an LF within the command would not be replaced again.
    handToPrinter(jobSettings.lineMotion.view());
  } else {
    handToPrinter(byte);
  }
}

}  // namespace tarn
