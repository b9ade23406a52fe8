// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/console.h"

#include "platform/platform.h"
#include "runtime/progress.h"
#include "runtime/termination.h"

namespace tarn {

std::uint8_t savedConsoleColour = 0;
ConsoleLineCopy consoleLineCopy;

namespace {

void passLineOn(ConsoleLineCopy& line) {
  std::string_view text = line.text.view();
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  if (!text.empty()) {
    if (line.colour == colour::lightRed) {
      reportLine(ProgressKind::error, text);
    } else if (line.colour == colour::yellow || line.colour == colour::lightMagenta) {
      reportLine(ProgressKind::info, text);
    }
  }
  line.text.clear();
  line.started = false;
}

void copyLines(std::string_view text) {
  ConsoleLineCopy& line = consoleLineCopy;
  for (char c : text) {
    if (c == '\n') {
      passLineOn(line);
      continue;
    }
    if (!line.started && c != ' ') {
      line.started = true;
      line.colour = static_cast<std::uint8_t>(platform::consoleAttribute() & 0x0F);
    }
    line.text.append(c);
  }
}

}  // namespace

void startConsole() {
  savedConsoleColour = platform::consoleStartAttribute() & 0x7F;
  platform::consoleSetAttribute(colour::cyan);
}

void writeConsole(std::string_view text) {
  if (const int error = platform::consoleWrite(text); error != 0) {
    runtimeStop(error, location::consoleWrite, "Cannot write to the console", "", platform::errorText(error));
  }
  copyLines(text);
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
