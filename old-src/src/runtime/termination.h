// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_string.h"

namespace tarn {

// Where a failed file, console or printer operation was met: one segment per
// part of the program, one offset per call site. The same failure always
// reports the same location.
struct ErrorLocation {
  std::uint16_t segment;
  std::uint16_t offset;
};

namespace location {
constexpr ErrorLocation consoleWrite{0x0001, 0x0010};
constexpr ErrorLocation printerOpen{0x0002, 0x0010};
constexpr ErrorLocation printerWrite{0x0002, 0x0020};
constexpr ErrorLocation printerFinish{0x0002, 0x0030};
constexpr ErrorLocation inputOpen{0x0003, 0x0010};
constexpr ErrorLocation inputRead{0x0003, 0x0020};
constexpr ErrorLocation inputClose{0x0003, 0x0030};
constexpr ErrorLocation inputConvert{0x0003, 0x0040};
constexpr ErrorLocation fontOpen{0x0004, 0x0010};
constexpr ErrorLocation fontRead{0x0004, 0x0020};
constexpr ErrorLocation fontClose{0x0004, 0x0030};
}  // namespace location

using FatalText = BoundedString<80>;

// Brings back the starting console colour, writes one blank and ends the line.
void restoreConsole();

// "   Job terminated." in the colour in force, restoreConsole, an empty line,
// exit status 0. Sends nothing more to the printer.
[[noreturn]] void terminateJob();

// The message (its first 80 characters) in light red, then terminateJob.
[[noreturn]] void fatalMessage(std::string_view message);

// The run-time error report: one line in words on the console
// (action + subject + ": " + reason), then "Runtime error NNN at SSSS:OOOO."
// on standard output; what the printer was handed is still delivered; the
// exit status is the error number.
[[noreturn]] void runtimeStop(int errorNumber, ErrorLocation where, std::string_view action,
                              std::string_view subject, std::string_view reason);

// The run-time error report for a printer that failed; nothing more can reach
// it. The location follows the step that failed (opening, writing, finishing),
// whichever call met the failure.
[[noreturn]] void stopOnPrinterFault();

// Delivers everything handed to the printer, waiting on a stalled printer as
// long as it takes. A hard error ends the program with the report.
void finishPrinter();

// Finishes the printer and ends the program with the status.
[[noreturn]] void endProgram(int status);

}  // namespace tarn
