// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/job_settings.h"
#include "common/print_state.h"
#include "fonts/download.h"
#include "input/text_reader.h"
#include "input/text_source.h"
#include "job/job_driver.h"
#include "platform/platform.h"
#include "runtime/console.h"

namespace tarn::fake {

namespace {

// Answers the program's platform calls from this one record, which a test fills before a run and
// inspects afterwards. The order is reset, then the wanted files, variables and faults, then
// runProgram, which clears nothing itself. The run ends by an exception from exitProgram, caught
// there, so many jobs can run in one process. Open files are tracked apart from the record, by
// descriptor.
World theWorld;

struct OpenFile {
  std::string name;
  std::size_t position = 0;
  bool readFailed = false;
};
std::map<int, OpenFile> openFiles;
// Numbers go up and are not reused before a reset, so a stale handle finds no entry and at()
// throws instead of reaching a newer file.
int nextDescriptor = 3;

}  // namespace

World& world() { return theWorld; }

void reset() {
  theWorld = World{};
  openFiles.clear();
  nextDescriptor = 3;
  // The program keeps its state in globals, which would otherwise carry over from one job to the
  // next within the same process.
  jobSettings = JobSettings{};
  printState = PrintState{};
  fontStream = FontStream{};
  textReader = TextReader{};
  textSource = TextSource{};
  savedConsoleColour = 0x07;
  consoleLineCopy = ConsoleLineCopy{};
}

// The status arrives only by the exception, so runJob must not return normally. Only the arguments
// are replaced; the rest of the world stays as the test set it.
int runProgram(const std::vector<std::string>& arguments) {
  theWorld.arguments = arguments;
  try {
    runJob();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

std::string consoleText() {
  std::string text;
  for (const ConsolePiece& piece : theWorld.console) {
    text += piece.text;
  }
  return text;
}

std::string colouredConsole() {
  std::string text;
  // No attribute equals -1, so the first piece gets its mark too: "a" in 7 and then "b" in 12 give
  // "{7}a{12}b".
  int shown = -1;
  for (const ConsolePiece& piece : theWorld.console) {
    if (piece.attribute != shown) {
      text += "{" + std::to_string(piece.attribute) + "}";
      shown = piece.attribute;
    }
    text += piece.text;
  }
  return text;
}

}  // namespace tarn::fake

namespace tarn::platform {

using fake::theWorld;

void start(int, char**) {}

std::size_t argumentCount() {
  std::size_t count = 0;
  for (const std::string& argument : theWorld.arguments) {
    // Empty arguments are left out here and in argument(), so that count and numbering agree.
    count += argument.empty() ? 0 : 1;
  }
  return count;
}

// Counts from 1 over the arguments that are not empty: with "a", "" and "b", index 2 gives "b".
// Index 0 wraps around on the first decrement and gives an empty view, as an index past the end
// does.
std::string_view argument(std::size_t index) {
  for (const std::string& argument : theWorld.arguments) {
    if (!argument.empty() && --index == 0) {
      return argument;
    }
  }
  return {};
}

std::string_view programPath() { return theWorld.programPath; }

void exitProgram(int status) {
  theWorld.exitStatus = status;
  // The throw unwinds the program's stack back to runProgram, so callers get no return from here.
  throw fake::ProgramExit{status};
}

int writeErrorReport(std::string_view text) {
  theWorld.standardOutput += text;
  return 0;
}

std::string_view errorText(int error) { return std::strerror(error); }

// An unset variable and an empty one both give an empty view.
std::string_view environmentValue(const char* name) {
  const auto value = theWorld.environment.find(name);
  return value == theWorld.environment.end() ? std::string_view{} : std::string_view(value->second);
}

bool localeUsesUtf8() {
  // The locale's name as the environment of the world gives it; no locale
  // of the machine is consulted.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string_view name = environmentValue(variable);
    if (!name.empty()) {
      // A name without a dot gives an empty codeset, hence false.
      const std::string codeset(
          name.substr(name.find('.') == std::string_view::npos ? name.size() : name.find('.') + 1));
      std::string folded;
      // Drops the modifier, the hyphens and the case: "UTF-8@euro" becomes "utf8".
      for (const char c : codeset.substr(0, codeset.find('@'))) {
        if (c != '-') {
          folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
      }
      return folded == "utf8";
    }
  }
  return false;
}

void progressWrite(std::string_view line) { theWorld.progress += line; }

// Text in the same attribute as the last piece joins it, so pieces show changes of colour and not
// single writes. On standard output the colour is not kept.
int consoleWrite(std::string_view text) {
  if (theWorld.consoleOnStandardOutput) {
    theWorld.standardOutput += text;
  } else if (!theWorld.console.empty() && theWorld.console.back().attribute == theWorld.attribute) {
    theWorld.console.back().text += text;
  } else {
    theWorld.console.push_back({theWorld.attribute, std::string(text)});
  }
  // Writes to either destination count, and the flag rises only after the text is recorded.
  if (++theWorld.consoleWrites == theWorld.breakAfterConsoleWrites) {
    theWorld.breakFlag = true;
  }
  return 0;
}

void consoleToStandardOutput() { theWorld.consoleOnStandardOutput = true; }

std::uint8_t consoleStartAttribute() { return 0x07; }
void consoleSetAttribute(std::uint8_t attribute) { theWorld.attribute = attribute; }
std::uint8_t consoleAttribute() { return theWorld.attribute; }
bool breakRequested() { return theWorld.breakFlag; }

void stopOnBreak() {
  // The request is used up before "^C" goes out, which itself counts as a console write.
  theWorld.breakFlag = false;
  (void)consoleWrite("^C\n");
  exitProgram(255);
}

bool fileExists(std::string_view name) {
  const std::string key(name);
  return theWorld.files.count(key) != 0 || theWorld.openErrors.count(key) != 0;
}

int openFile(std::string_view name, FileHandle& file) {
  const std::string key(name);
  // A planned error wins even if the name also has contents. A failed open uses up no descriptor
  // and leaves the count of open files alone.
  if (auto error = theWorld.openErrors.find(key); error != theWorld.openErrors.end()) {
    return error->second;
  }
  if (theWorld.files.count(key) == 0) {
    return ENOENT;
  }
  file.descriptor = fake::nextDescriptor++;
  fake::openFiles[file.descriptor] = {key, 0, false};
  ++theWorld.openFiles;
  return 0;
}

int readFile(FileHandle file, std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  fake::OpenFile& open = fake::openFiles.at(file.descriptor);
  count = 0;
  if (auto error = theWorld.readErrors.find(open.name); error != theWorld.readErrors.end()) {
    return error->second;
  }
  const std::string& contents = theWorld.files.at(open.name);
  const std::size_t left = contents.size() - open.position;
  // With 10 bytes of contents, a buffer of 8 and a piece of 4, the reads give 4, 4, 2 and then 0.
  // A count of 0 with no error is the end of the file.
  count = std::min({size, left, theWorld.readPiece});
  std::memcpy(buffer, contents.data() + open.position, count);
  open.position += count;
  return 0;
}

int closeFile(FileHandle& file) {
  // The name is copied because the erase destroys the entry, and the close error is looked up
  // after it. The handle is given up even when an error is returned.
  const std::string name = fake::openFiles.at(file.descriptor).name;
  fake::openFiles.erase(file.descriptor);
  file.descriptor = -1;
  --theWorld.openFiles;
  if (auto error = theWorld.closeErrors.find(name); error != theWorld.closeErrors.end()) {
    return error->second;
  }
  return 0;
}

PrinterAnswer printerOutput(std::uint8_t byte) {
  ++theWorld.printerOffers;
  if (theWorld.printerOffers == theWorld.breakAfterPrinterOffers) {
    theWorld.breakFlag = true;
  }
  // The index is the number of bytes taken so far, so a byte that timed out meets the same index
  // when offered again. A failure at that index comes before any time-outs.
  const std::size_t index = theWorld.printer.size();
  if (index >= theWorld.printerFailsAtByte) {
    return PrinterAnswer::failed;
  }
  if (auto timeOuts = theWorld.timeOutsBeforeByte.find(index);
      timeOuts != theWorld.timeOutsBeforeByte.end() && timeOuts->second > 0) {
    // With 2 time-outs before byte 5, two offers of it time out and the third is taken. The entry
    // stays in the map at 0.
    --timeOuts->second;
    if (theWorld.breakFlag) {
      stopOnBreak();  // the layer acts on Ctrl-C while it waits
    }
    return PrinterAnswer::timedOut;
  }
  theWorld.printer.push_back(static_cast<char>(byte));
  return PrinterAnswer::taken;
}

// The room is offered once the port would be open (after the first byte
// handed over), and never where a failure or a time-out is to come.
PrinterRoom printerRoom() {
  // Used-up time-outs remain in the map, so a single planned one withdraws the room for the whole
  // run and each byte goes through printerOutput.
  const bool faultsToCome = theWorld.printerFailsAtByte != SIZE_MAX || !theWorld.timeOutsBeforeByte.empty();
  if (theWorld.printerRoomSize == 0 || theWorld.printer.empty() || faultsToCome) {
    return {};
  }
  // Each call that offers room clears it and may move it, so an earlier pointer must not be used
  // again.
  theWorld.roomBytes.assign(theWorld.printerRoomSize, '\0');
  return {reinterpret_cast<std::uint8_t*>(theWorld.roomBytes.data()), theWorld.roomBytes.size()};
}

// Takes the first `count` bytes of the room, which must not exceed its size. They do not count as
// printer offers, so they cannot set off a planned break.
void printerTake(std::size_t count) {
  theWorld.printer.append(theWorld.roomBytes, 0, count);
  theWorld.bytesTakenFromRoom += count;
}

// Planned results come in a fixed order: a failing byte already reached, then the time-outs, then
// the error. With 2 time-outs and an error, the answers are timed out, timed out, failed.
PrinterAnswer printerFinish() {
  ++theWorld.finishCalls;
  if (theWorld.printer.size() >= theWorld.printerFailsAtByte) {
    return PrinterAnswer::failed;
  }
  if (theWorld.finishTimeOuts > 0) {
    --theWorld.finishTimeOuts;
    return PrinterAnswer::timedOut;
  }
  if (theWorld.finishError != 0) {
    theWorld.printerError = theWorld.finishError;
    // Makes the failure last: from now on every offer and every further finish fails.
    theWorld.printerFailsAtByte = 0;
    return PrinterAnswer::failed;
  }
  // Only the first success records the size, so bytes printed after it show up as a difference.
  if (!theWorld.printerFinished) {
    theWorld.printerFinished = true;
    theWorld.bytesAtFinish = theWorld.printer.size();
  }
  return PrinterAnswer::taken;
}

// The fake printer is no file on the disk: it never is an input file.
bool printerIsFile(std::string_view /*name*/) { return false; }

PrinterFault printerFault() {
  // The step follows from how the world is set up, not from the call that failed, and a finish
  // error takes precedence over a failed opening.
  const PrinterStep step = theWorld.finishError != 0      ? PrinterStep::finishing
                           : theWorld.printerFailsOpening ? PrinterStep::opening
                                                          : PrinterStep::writing;
  return {theWorld.printerError, step, "Cannot write to printer ", "/dev/fake",
          std::strerror(theWorld.printerError)};
}

}  // namespace tarn::platform
