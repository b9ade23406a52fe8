#include "input/text_reader.h"

#include <algorithm>
#include <cstring>

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/print_state.h"
#include "input/text_source.h"
#include "printer/channel.h"
#include "runtime/console.h"
#include "runtime/termination.h"

namespace tarn {

TextReader textReader;

namespace {

constexpr std::size_t fileLineWidth = 30;

std::string_view currentFileName() { return jobSettings.fileNames[textReader.nextFileIndex - 1].view(); }

// True when the read block holds a byte at blockPosition; reads the next block when needed.
bool haveByte() {
  TextReader& reader = textReader;
  if (reader.blockPosition < reader.blockLength) {
    return true;
  }
  std::size_t count = 0;
  if (const int error = readText(reader.inputFile, reader.block.data(), reader.block.size(), count);
      error != 0) {
    runtimeStop(error, location::inputRead, "Cannot read input file ", currentFileName(),
                platform::errorText(error));
  }
  reader.blockLength = count;
  reader.blockPosition = 0;
  return count > 0;
}

bool fileAtEnd() { return !haveByte() || textReader.block[textReader.blockPosition] == endOfFileMark; }

void closeInput() {
  if (const int error = platform::closeFile(textReader.inputFile); error != 0) {
    runtimeStop(error, location::inputClose, "Cannot close input file ", currentFileName(),
                platform::errorText(error));
  }
  textReader.inputOpen = false;
}

void readLineOfFile() {
  TextReader& reader = textReader;
  reader.lineBuffer.clear();
  // The line's text, up to its CR, the ^Z, the end, or 255 bytes.
  while (reader.lineBuffer.size() < lineTextCapacity && !fileAtEnd()) {
    const std::uint8_t byte = reader.block[reader.blockPosition];
    if (byte == carriageReturn) {
      break;
    }
    // Take the run of ordinary bytes up to the next CR or ^Z in one piece.
    const std::size_t room = lineTextCapacity - reader.lineBuffer.size();
    const std::uint8_t* start = reader.block.data() + reader.blockPosition;
    std::size_t length = std::min(room, reader.blockLength - reader.blockPosition);
    if (const void* found = std::memchr(start, carriageReturn, length); found != nullptr) {
      length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - start);
    }
    if (const void* found = std::memchr(start, endOfFileMark, length); found != nullptr) {
      length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - start);
    }
    reader.lineBuffer.append(std::string_view(reinterpret_cast<const char*>(start), length));
    reader.blockPosition += length;
  }
  // The rest of the line is dropped, up to and including its CR and one LF after it.
  while (!fileAtEnd()) {
    const std::uint8_t* start = reader.block.data() + reader.blockPosition;
    const std::size_t left = reader.blockLength - reader.blockPosition;
    const void* lineEnd = std::memchr(start, carriageReturn, left);
    const std::size_t before =
        lineEnd == nullptr ? left
                           : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lineEnd) - start);
    if (const void* mark = std::memchr(start, endOfFileMark, before); mark != nullptr) {
      reader.blockPosition += static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - start);
      return;  // stops in front of the ^Z
    }
    reader.blockPosition += before;
    if (lineEnd != nullptr) {
      ++reader.blockPosition;
      if (!fileAtEnd() && reader.block[reader.blockPosition] == lineFeed) {
        ++reader.blockPosition;
      }
      return;
    }
  }
}

[[noreturn]] void endOfJob() {
  if (printState.pageDirty) {
    sendRaw("\f");
  }
  // " The end." says the job is printed: everything must be at the printer first.
  finishPrinter();
  if (!printState.statusLineFresh) {
    endConsoleLine();
  }
  if (textSource.replacedCharacters > 0) {
    setTextColour(colour::cyan);
    writeConsole(" ");
    writeConsole(DecimalText(textSource.replacedCharacters).view());
    writeConsoleLine(" characters had no equivalent in code page 866 and were printed as ?");
  }
  writeConsoleLine(" The end.");
  restoreConsole();
  endProgram(0);
}

void openNextFile() {
  TextReader& reader = textReader;
  if (!printState.statusLineFresh) {
    endConsoleLine();
    printState.statusLineFresh = true;
  }
  constexpr std::string_view reading = " Reading file ";
  const std::string_view name = jobSettings.fileNames[reader.nextFileIndex].view();
  setTextColour(colour::lightMagenta);
  for (std::size_t column = reading.size(); column < fileLineWidth; ++column) {
    writeConsole(" ");
  }
  writeConsole(reading);
  writeConsoleLine(name);
  setTextColour(colour::cyan);
  if (const int error = platform::openFile(name, reader.inputFile); error != 0) {
    runtimeStop(error, location::inputOpen, "Cannot open input file ", name, platform::errorText(error));
  }
  ++reader.nextFileIndex;
  startTextFile();
  reader.blockLength = 0;
  reader.blockPosition = 0;
  reader.inputOpen = true;
  if (fileAtEnd()) {
    closeInput();
  }
}

void readNextLine() {
  while (!textReader.inputOpen) {
    if (textReader.nextFileIndex > jobSettings.fileCount) {
      endOfJob();
    }
    openNextFile();
  }
  readLineOfFile();
  if (fileAtEnd()) {
    closeInput();
  }
}

// Fetches the next line with its ending when the current one is used up.
void fetchLineIfUsedUp() {
  TextReader& reader = textReader;
  if (reader.linePos <= reader.lineBuffer.size()) {
    return;
  }
  readNextLine();
  BoundedString<lineTextCapacity + 2>& line = reader.lineBuffer;
  if (line.view().find(static_cast<char>(formFeed)) != std::string_view::npos) {
    printState.lineCount = 0;
  }
  if (line.empty() || static_cast<std::uint8_t>(line.back()) != formFeed) {
    if (printState.lineCount < INT16_MAX) {
      ++printState.lineCount;
    }
    const std::int16_t limit = jobSettings.linesPerPage;
    if (limit > 0 && printState.lineCount == limit) {
      line.append(static_cast<char>(formFeed));
    } else {
      line.append("\r\n");
    }
  }
  reader.linePos = 1;
}

}  // namespace

void startReader() {
  TextReader& reader = textReader;
  reader.inputOpen = false;
  reader.nextFileIndex = 1;
  reader.lineBuffer.clear();
  reader.linePos = 1;
  reader.blockLength = 0;
  reader.blockPosition = 0;
}

std::uint8_t nextChar() {
  fetchLineIfUsedUp();
  return static_cast<std::uint8_t>(textReader.lineBuffer[textReader.linePos++ - 1]);
}

void peekChar() { fetchLineIfUsedUp(); }

}  // namespace tarn
