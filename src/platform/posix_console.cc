// SPDX-License-Identifier: GPL-3.0-or-later
// The console: standard error, with DOS text attributes shown as ANSI
// colours on a terminal; standard output instead once the program answers
// --help or --version. A line is held until its end and goes out in one
// write, colour changes and all: a terminal takes a write at a time, and a
// big job's progress lines would otherwise cost a write of a few bytes each.
// Whole lines that come within a twentieth of a second of the last write
// are held on and go out together with the next line after that time (or
// when the held text fills its buffer): the same lines are shown, only not
// each one the moment it is made, and a job of ten thousand pages does not
// cost ten thousand writes, to a terminal, a file or a program that reads
// them. Where the console is not a terminal, what is held also goes out
// before each block for the printer, so that the lines keep their place
// among the printer's bytes where both go to one file or pipe. What is held
// goes out before the program ends, before the run-time error report and
// whenever the printer or the input makes tarn wait.

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace tarn::platform {

namespace {

// The terminal's own colour cannot be read back; the attribute light grey on
// black stands for it, and setting it again writes SGR 0.
constexpr std::uint8_t startAttribute = 0x07;

// DOS colour numbers 0..7 in ANSI order.
constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::size_t heldLineSize = 4096;

using Clock = std::chrono::steady_clock;

struct ConsoleState {
  int stream = STDERR_FILENO;
  bool decided = false;
  bool colourOn = false;
  bool terminal = false;
  Clock::time_point lastWrite{};  // of held text
  std::uint8_t attribute = startAttribute;
  std::uint8_t shownAttribute = startAttribute;
  std::array<char, heldLineSize> held{};  // the console text not written yet
  std::size_t heldLength = 0;
  std::size_t heldWholeLines = 0;  // the first bytes held that end a line
};
ConsoleState console;

void decide() {
  if (!console.decided) {
    const char* noColour = std::getenv("NO_COLOR");
    console.terminal = ::isatty(console.stream) == 1;
    console.colourOn = console.terminal && (noColour == nullptr || noColour[0] == '\0');
    console.decided = true;
  }
}

bool colourWanted() {
  decide();
  return console.colourOn;
}

// Whether the held text, which ends a line, goes out now.
bool lineGoesOutNow() { return Clock::now() - console.lastWrite >= posix::linesHeldFor; }

// Writes the whole lines held, keeping a line begun. Returns 0 or errno.
int writeWholeLines() {
  const std::size_t whole = console.heldWholeLines;
  if (whole == 0) {
    return 0;
  }
  console.heldWholeLines = 0;
  const int error = posix::writeAll(console.stream, console.held.data(), whole);
  console.lastWrite = Clock::now();
  console.heldLength -= whole;
  std::memmove(console.held.data(), console.held.data() + whole, console.heldLength);
  return error;
}

// Holds the bytes, writing what is held first when they do not fit: the
// whole lines alone when that makes room, so that a line is not cut.
int hold(const char* bytes, std::size_t count) {
  if (count == 0) {
    return 0;  // an empty text may have no bytes at all to copy from
  }
  if (console.heldLength + count > console.held.size()) {
    if (const int error = writeWholeLines(); error != 0) {
      return error;
    }
  }
  if (console.heldLength + count > console.held.size()) {
    if (const int error = posix::flushConsole(); error != 0) {
      return error;
    }
    if (count > console.held.size()) {
      return posix::writeAll(console.stream, bytes, count);
    }
  }
  std::memcpy(console.held.data() + console.heldLength, bytes, count);
  console.heldLength += count;
  return 0;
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
  return hold(sequence.data(), length);
}

}  // namespace

int posix::flushConsole() {
  const std::size_t length = console.heldLength;
  console.heldLength = 0;
  console.heldWholeLines = 0;
  if (length == 0) {
    return 0;
  }
  console.lastWrite = Clock::now();
  return posix::writeAll(console.stream, console.held.data(), length);
}

bool posix::consoleHoldsLines() { return console.heldWholeLines > 0 || posix::progressHoldsLines(); }

void posix::showHeldLines() {
  // An error here is told by the next write, as the console's errors are.
  (void)writeWholeLines();
  posix::sendHeldProgress();
}

void posix::showHeldLinesBeforeBlock() {
  // A terminal is never the printer: its lines wait for their time.
  decide();
  if (!console.terminal) {
    (void)writeWholeLines();
  }
}

int consoleWrite(std::string_view text) {
  if (colourWanted() && console.attribute != console.shownAttribute) {
    if (const int error = showAttribute(console.attribute); error != 0) {
      return error;
    }
    console.shownAttribute = console.attribute;
  }
  if (const int error = hold(text.data(), text.size()); error != 0) {
    return error;
  }
  const std::size_t lastLineEnd = text.rfind('\n');
  if (lastLineEnd == std::string_view::npos) {
    return 0;
  }
  if (lineGoesOutNow()) {
    return posix::flushConsole();
  }
  // The text after its last line end (a line begun) stays behind the whole lines.
  const std::size_t begun = text.size() - lastLineEnd - 1;
  console.heldWholeLines = console.heldLength >= begun ? console.heldLength - begun : 0;
  return 0;
}

void consoleToStandardOutput() {
  if (console.stream == STDOUT_FILENO) {
    return;
  }
  // Standard error gets what is held for it and is left in the terminal's
  // own colour; standard output shows the colour in force from its first
  // text on.
  if (colourWanted() && console.shownAttribute != startAttribute) {
    (void)showAttribute(startAttribute);
  }
  (void)posix::flushConsole();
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
  posix::showHeldLines();  // seen at once, before the printer is given up
  posix::abandonPrinter();
  exitProgram(255);
}

}  // namespace tarn::platform
