// SPDX-License-Identifier: GPL-3.0-or-later
// The console: standard error, unbuffered, with DOS text attributes shown as
// ANSI colours on a terminal; standard output instead once the program
// answers --help or --version.

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace {

// The terminal's own colour cannot be read back; the attribute light grey on
// black stands for it, and setting it again writes SGR 0.
constexpr std::uint8_t startAttribute = 0x07;

// DOS colour numbers 0..7 in ANSI order.
constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct ConsoleState {
  int stream = STDERR_FILENO;
  bool decided = false;
  bool colourOn = false;
  std::uint8_t attribute = startAttribute;
  std::uint8_t shownAttribute = startAttribute;
};
ConsoleState console;

bool colourWanted() {
  if (!console.decided) {
    const char* noColour = std::getenv("NO_COLOR");
    console.colourOn = ::isatty(console.stream) == 1 && (noColour == nullptr || noColour[0] == '\0');
    console.decided = true;
  }
  return console.colourOn;
}

int showAttribute(std::uint8_t attribute) {
  std::array<char, 16> sequence{};
  std::size_t length = 0;
  auto put = [&](char c) { sequence[length++] = c; };
  auto putNumber = [&](int number) {
    put(static_cast<char>('0' + number / 10));
    put(static_cast<char>('0' + number % 10));
  };
  put('\x1b');
  put('[');
  put('0');
  if (attribute != startAttribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    put(';');
    putNumber((foreground < 8 ? 30 : 90) + ansiColour[foreground & 0x07]);
    put(';');
    putNumber(40 + ansiColour[background]);
  }
  put('m');
  return posix::writeAll(console.stream, sequence.data(), length);
}

}  // namespace

int consoleWrite(std::string_view text) {
  if (colourWanted() && console.attribute != console.shownAttribute) {
    if (const int error = showAttribute(console.attribute); error != 0) {
      return error;
    }
    console.shownAttribute = console.attribute;
  }
  return posix::writeAll(console.stream, text.data(), text.size());
}

void consoleToStandardOutput() {
  if (console.stream == STDOUT_FILENO) {
    return;
  }
  // Standard error is left in the terminal's own colour, and standard
  // output shows the colour in force from its first text on.
  if (colourWanted() && console.shownAttribute != startAttribute) {
    (void)showAttribute(startAttribute);
  }
  console.stream = STDOUT_FILENO;
  console.decided = false;
  console.shownAttribute = startAttribute;
}

std::uint8_t consoleStartAttribute() { return startAttribute; }

void consoleSetAttribute(std::uint8_t attribute) { console.attribute = attribute; }

std::uint8_t consoleAttribute() { return console.attribute; }

bool breakRequested() { return posix::breakFlag != 0; }

void stopOnBreak() {
  posix::breakBeingHandled = true;
  (void)consoleWrite("^C\n");
  posix::abandonPrinter();
  exitProgram(255);
}

}  // namespace tarn::platform
