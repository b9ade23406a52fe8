// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/text_reader.h"

#include <algorithm>
#include <cstring>

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/print_state.h"
#include "input/line_scan.h"
#include "input/line_wrap.h"
#include "input/text_source.h"
#include "printer/channel.h"
#include "printer/line_room.h"
#include "runtime/console.h"
#include "runtime/progress.h"
#include "runtime/termination.h"

namespace tarn {

TextReader textReader;

namespace {

constexpr std::size_t fileLineWidth = 30;

std::string_view currentFileName() { return jobSettings.fileNames[textReader.nextFileIndex - 1].view(); }

}  // namespace

bool haveByte() {
  TextReader& reader = textReader;
  if (reader.blockPosition < reader.blockLength) {
    return true;
  }
  std::size_t count = 0;
  if (const int error = readText(reader.inputFile, reader.block.data(), inputBlockSize, count); error != 0) {
    runtimeStop(error, location::inputRead, "Cannot read input file ", currentFileName(),
                platform::errorText(error));
  }
  reader.blockLength = count;
  reader.blockPosition = 0;
  return count > 0;
}

namespace {

bool fileAtEnd() { return !haveByte() || textReader.block[textReader.blockPosition] == endOfFileMark; }

void closeInput() {
  if (const int error = platform::closeFile(textReader.inputFile); error != 0) {
    runtimeStop(error, location::inputClose, "Cannot close input file ", currentFileName(),
                platform::errorText(error));
  }
  textReader.inputOpen = false;
}

[[gnu::always_inline]] inline std::size_t findStop(const std::uint8_t* bytes, std::size_t count,
                                                   LineFeeds lineFeeds) {
  return lineFeeds == LineFeeds::text ? findLineStop<LineFeeds::text>(bytes, count)
                                      : findLineStop<LineFeeds::endLines>(bytes, count);
}

// Takes the next line of the file into the line buffer: its text up to its
// CR (or a lone LF, where line feeds end lines), a ^Z, the end of the file,
// or 255 bytes. The rest of a longer line is dropped, up to and including
// its CR and one LF after it (or its lone LF); a ^Z stays, so that the file
// is seen to end there. Records the first FF of the text.
void readLineOfFile() {
  TextReader& reader = textReader;
  // A cut line's continuation is taken the same way after its file has ended.
  if (textSource.wrapLines || carryingCutLine()) {
    readWrappedLine();
    return;
  }
  reader.lineBuffer.clear();
  reader.formFeedAt = std::string_view::npos;
  const LineFeeds lineFeeds = lineFeedsOfFile();
  bool lineEnded = false;
  while (!lineEnded && reader.lineBuffer.size() < lineTextCapacity && haveByte()) {
    const std::uint8_t* start = reader.block.data() + reader.blockPosition;
    const std::size_t room = lineTextCapacity - reader.lineBuffer.size();
    const std::size_t available = std::min(room, reader.blockLength - reader.blockPosition);
    std::size_t length = findStop(start, available, lineFeeds);
    if (length < available) {
      if (start[length] == formFeed) {
        if (reader.formFeedAt == std::string_view::npos) {
          reader.formFeedAt = reader.lineBuffer.size() + length;
        }
        ++length;  // an FF is text of the line
      } else {
        lineEnded = true;  // the CR, the LF or the ^Z
      }
    }
    reader.lineBuffer.append(std::string_view(reinterpret_cast<const char*>(start), length));
    reader.blockPosition += length;
  }
  // The common end of a line: its CR, and the LF after it.
  if (lineEnded && reader.block[reader.blockPosition] == carriageReturn) {
    ++reader.blockPosition;
    takeLineFeedAfterReturn();
    return;
  }
  if (lineEnded && reader.block[reader.blockPosition] == lineFeed) {
    ++reader.blockPosition;
    return;
  }
  // What is left of the line is dropped, FFs included.
  while (haveByte()) {
    const std::uint8_t* start = reader.block.data() + reader.blockPosition;
    const std::size_t left = reader.blockLength - reader.blockPosition;
    const std::size_t stop = findStop(start, left, lineFeeds);
    reader.blockPosition += stop;
    if (stop == left) {
      continue;
    }
    if (start[stop] == endOfFileMark) {
      return;  // stops in front of the ^Z
    }
    ++reader.blockPosition;
    if (start[stop] == carriageReturn) {
      takeLineFeedAfterReturn();
      return;
    }
    if (start[stop] == lineFeed) {
      return;
    }
  }
}

}  // namespace

LineFeeds lineFeedsOfFile() { return textSource.unixLineEnds ? LineFeeds::endLines : LineFeeds::text; }

void takeLineFeedAfterReturn() {
  if (haveByte() && textReader.block[textReader.blockPosition] == lineFeed) {
    ++textReader.blockPosition;
  }
}

namespace {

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
    reportCount(textSource.replacedCharacters,
                " characters had no equivalent in code page 866 and were printed as ?");
  }
  // A line of its own: these characters do have their code page 866 bytes,
  // but the printer's own font of choices B and D has other characters
  // there, so they were printed in their nearest form (№ as N, Є as E).
  if (textSource.nearFormCharacters > 0) {
    setTextColour(colour::cyan);
    writeConsole(" ");
    writeConsole(DecimalText(textSource.nearFormCharacters).view());
    writeConsoleLine(" characters are not in the printer's own font and were printed in their nearest form");
    reportCount(textSource.nearFormCharacters,
                " characters are not in the printer's own font and were printed in their nearest form");
  }
  writeConsoleLine(" The end.");
  reportLine(ProgressKind::info, "The end.");
  reportEnd(printState.sheetsStarted);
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
  // The continuation of a file's last line comes before the next file.
  while (!textReader.inputOpen && !carryingCutLine()) {
    if (textReader.nextFileIndex > jobSettings.fileCount) {
      endOfJob();
    }
    openNextFile();
  }
  readLineOfFile();
  if (textReader.inputOpen && fileAtEnd()) {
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
  if (reader.formFeedAt != std::string_view::npos) {
    printState.lineCount = 0;
  }
  if (line.empty() || static_cast<std::uint8_t>(line.back()) != formFeed) {
    if (printState.lineCount < INT16_MAX) {
      ++printState.lineCount;
    }
    const std::int16_t limit = jobSettings.linesPerPage;
    if (limit > 0 && printState.lineCount == limit) {
      line.append(static_cast<char>(formFeed));
      if (reader.formFeedAt == std::string_view::npos) {
        reader.formFeedAt = line.size() - 1;
      }
    } else {
      line.append(static_cast<char>(carriageReturn));
      line.append(static_cast<char>(lineFeed));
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
  reader.carry.clear();
  reader.carryPosition = 0;
  reader.blockLength = 0;
  reader.blockPosition = 0;
  reader.roomKnown = false;
}

std::uint8_t nextChar() {
  fetchLineIfUsedUp();
  return static_cast<std::uint8_t>(textReader.lineBuffer[textReader.linePos++ - 1]);
}

std::string_view nextRun() {
  fetchLineIfUsedUp();
  TextReader& reader = textReader;
  const std::string_view line = reader.lineBuffer.view();
  const std::size_t from = reader.linePos - 1;
  if (reader.formFeedAt < from) {
    reader.formFeedAt = line.find(static_cast<char>(formFeed), from);  // the FF after one already taken
  }
  const std::size_t length = reader.formFeedAt == from ? 1 : std::min(reader.formFeedAt, line.size()) - from;
  reader.linePos += length;
  return line.substr(from, length);
}

void peekChar() { fetchLineIfUsedUp(); }

}  // namespace tarn
