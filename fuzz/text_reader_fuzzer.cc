// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the text reader. The first bytes of the input choose the lines per
// page, how many bytes one read of the fake file system returns, and where
// the rest is cut into one, two or three input files. The harness reads the
// stream through nextChar, as the job driver does (a peek at every page
// start, the line count set to 0 after every FF), until the reader ends the
// job, and compares it with a model of the reader written from the rules of
// DOS text lines. It also checks what holds for any stream: every CR is
// followed by LF, no piece between line ends is longer than a line, the
// stream ends with a line end, and every file is announced and closed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_settings.h"
#include "common/print_state.h"
#include "fake/fake_platform.h"
#include "fuzz_check.h"
#include "input/text_reader.h"

namespace tarn::fuzzing {
namespace {

constexpr char carriageReturn = '\r';
constexpr char lineFeed = '\n';
constexpr char formFeed = '\f';
constexpr char endOfFileMark = '\x1a';
constexpr std::size_t lineText = 255;

// The lines of one DOS text file: text up to CR, ^Z or the end, at most 255
// bytes of it; the rest of a longer line is dropped up to its CR, and one LF
// directly after a CR belongs to the line end.
std::vector<std::string> linesOf(std::string_view contents) {
  contents = contents.substr(0, contents.find(endOfFileMark));
  std::vector<std::string> lines;
  std::size_t position = 0;
  while (position < contents.size()) {
    const std::size_t end = std::min(contents.find(carriageReturn, position), contents.size());
    lines.emplace_back(contents.substr(position, std::min(end - position, lineText)));
    position = end;
    if (position < contents.size()) {
      ++position;  // the CR
      if (position < contents.size() && contents[position] == lineFeed) {
        ++position;
      }
    }
  }
  return lines;
}

// The stream the job driver should see: each line with CR LF, or FF where
// the page is full; a line that ends with FF gets nothing; a line holding an
// FF starts the count again; the driver starts it again after every FF.
std::string expectedStream(const std::vector<std::string>& files, int linesPerPage) {
  std::string stream;
  int lineCount = 0;
  for (const std::string& contents : files) {
    for (const std::string& line : linesOf(contents)) {
      if (line.find(formFeed) != std::string::npos) {
        lineCount = 0;
      }
      std::string delivered = line;
      if (line.empty() || line.back() != formFeed) {
        ++lineCount;
        delivered += (linesPerPage > 0 && lineCount == linesPerPage) ? "\f" : "\r\n";
      }
      for (char byte : delivered) {
        stream.push_back(byte);
        if (byte == formFeed) {
          lineCount = 0;
        }
      }
    }
  }
  return stream;
}

void checkLineEnds(std::string_view stream) {
  std::size_t pieceLength = 0;
  for (std::size_t index = 0; index < stream.size(); ++index) {
    const char byte = stream[index];
    if (byte == carriageReturn) {
      check(index + 1 < stream.size() && stream[index + 1] == lineFeed, "every CR is followed by LF");
      check(pieceLength <= lineText, "no line is longer than 255 bytes");
      pieceLength = 0;
      ++index;
    } else if (byte == formFeed) {
      check(pieceLength <= lineText, "no line is longer than 255 bytes");
      pieceLength = 0;
    } else {
      ++pieceLength;
    }
  }
  check(pieceLength == 0, "the stream ends with CR LF or FF");
}

std::size_t countOf(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace
}  // namespace tarn::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn;
  constexpr std::size_t settingsBytes = 5;
  if (size < settingsBytes) {
    return 0;
  }
  fake::reset();
  fake::World& world = fake::world();
  // Byte 0: lines per page, 0 for no automatic pagination. Byte 1: the read
  // size and the file count. Bytes 2..4: where the text is cut into files.
  const int linesPerPage = data[0] % 201 == 0 ? -1 : data[0] % 201;
  const int fileCount = 1 + data[1] % 3;
  const std::size_t readPieces[] = {1 << 20, 1, 2, 3, 7, 64, 255, 256, 4096, 65535, 65536, 65537};
  world.readPiece = readPieces[(data[1] / 3) % std::size(readPieces)];
  const std::string_view text(reinterpret_cast<const char*>(data) + settingsBytes, size - settingsBytes);

  std::vector<std::size_t> cuts = {static_cast<std::size_t>(data[2] | data[3] << 8) % (text.size() + 1),
                                   static_cast<std::size_t>(data[4] * 251u) % (text.size() + 1)};
  cuts.resize(static_cast<std::size_t>(fileCount - 1));
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::string> files;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    files.emplace_back(text.substr(start, cut - start));
    start = cut;
  }
  files.emplace_back(text.substr(start));

  jobSettings.linesPerPage = static_cast<std::int16_t>(linesPerPage);
  for (const std::string& contents : files) {
    const std::string name = "input" + std::to_string(jobSettings.fileCount + 1) + ".txt";
    jobSettings.fileNames[++jobSettings.fileCount] = FileName(name);
    world.files[name] = contents;
  }

  startReader();
  std::string stream;
  bool ended = false;
  try {
    tarn::peekChar();
    for (;;) {
      const std::uint8_t byte = nextChar();
      stream.push_back(static_cast<char>(byte));
      if (byte == '\f') {
        // A new page: the driver starts the line count again and peeks.
        printState.lineCount = 0;
        peekChar();
      }
    }
  } catch (const fake::ProgramExit& exit) {
    fuzzing::check(exit.status == 0, "the end of the input ends the job with status 0");
    ended = true;
  }
  fuzzing::check(ended, "the reader ends the job");
  fuzzing::checkLineEnds(stream);
  fuzzing::check(stream == fuzzing::expectedStream(files, linesPerPage),
                 "the stream is the lines with their ends");
  const std::string console = fake::consoleText();
  fuzzing::check(fuzzing::countOf(console, " Reading file ") == files.size(), "every file is announced once");
  fuzzing::check(console.find(" The end.\n") != std::string::npos, "the job ends with \" The end.\"");
  fuzzing::check(world.openFiles == 0, "every input file is closed");
  fuzzing::check(world.printer.empty(), "nothing was printed, so no FF ends the sheet");
  fuzzing::check(world.standardOutput.empty(), "no run-time error report");
  return 0;
}
