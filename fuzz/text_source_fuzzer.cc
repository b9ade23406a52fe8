// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the character-set conversion and the ESC filter in front of the text
// reader. The first byte chooses the read size of the fake file system and
// whether ESC bytes are dropped; the rest is the text.
//
// Two runs are compared: the text taken as code page 866, and the same text
// converted to UTF-8 on the harness's side (every code page 866 byte has its
// own character) and read with TARN_CHARSET=UTF-8. The reader must yield the
// same stream for both; line feeds are left out of the text for that, since
// a lone LF ends a line only in a UTF-8 file, and wrapping is off, since
// long lines wrap only in a UTF-8 file by default. Then the bytes themselves
// are read as UTF-8, as garbage is: the stream must keep the reader's rules,
// and no more replacements may be counted than there are input bytes. Last,
// the code page 866 text is read with wrapping on: no line may hold more
// than 255 bytes, no byte but the blanks at a cut may be lost, and taking
// plain text in runs must give the stream of taking every byte on its own.
//
// tarn's own conversion is also compared with the C library's iconv, which
// tarn used before: the bytes read as UTF-8 must give the stream of iconv's
// code page 866 text read with the same line ends and wrapping, and the same
// count of "?".
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "choice_entry.h"
#include "common/job_settings.h"
#include "fake/fake_platform.h"
#include "fuzz_check.h"
#include "input/text_reader.h"
#include "input/text_source.h"
#include "support/reference_conversion.h"

namespace tarn::fuzzing {
namespace {

std::string cp866ToUtf8(std::string_view text) {
  const iconv_t converter = ::iconv_open("UTF-8", "CP866");
  check(converter != reinterpret_cast<iconv_t>(-1), "the harness can convert code page 866");
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  check(::iconv(converter, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1),
        "every code page 866 byte has a character");
  ::iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

// The reader's whole stream for one file read with these settings.
std::string streamOf(const std::string& contents, const char* characterSet, const char* escapes,
                     std::size_t readPiece, const char* wrap = "off", const char* lineEnds = "",
                     WrapScan wrapScan = WrapScan::runs) {
  fake::reset();
  textReader.wrapScan = wrapScan;
  fake::World& world = fake::world();
  world.readPiece = readPiece;
  world.environment["TARN_CHARSET"] = characterSet;
  world.environment["TARN_ESCAPES"] = escapes;
  world.environment["TARN_WRAP"] = wrap;
  world.environment["TARN_LINE_ENDS"] = lineEnds;
  readTextSettings();
  jobSettings.fileCount = 1;
  jobSettings.fileNames[1] = FileName("input.txt");
  world.files["input.txt"] = contents;
  startReader();
  std::string stream;
  try {
    for (;;) {
      stream.push_back(static_cast<char>(nextChar()));
    }
  } catch (const fake::ProgramExit& exit) {
    check(exit.status == 0, "the end of the input ends the job with status 0");
  }
  check(world.openFiles == 0, "the input file is closed");
  return stream;
}

void checkLineEnds(std::string_view stream) {
  for (std::size_t index = 0; index < stream.size(); ++index) {
    if (stream[index] == '\r') {
      check(index + 1 < stream.size() && stream[index + 1] == '\n', "every CR is followed by LF");
      ++index;
    }
  }
}

// The bytes that carry text: no blanks, tabs or line ends, and nothing
// from the first ^Z on.
std::string printedBytes(std::string_view text, const char* escapes) {
  text = text.substr(0, text.find('\x1a'));
  std::string kept;
  for (const char byte : text) {
    const bool dropped = byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' ||
                         (byte == '\x1b' && std::string_view(escapes) == "drop");
    if (!dropped) kept.push_back(byte);
  }
  return kept;
}

// A line's bytes are those between its line ends: the LF after a CR is the
// end of the line before, not a byte of the next one (which may itself hold
// 255 bytes that take no column, NULs or shift bytes).
void checkLineLengths(std::string_view stream) {
  std::size_t lineStart = 0;
  for (std::size_t index = 0; index < stream.size(); ++index) {
    if (stream[index] == '\r' || stream[index] == '\f') {
      check(index - lineStart <= 255, "no wrapped line holds more than 255 bytes");
      lineStart = index + 1;
      if (stream[index] == '\r' && lineStart < stream.size() && stream[lineStart] == '\n') {
        ++lineStart;
      }
    }
  }
}

}  // namespace

void fuzzWithChoice(std::uint8_t choice, std::span<const std::uint8_t> data) {
  const std::size_t readPieces[] = {1 << 20, 1, 2, 3, 7, 64, 4096, 65535, 65536, 65537};
  const std::size_t readPiece = readPieces[choice % std::size(readPieces)];
  const char* escapes = (choice / 16) % 2 == 0 ? "pass" : "drop";
  const std::string text(data.begin(), data.end());

  std::string withoutLineFeeds = text;
  std::replace(withoutLineFeeds.begin(), withoutLineFeeds.end(), '\n', ' ');
  const std::string asCodePage = streamOf(withoutLineFeeds, "CP866", escapes, readPiece);
  const std::string asUtf8 = streamOf(cp866ToUtf8(withoutLineFeeds), "UTF-8", escapes, readPiece);
  check(asUtf8 == asCodePage, "UTF-8 text reads as the code page 866 text it came from");
  check(streamOf(cp866ToUtf8(withoutLineFeeds), "auto", escapes, readPiece) == asCodePage,
        "the automatic choice reads the UTF-8 text the same");
  check(textSource.replacedCharacters == 0, "no character of code page 866 is replaced");
  if (std::string_view(escapes) == "drop") {
    check(asUtf8.find('\x1b') == std::string::npos, "no ESC is left");
  }

  const std::string garbage = streamOf(text, "UTF-8", escapes, readPiece);
  checkLineEnds(garbage);
  check(textSource.replacedCharacters <= static_cast<std::int64_t>(text.size()),
        "no more replacements than input bytes");
  if (std::string_view(escapes) == "drop") {
    check(garbage.find('\x1b') == std::string::npos, "no ESC is left");
  }
  const std::int64_t replaced = textSource.replacedCharacters;
  std::string_view afterMark = text;
  if (afterMark.starts_with("\xEF\xBB\xBF")) {
    afterMark.remove_prefix(3);
  }
  const testing::ReferenceConversion reference = testing::convertByIconv(afterMark);
  check(streamOf(reference.bytes, "CP866", escapes, 1 << 20, "off", "any") == garbage,
        "the text converts as iconv converts it");
  check(replaced == reference.replaced, "as many characters are replaced as iconv replaced");
  // The same bytes in any read sizes give the same stream.
  check(streamOf(text, "UTF-8", escapes, 1 << 20) == garbage, "read sizes change nothing");

  const std::string wrapped = streamOf(withoutLineFeeds, "CP866", escapes, readPiece, "on");
  checkLineEnds(wrapped);
  checkLineLengths(wrapped);
  check(printedBytes(wrapped, escapes) == printedBytes(withoutLineFeeds, escapes), "wrapping loses no text");
  check(streamOf(withoutLineFeeds, "CP866", escapes, readPiece, "on", "", WrapScan::byteByByte) == wrapped,
        "runs of plain text wrap as byte by byte");
  check(streamOf(text, "UTF-8", escapes, readPiece, "on") ==
            streamOf(text, "UTF-8", escapes, readPiece, "on", "", WrapScan::byteByByte),
        "converted text wraps in runs as byte by byte");
}

}  // namespace tarn::fuzzing
