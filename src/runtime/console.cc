// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/console.h"

#include "platform/platform.h"
#include "runtime/termination.h"

namespace tarn {

std::uint8_t savedConsoleColour = 0;

void startConsole() {
  savedConsoleColour = platform::consoleStartAttribute() & 0x7F;
  platform::consoleSetAttribute(colour::cyan);
}

void writeConsole(std::string_view text) {
  if (const int error = platform::consoleWrite(text); error != 0) {
    runtimeStop(error, location::consoleWrite, "Cannot write to the console", "", platform::errorText(error));
  }
  if (platform::breakRequested()) {
    platform::stopOnBreak();
  }
}

void writeConsoleLine(std::string_view text) {
  writeConsole(text);
  endConsoleLine();
}

void endConsoleLine() { writeConsole("\n"); }

void answerOnStandardOutput() { platform::consoleToStandardOutput(); }

void setTextColour(std::uint8_t foreground) {
  const auto background = static_cast<std::uint8_t>(platform::consoleAttribute() & 0x70);
  platform::consoleSetAttribute(static_cast<std::uint8_t>(background | (foreground & 0x0F)));
}

}  // namespace tarn
