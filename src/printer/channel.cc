#include "printer/channel.h"

#include "common/job_settings.h"
#include "common/print_buffer.h"
#include "common/print_state.h"
#include "job/termination.h"
#include "platform/platform.h"

namespace tarn {

namespace {

constexpr char lineFeed = 10;

void handToPrinter(std::uint8_t byte) {
  for (;;) {
    switch (platform::printerOutput(byte)) {
      case platform::PrinterAnswer::taken:
        return;
      case platform::PrinterAnswer::timedOut:
        break;  // the same byte again
      case platform::PrinterAnswer::failed:
        stopOnPrinterFault(location::printerOutput);
    }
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
  sendBytes(printBuffer.data(), count < printBufferSize ? count : printBufferSize);
}

void sendRaw(std::string_view text) {
  if (!text.empty()) {
    printState.pageDirty = true;
  }
  handToPrinter(text);
}

void sendText(std::string_view text) {
  if (!text.empty()) {
    printState.pageDirty = true;
  }
  for (char c : text) {
    if (c == lineFeed && jobSettings.lineMotionOn) {
      handToPrinter(jobSettings.lineMotion.view());
    } else {
      handToPrinter(static_cast<std::uint8_t>(c));
    }
  }
}

}  // namespace tarn
