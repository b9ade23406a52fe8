// SPDX-License-Identifier: GPL-3.0-or-later
#include "font_file_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "fonts/scramble.h"

namespace tarn::fontbuilder::testing {

namespace {

// Turns a scrambled font file, or a plain download inside a printer stream, into a DownloadedFont
// that tests can inspect. File bytes are descrambled block by block and then parsed; stream bytes
// go to the parser as they are. A breach of the grammar is not thrown but described in the font's
// fault, and parsing stops there, with the characters read so far left in the result. Callers
// therefore check fault before relying on the rest.
constexpr std::uint8_t escape = 27;
constexpr std::size_t blockSize = 4096;

// Joins two bytes, high byte first, and reads them as two's complement, so that offsets can be
// negative: FF FE is 65534 unsigned and comes out as -2.
int signedWord(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
}

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// A command as the landscape conversion reads it: the bytes up to the first
// digit, the plain decimal digits, the byte after them.
struct Command {
  // For ESC ")s26W" the prefix is ")s", the number 26 and the terminator 'W'.
  std::string prefix;
  long number = 0;
  char terminator = 0;
};

// A cursor over bytes it does not own: it keeps a reference, so the vector must outlive the parser
// and stay unchanged meanwhile.
class StreamParser {
 public:
  StreamParser(const std::vector<std::uint8_t>& bytes, std::size_t start) : bytes_(bytes), position_(start) {}

  [[nodiscard]] bool atEnd() const { return position_ >= bytes_.size(); }
  [[nodiscard]] std::size_t position() const { return position_; }
  void moveTo(std::size_t position) { position_ = position; }

  // Reads ESC, a prefix, at least one digit and a terminator; false with
  // fault set when the bytes are not such a command.
  bool readCommand(Command& command, std::string& fault) {
    if (atEnd() || bytes_[position_] != escape) {
      fault = "byte other than ESC at offset " + std::to_string(position_);
      return false;
    }
    ++position_;
    // parse reuses one Command for the whole stream, and the loops below append to its fields, so
    // the old values must go first.
    command = Command{};
    while (!atEnd() && !isDigit(bytes_[position_])) {
      command.prefix.push_back(static_cast<char>(bytes_[position_++]));
    }
    if (atEnd()) {
      fault = "file ends inside a command";
      return false;
    }
    while (!atEnd() && isDigit(bytes_[position_])) {
      command.number = command.number * 10 + (bytes_[position_++] - '0');
      // Tested after each digit, so the number never grows past 327679 before the loop gives up,
      // however long the run of digits.
      if (command.number > 32767) {
        fault = "command number above 32767 at offset " + std::to_string(position_);
        return false;
      }
    }
    if (atEnd()) {
      fault = "file ends before a command's terminator";
      return false;
    }
    command.terminator = static_cast<char>(bytes_[position_++]);
    return true;
  }

  // Takes the next count bytes; false when the file has fewer.
  bool readData(std::size_t count, std::vector<std::uint8_t>& data) {
    // Compares with what is left instead of adding count to the position. The difference cannot
    // wrap, because parse reads a command first, and that fails when the position is at or past
    // the end.
    if (bytes_.size() - position_ < count) {
      return false;
    }
    data.assign(bytes_.begin() + static_cast<long>(position_),
                bytes_.begin() + static_cast<long>(position_ + count));
    position_ += count;
    return true;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;
};

// Parses the download at start; with stopAtFontControl, an ESC "*c" n "F"
// where a character code is due ends it. Returns where the parse stopped.
std::size_t parse(DownloadedFont& font, const std::vector<std::uint8_t>& bytes, std::size_t start,
                  bool stopAtFontControl) {
  StreamParser parser(bytes, start);
  Command command;
  std::vector<std::uint8_t> data;
  if (!parser.readCommand(command, font.fault)) {
    return parser.position();
  }
  if (command.prefix != ")s" || command.number != 26 || command.terminator != 'W') {
    font.fault = "the download does not begin with ESC )s26W";
    return parser.position();
  }
  if (!parser.readData(26, data)) {
    font.fault = "the download ends inside the font header";
    return parser.position();
  }
  std::copy(data.begin(), data.end(), font.header.begin());
  while (!parser.atEnd()) {
    // Kept so that a font control command, recognised only after it has been read, can be given
    // back: the returned offset is then that of its ESC.
    const std::size_t commandStart = parser.position();
    if (!parser.readCommand(command, font.fault)) {
      return parser.position();
    }
    if (stopAtFontControl && command.prefix == "*c" && command.terminator == 'F') {
      parser.moveTo(commandStart);
      return commandStart;
    }
    if (command.prefix != "*c" || command.terminator != 'E') {
      font.fault = "expected ESC *c code E at offset " + std::to_string(parser.position());
      return parser.position();
    }
    // Copied out now because the next readCommand overwrites command.
    const int code = static_cast<int>(command.number);
    if (font.characters.count(code) != 0) {
      font.fault = "character " + std::to_string(code) + " is downloaded twice";
      return parser.position();
    }
    if (!parser.readCommand(command, font.fault)) {
      return parser.position();
    }
    if (command.prefix != "(s" || command.terminator != 'W') {
      font.fault = "expected ESC (s n W after character code " + std::to_string(code);
      return parser.position();
    }
    // The descriptor takes the first 16 data bytes, so a smaller count is refused before the fixed
    // offsets below are read. A count of exactly 16 passes and leaves an empty raster.
    if (command.number < 16 || !parser.readData(static_cast<std::size_t>(command.number), data)) {
      font.fault = "character " + std::to_string(code) + " has a short download";
      return parser.position();
    }
    DownloadedCharacter character;
    character.commandLength = static_cast<int>(command.number);
    std::copy(data.begin(), data.begin() + 16, character.descriptor.begin());
    character.leftOffset = signedWord(&data[6]);
    character.topOffset = signedWord(&data[8]);
    character.width = signedWord(&data[10]);
    character.height = signedWord(&data[12]);
    character.deltaX = signedWord(&data[14]);
    character.raster.assign(data.begin() + 16, data.end());
    font.characters.emplace(code, std::move(character));
    font.codeOrder.push_back(code);
  }
  // A font file properly ends after its last character, but within a stream the loop should have
  // returned at the font control, so running out of bytes is a fault.
  if (stopAtFontControl) {
    font.fault = "the stream ends inside the download";
  }
  return parser.position();
}

}  // namespace

bool DownloadedCharacter::dot(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return false;
  }
  // Rows are padded to whole bytes and the leftmost dot is the high bit. With width 10 a row takes
  // 2 bytes, so x = 9, y = 1 is byte 1 * 2 + 1 = 3, mask 0x80 >> 1 = 0x40. The size test that
  // follows covers a raster shorter than width and height imply.
  const std::size_t index = static_cast<std::size_t>(y * ((width + 7) / 8) + x / 8);
  return index < raster.size() && (raster[index] & (0x80u >> (x % 8))) != 0;
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

DownloadedFont readFontBytes(std::vector<std::uint8_t> fileBytes) {
  DownloadedFont font;
  std::uint16_t key = tarn::scrambleSeed;
  // One key variable serves all blocks, so they must be taken in file order from offset 0, with
  // only the first flagged as such.
  for (std::size_t start = 0; start < fileBytes.size(); start += blockSize) {
    const std::size_t length = std::min(blockSize, fileBytes.size() - start);
    tarn::descrambleBlock(fileBytes.data() + start, length, start == 0, key);
  }
  font.plainBytes = std::move(fileBytes);
  parse(font, font.plainBytes, 0, false);
  return font;
}

DownloadedFont readDownloadInStream(const std::vector<std::uint8_t>& stream, std::size_t start,
                                    std::size_t& endOffset) {
  DownloadedFont font;
  // On a fault endOffset is where parsing stopped, and plainBytes then holds just the part up to
  // there.
  endOffset = parse(font, stream, start, true);
  font.plainBytes.assign(stream.begin() + static_cast<long>(start),
                         stream.begin() + static_cast<long>(endOffset));
  return font;
}

DownloadedFont readFontFile(const std::filesystem::path& path) {
  // A missing file would otherwise read as empty and be reported as lacking an ESC at offset 0.
  if (!std::filesystem::exists(path)) {
    DownloadedFont font;
    font.fault = "cannot open " + path.string();
    return font;
  }
  return readFontBytes(readWholeFile(path));
}

}  // namespace tarn::fontbuilder::testing
