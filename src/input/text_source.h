// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "input/utf8_decoder.h"
#include "platform/platform.h"
#include "printer/line_room.h"

namespace tarn {

enum class CharacterSet : std::uint8_t {
  cp866,         // files are code page 866, bytes as they are
  utf8,          // files are UTF-8, converted to code page 866
  chosenPerFile  // UTF-8 where the start of the file is valid UTF-8, code page 866 otherwise
};

enum class EscapeBytes : std::uint8_t { pass, drop };

// Where a line ends: at CR alone (a lone LF is a byte of the line), or also
// at a lone LF, which the reader then takes as it takes CR LF. asFileIsRead, the default
// of the automatic choice of character set: "any" for a file taken as UTF-8
// or whose start is all ASCII (a file of this system), "dos" for a file
// taken as code page 866.
enum class LineEnds : std::uint8_t { dos, any, asFileIsRead };

// Whether a line longer than its slot's room goes on in the next line;
// asFileIsRead as for the line ends.
enum class Wrapping : std::uint8_t { off, on, asFileIsRead };

// How much of a file decides whether it is UTF-8, and how much of it is held
// for the conversion at a time.
constexpr std::size_t sourceBlockSize = 65536;

// What stands between an input file and the reader: the file's bytes as they
// are, or read as UTF-8 and converted to code page 866, with ESC bytes
// dropped when the text must not command the printer.
struct TextSource {
  CharacterSet characterSet = CharacterSet::cp866;
  EscapeBytes escapeBytes = EscapeBytes::pass;
  LineEnds lineEnds = LineEnds::dos;
  Wrapping wrapping = Wrapping::off;
  Paper paper = Paper::letter;
  bool fileDecided = false;   // the open file's character set is known
  bool converting = false;    // the open file is read as UTF-8
  bool unixLineEnds = false;  // a line feed alone ends a line of the open file
  bool wrapLines = false;     // the lines of the open file wrap
  bool fileEnded = false;     // every byte of the open file has been read
  std::array<std::uint8_t, sourceBlockSize> fileBytes{};
  std::size_t filePosition = 0;
  std::size_t fileLength = 0;
  std::int64_t replacedCharacters = 0;  // characters and bytes printed as "?"
  std::int64_t nearFormCharacters = 0;  // characters the printer's own font lacks, printed in a near form
};

extern TextSource textSource;

// Reads TARN_CHARSET, TARN_ESCAPES, TARN_LINE_ENDS, TARN_WRAP and TARN_PAPER.
// An unknown value ends the job with its message before anything reaches the
// printer.
void readTextSettings();

// Puts the source at the start of a newly opened file.
void startTextFile();

// Fills the block with the next text bytes of the file; count is 0 only at
// the end of the file. Returns 0, or the errno of a failed read.
int readText(platform::FileHandle file, std::uint8_t* block, std::size_t size, std::size_t& count);

// What the start of a file is as UTF-8: not valid, valid and all ASCII, or
// valid with at least one character beyond ASCII. A character cut by the end
// of the text counts as valid (and beyond ASCII) when the text is a cut piece
// of a longer file.
enum class Utf8Check { invalid, ascii, beyondAscii };
[[nodiscard]] Utf8Check checkUtf8(const std::uint8_t* text, std::size_t length, TextEnd end);

// What a converted code page 866 byte is printed as under the font choice:
// the byte itself, or, where the printer's own PC-8 font (choices B and D)
// has another character at that code, the character's nearest form.
[[nodiscard]] std::uint8_t printableForm(std::uint8_t byte, char fontLetter);

}  // namespace tarn
