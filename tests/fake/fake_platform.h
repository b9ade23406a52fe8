// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A recording fake of the platform layer, linked in place of the POSIX one.
// It keeps the printer bytes (with time-outs and failures on demand), the
// console text with its colours, the arguments, in-memory files and exits.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tarn::fake {

// Thrown where the program would end.
struct ProgramExit {
  int status;
};

struct ConsolePiece {
  std::uint8_t attribute;
  std::string text;
};

struct World {
  std::vector<std::string> arguments;
  std::string programPath = "/opt/tarn/tarn";
  std::map<std::string, std::string> environment;

  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::map<std::string, int> openErrors;   // name -> errno at open, the file still "exists"
  std::map<std::string, int> readErrors;   // name -> errno at the first read
  std::map<std::string, int> closeErrors;  // name -> errno at close
  std::size_t readPiece = 1 << 20;         // the most bytes one read returns
  int openFiles = 0;

  std::string printer;                            // every byte taken, in order
  std::map<std::size_t, int> timeOutsBeforeByte;  // byte index -> time-outs before it is taken
  std::size_t printerFailsAtByte = SIZE_MAX;      // index of the first byte refused with an error
  int printerError = 0;
  bool printerFailsOpening = false;  // the failure comes as the port is opened
  int finishTimeOuts = 0;            // time-outs printerFinish answers first
  int finishError = 0;               // error printerFinish answers after them
  std::size_t printerOffers = 0;     // calls of printerOutput
  std::size_t printerRoomSize = 0;   // room offered for bytes written straight in; 0: none
  std::string roomBytes;             // the room itself
  std::size_t bytesTakenFromRoom = 0;
  int finishCalls = 0;
  bool printerFinished = false;
  std::size_t bytesAtFinish = SIZE_MAX;  // printer bytes when it was first finished

  std::string progress;  // every line of the progress channel, in order

  std::vector<ConsolePiece> console;
  std::uint8_t attribute = 0x07;
  std::string standardOutput;
  bool consoleOnStandardOutput = false;            // the console's text goes to standardOutput
  std::size_t breakAfterConsoleWrites = SIZE_MAX;  // Ctrl-C pressed during this write
  std::size_t breakAfterPrinterOffers = SIZE_MAX;  // Ctrl-C pressed during this offer
  std::size_t consoleWrites = 0;
  bool breakFlag = false;
  int exitStatus = -1;
};

World& world();

// A fresh world, and the program's records at their start values.
void reset();

// Runs the whole program with these arguments and returns its exit status.
int runProgram(const std::vector<std::string>& arguments);

// The console text without colours.
std::string consoleText();

// The console text with each change of attribute shown as "{n}", n in decimal.
std::string colouredConsole();

}  // namespace tarn::fake
