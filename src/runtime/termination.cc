// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/termination.h"

#include <array>

#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/progress.h"

namespace tarn {

namespace {

// Writes straight to the platform: a console that fails while a failure is
// being reported must not start another report.
void writeFailureWords(std::string_view action, std::string_view subject, std::string_view reason) {
  setTextColour(colour::lightRed);
  for (std::string_view piece :
       {std::string_view(" "), action, subject, std::string_view(": "), reason, std::string_view("\n")}) {
    (void)platform::consoleWrite(piece);
  }
  BoundedString<400> complaint(action);
  complaint.append(subject);
  complaint.append(": ");
  complaint.append(reason);
  reportLine(ProgressKind::error, complaint.view());
}

enum class PrinterDelivery { deliver, abandon };

[[noreturn]] void stopWithReport(int errorNumber, ErrorLocation where, PrinterDelivery delivery) {
  // The report has room for three digits; errno values on Linux stay far below.
  const int number = (errorNumber > 0 && errorNumber <= 255) ? errorNumber : 255;
  BoundedString<40> report("Runtime error ");
  report.append(static_cast<char>('0' + number / 100));
  report.append(static_cast<char>('0' + number / 10 % 10));
  report.append(static_cast<char>('0' + number % 10));
  report.append(" at ");
  report.append(HexText(where.segment, 4).view());
  report.append(':');
  report.append(HexText(where.offset, 4).view());
  report.append(".\n");
  (void)platform::writeErrorReport(report.view());

  if (delivery == PrinterDelivery::deliver) {
    // Bytes already handed to the printer still reach it, once and in order.
    platform::PrinterAnswer answer = platform::printerFinish();
    while (answer == platform::PrinterAnswer::timedOut) {
      answer = platform::printerFinish();
    }
    if (answer == platform::PrinterAnswer::failed) {
      const platform::PrinterFault fault = platform::printerFault();
      writeFailureWords(fault.action, fault.subject, fault.reason);
    }
  }
  platform::exitProgram(number);
}

}  // namespace

void restoreConsole() {
  platform::consoleSetAttribute(savedConsoleColour);
  writeConsole(" ");
  endConsoleLine();
}

void terminateJob() {
  writeConsole("   Job terminated.");
  restoreConsole();
  endConsoleLine();
  endProgram(0);
}

void fatalMessage(std::string_view message) {
  const FatalText text(message);
  setTextColour(colour::lightRed);
  writeConsoleLine(text.view());
  terminateJob();
}

void runtimeStop(int errorNumber, ErrorLocation where, std::string_view action, std::string_view subject,
                 std::string_view reason) {
  writeFailureWords(action, subject, reason);
  stopWithReport(errorNumber, where, PrinterDelivery::deliver);
}

void stopOnPrinterFault() {
  const platform::PrinterFault fault = platform::printerFault();
  writeFailureWords(fault.action, fault.subject, fault.reason);
  ErrorLocation where = location::printerWrite;
  switch (fault.step) {
    case platform::PrinterStep::opening:
      where = location::printerOpen;
      break;
    case platform::PrinterStep::writing:
      break;
    case platform::PrinterStep::finishing:
      where = location::printerFinish;
      break;
  }
  stopWithReport(fault.error, where, PrinterDelivery::abandon);
}

void finishPrinter() {
  for (;;) {
    switch (platform::printerFinish()) {
      case platform::PrinterAnswer::taken:
        return;
      case platform::PrinterAnswer::timedOut:
        break;
      case platform::PrinterAnswer::failed:
        stopOnPrinterFault();
    }
  }
}

void endProgram(int status) {
  finishPrinter();
  platform::exitProgram(status);
}

}  // namespace tarn
