// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the font download and the landscape conversion. The input is the
// plain soft-font command stream; the harness scrambles it into the font file
// of font choice B, as the font files beside the program are made, and
// downloads it:
//
// - in portrait, with short reads of the file: the printer must get the plain
//   stream back unchanged between ESC *c5D and ESC *c5F, but for its first
//   byte, which descrambling always makes ESC (a font begins with a command);
// - in landscape: a font outside the grammar ends the job with a diagnostic
//   (exit status 0), and what reached the printer before it is whole commands
//   only, so it converts again without a diagnostic; what a font converts to
//   is turned four more times, and four quarter turns must give it back
//   exactly; each character sent must be the one read, turned counter-
//   clockwise dot by dot, with the descriptor of the turned character.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/job_settings.h"
#include "fake/fake_platform.h"
#include "fonts/download.h"
#include "fuzz_check.h"
#include "support/font_fixture.h"

namespace tarn::fuzzing {
namespace {

constexpr std::string_view fontFile = "/opt/tarn/LFNBR.TRN";
constexpr std::string_view downloadStart = "\x1b*c0F\x1b*c5D";  // delete all soft fonts, font ID 5
constexpr std::string_view downloadEnd = "\x1b*c5F";            // make it permanent

struct Download {
  bool completed = false;
  std::string font;  // what was sent between the font ID and the end of the download
};

Download download(std::string_view plain, bool landscape, std::size_t readPiece) {
  fake::reset();
  fake::World& world = fake::world();
  world.files[std::string(fontFile)] = testing::scrambledFile(plain);
  world.readPiece = readPiece;
  jobSettings.fontLetter = 'B';
  jobSettings.landscape = landscape;
  Download result;
  try {
    downloadFonts();
    result.completed = true;
  } catch (const fake::ProgramExit& exit) {
    check(exit.status == 0, "a bad font ends the job with exit status 0");
    check(fake::consoleText().find("   Job terminated.") != std::string::npos, "a bad font ends the job");
  }
  check(world.standardOutput.empty(), "no run-time error report");
  check(!result.completed || world.openFiles == 0, "a download closes its font file");
  const std::string_view printer = world.printer;
  check(printer.substr(0, downloadStart.size()) == downloadStart, "the download begins with the font ID");
  std::string_view font = printer.substr(downloadStart.size());
  if (result.completed) {
    check(font.size() >= downloadEnd.size() && font.substr(font.size() - downloadEnd.size()) == downloadEnd,
          "a download ends by making the font permanent");
    font.remove_suffix(downloadEnd.size());
  }
  result.font = font;
  return result;
}

// One character download of a font stream within the grammar.
struct Character {
  std::string_view descriptor;
  std::string_view raster;
  int word(std::size_t offset) const {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(descriptor[offset]) << 8 |
                                     static_cast<std::uint8_t>(descriptor[offset + 1]));
  }
};

// The character downloads of a font that converted without a diagnostic.
std::vector<Character> charactersOf(std::string_view font) {
  std::vector<Character> characters;
  std::size_t position = 0;
  const auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
  while (position < font.size()) {
    const char byte = font[position++];
    if (byte == '\x0e' || byte == '\x0f') {
      continue;
    }
    check(byte == '\x1b', "a converted font holds commands and shifts only");
    const std::size_t prefixStart = position;
    while (!isDigit(font.at(position))) {
      ++position;
    }
    const std::string_view prefix = font.substr(prefixStart, position - prefixStart);
    std::size_t number = 0;
    while (isDigit(font.at(position))) {
      number = number * 10 + static_cast<std::size_t>(font[position++] - '0');
    }
    const char terminator = font.at(position++);
    if (prefix == ")s" && terminator == 'W') {
      position += number;
    } else if (prefix == "(s" && terminator == 'W') {
      characters.push_back({font.substr(position, 16), font.substr(position + 16, number - 16)});
      position += number;
    }
  }
  return characters;
}

bool dot(std::string_view raster, int width, int column, int row) {
  const auto byte =
      static_cast<std::uint8_t>(raster[static_cast<std::size_t>(row * ((width + 7) / 8) + column / 8)]);
  return (byte & (0x80 >> (column % 8))) != 0;
}

// The character sent is the character read turned a quarter turn counter-
// clockwise about its reference point: new row k is old column width - 1 - k.
void checkTurned(const Character& read, const Character& sent) {
  const int width = read.word(10);
  const int height = read.word(12);
  for (std::size_t offset : {0, 1, 2, 3, 5, 14, 15}) {
    check(sent.descriptor[offset] == read.descriptor[offset], "the descriptor keeps its other fields");
  }
  check(sent.descriptor[4] == 1, "a turned character is landscape");
  check(sent.word(6) == static_cast<std::int16_t>(-read.word(8)), "the left offset is minus the top offset");
  check(sent.word(8) == static_cast<std::int16_t>(read.word(6) + width),
        "the top offset is left offset + width");
  check(sent.word(10) == height && sent.word(12) == width, "width and height change places");
  check(sent.raster.size() == static_cast<std::size_t>((height + 7) / 8 * width),
        "the raster has whole rows");
  for (int newRow = 0; newRow < width; ++newRow) {
    for (int newColumn = 0; newColumn < (height + 7) / 8 * 8; ++newColumn) {
      const bool expected = newColumn < height && dot(read.raster, width, width - 1 - newRow, newColumn);
      check(dot(sent.raster, height, newColumn, newRow) == expected,
            "every dot is turned counter-clockwise, and the row padding is clear");
    }
  }
}

}  // namespace
}  // namespace tarn::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::fuzzing;
  const std::string_view plain(reinterpret_cast<const char*>(data), size);

  const Download portrait = download(plain, false, 1 + size % 1500);
  check(portrait.completed, "a portrait download is never refused");
  std::string expected(plain);
  if (!expected.empty()) {
    expected[0] = '\x1b';
  }
  check(portrait.font == expected, "a portrait download sends the font descrambled and unchanged");

  const Download landscape = download(plain, true, 1 << 20);
  if (!landscape.completed) {
    check(download(landscape.font, true, 1 << 20).completed,
          "before a diagnostic only whole converted commands reach the printer");
    return 0;
  }
  const std::vector<Character> read = charactersOf(expected);
  const std::vector<Character> sent = charactersOf(landscape.font);
  check(read.size() == sent.size(), "every character is sent");
  for (std::size_t index = 0; index < read.size(); ++index) {
    checkTurned(read[index], sent[index]);
  }
  std::string turned = landscape.font;
  for (int turn = 1; turn <= 4; ++turn) {
    const Download again = download(turned, true, 1 << 20);
    check(again.completed, "a converted font converts again");
    turned = again.font;
  }
  check(turned == landscape.font, "four quarter turns give the font back");
  return 0;
}
