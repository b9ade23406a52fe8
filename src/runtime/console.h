// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"

namespace tarn {

// DOS text attributes used on the console.
namespace colour {
constexpr std::uint8_t cyan = 3;           // ordinary output
constexpr std::uint8_t lightGreen = 10;    // the usage text
constexpr std::uint8_t lightRed = 12;      // errors
constexpr std::uint8_t lightMagenta = 13;  // the file lines
constexpr std::uint8_t yellow = 14;        // the font lines
}  // namespace colour

// The whole console attribute in force when the program started.
extern std::uint8_t savedConsoleColour;

// The console line being written, for the progress channel: a line that
// starts in the error colour is a complaint, one that starts in the font or
// the file colour a progress line; the others (the banner, the usage text,
// the page numbers, which the channel says in its own way) are not passed on.
struct ConsoleLineCopy {
  BoundedString<400> text;
  std::uint8_t colour = 0;
  bool started = false;
};
extern ConsoleLineCopy consoleLineCopy;

// Saves the starting colour and sets the whole attribute to cyan on black.
void startConsole();

// Writes text at once in the colour in force. A failed write ends the
// program with the run-time error report; a pending Ctrl-C ends it after the
// write with "^C" and status 255.
void writeConsole(std::string_view text);
void writeConsoleLine(std::string_view text);
void endConsoleLine();

// Sends the rest of the console's text to standard output, where a
// program's answer to --help or --version belongs.
void answerOnStandardOutput();

// Sets the foreground colour and clears the blink bit; the background stays.
void setTextColour(std::uint8_t foreground);

}  // namespace tarn
