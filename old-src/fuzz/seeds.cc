// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/:
// argument vectors, DOS text files, soft fonts made from the test fixtures
// (valid ones and a few broken ones), and PCL streams that tarn itself sends
// for small jobs, run through the fake platform.
//
// Usage: fuzz_seeds CORPUS_DIRECTORY

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "support/font_fixture.h"

namespace tarn::fuzzing {
namespace {

using testing::bytes;
using testing::characterCommand;
using testing::fontHeaderCommand;
using testing::smallFont;

std::filesystem::path corpus;

void writeSeed(const char* target, const std::string& name, const std::string& contents) {
  const std::filesystem::path directory = corpus / target;
  std::filesystem::create_directories(directory);
  std::ofstream file(directory / name, std::ios::binary);
  file << contents;
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) {
      text.push_back('\0');
    }
    text += argument;
  }
  return text;
}

void writeArgumentSeeds() {
  const std::vector<std::vector<std::string>> vectors = {
      {"a"},
      {"-b60", "-fb", "-i1.5", "a", "b.txt"},
      {"-m2", "-p1", "-l0", "-p2", "-l40", "-olandscape", "a"},
      {"-n5", "-fD", "-i0.25", "-b$1F", "TEXT.TXT"},
      {"-l5", "-p2", "-l7", "-m3", "-p3", "x"},
      {"-i.5E+1", "-B+200", "-oP", "a", "missing.txt"},
      {"-m2", "-p3", "a"},
      {"-t5", "a"},
      {"-b65586", "a"},
      {"-"},
      {std::string(70, 'n')},
  };
  int index = 0;
  for (const std::vector<std::string>& arguments : vectors) {
    writeSeed("command_line", "arguments_" + std::to_string(++index), joined(arguments));
  }
  std::vector<std::string> manyFiles(33, "a");
  writeSeed("command_line", "thirty_three_files", joined(manyFiles));
}

// Text seeds begin with the reader's five settings bytes: lines per page, the
// read size and file count, and the cuts between files.
void writeTextSeeds() {
  const std::string cyrillic = bytes("\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0!");  // CP866
  const std::string lines = cyrillic + "\r\n" + "second line\r\n\r\nfourth\r\n";
  writeSeed("text_reader", "one_file_no_pagination", bytes("\x00\x00\x00\x00\x00") + lines);
  writeSeed("text_reader", "three_lines_a_page", bytes("\x03\x03\x00\x00\x00") + lines + lines);
  writeSeed("text_reader", "form_feeds",
            bytes("\x02\x00\x00\x00\x00") + "page one\r\n\f\r\n\fab\r\ncd\f\r\nef\r\n");
  writeSeed("text_reader", "end_of_file_mark",
            bytes("\x00\x01\x0c\x00\x00") +
                "before\r\nhere\x1a"
                "after\r\n");
  writeSeed("text_reader", "long_lines",
            bytes("\x05\x04\x00\x00\x00") + std::string(300, 'x') + "\r\n" + std::string(254, 'y') + "\r\n" +
                std::string(255, 'z') + "\r\n" + std::string(254, 'w') + "\f\r\n" + std::string(300, '\n'));
  writeSeed("text_reader", "two_files_lone_line_ends", bytes("\x00\x01\x10\x00\x00") + "a\nb\rc\r\r\nd\n\re");
  writeSeed("text_reader", "three_files_short_reads", bytes("\x01\x05\x08\x00\x07") + lines);
}

void writeTextSourceSeeds() {
  writeSeed("text_source", "cyrillic_and_boxes",
            bytes("\x00") + "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0! \xc9\xcd\xbb \xfc 5\r\n\xf0\xf1\n");
  writeSeed("text_source", "escapes_dropped",
            bytes("\x10") +
                "\x1b"
                "E\x1b&l1O text\r\n");
  writeSeed("text_source", "utf8_with_replacements",
            bytes("\x01") +
                "\xef\xbb\xbf\xd0\x9c\xd0\xb8\xd1\x80 \xc2\xab\xe2\x80\x94\xc2\xbb \xf0\x9f\x98\x80 \xff\n");
}

void writeFontSeeds() {
  writeSeed("font_download", "small_font", smallFont());
  writeSeed("font_download", "header_only", fontHeaderCommand());
  writeSeed("font_download", "commands_and_shifts", "\x1b*c065E\x0e\x0f\x1b)5X\x1b(0X\x1b*c00D");
  std::string large(2048, '\0');
  for (int row = 0; row < 128; ++row) {
    large[row * 16 + 15] = 0x01;
  }
  writeSeed("font_download", "largest_square_character",
            fontHeaderCommand() + characterCommand(65, 0, 0, 128, 128, large));
  writeSeed("font_download", "wide_character",
            characterCommand(66, -3, 40, 2048, 1, std::string(256, '\x55')));
  std::string acrossBlocks;
  while (acrossBlocks.size() < 4090) {
    acrossBlocks += "\x1b*c1E";
  }
  writeSeed("font_download", "character_across_blocks",
            acrossBlocks + characterCommand(67, 1, 2, 9, 3, bytes("\xff\x80\x81\x00\x7e\x00")));
  // Broken fonts: each ends the landscape job with its diagnostic.
  const std::string font = smallFont();
  writeSeed("font_download", "broken_short_character", font.substr(0, font.size() - 1));
  writeSeed("font_download", "broken_wrong_length",
            "\x1b(s17W" + bytes("\x04\x00\x0e\x01\x00\x00\x00\x00\x00\x00"
                                "\x00\x03\x00\x02\x00\x78\xa0\xc0"));
  writeSeed("font_download", "broken_header_length", "\x1b)s64W" + std::string(64, '@'));
  writeSeed("font_download", "broken_carriage_return", fontHeaderCommand() + "\r\n");
  writeSeed("font_download", "broken_large_number", "\x1b*c99999E");
  writeSeed("font_download", "broken_long_prefix", "\x1b(sabcdef12W");
}

// Runs tarn on the fake platform and keeps what it sent to the printer.
std::string printerStream(const std::vector<std::string>& arguments, const std::string& text) {
  fake::reset();
  for (const char* name : testing::fontFileBaseNames) {
    fake::world().files[std::string("/opt/tarn/") + name + ".TRN"] = testing::scrambledFile(smallFont());
  }
  fake::world().files["job.txt"] = text;
  fake::runProgram(arguments);
  return fake::world().printer;
}

// ESC *b <n> W and the row.
std::string rasterRow(const std::string& data) { return "\x1b*b" + std::to_string(data.size()) + "W" + data; }

// Raster images as a raster job sends them: each compression mode with its
// seed row, skips, both ends, both presentations on a landscape page, and
// sizes far past the page.
void writeRasterSeeds() {
  const std::string modes = "\x1b*p300x400Y\x1b*t150R\x1b*r64S\x1b*r1A" + rasterRow(bytes("\x00\xff\x81")) +
                            "\x1b*b1M" + rasterRow(bytes("\x03\xaa\x00\x0f")) + "\x1b*b2M" +
                            rasterRow(bytes("\x02\x01\x02\x03\xfd\x55\x80")) + "\x1b*b3M" +
                            rasterRow(bytes("\x00\xf0\x21\x11\x22")) + rasterRow("") + "\x1b*b2Y" +
                            rasterRow(bytes("\x1f\xff\x03\x5a")) + "\x1b*rC" + "text after\f";
  writeSeed("pcl_interpreter", "raster_modes", bytes("\x02") + modes);
  const std::string landscape = "\x1b&l1O\x1b*p100x0Y\x1b*t600R\x1b*r0F\x1b*r1A" +
                                rasterRow(bytes("\xc0\x01")) + rasterRow(bytes("\x80")) +
                                "\x1b*rB\x1b*r3F\x1b*t75R\x1b*r0A" + rasterRow(bytes("\xff\xff")) +
                                "\x1b*rB\f";
  writeSeed("pcl_interpreter", "raster_landscape", bytes("\x07") + landscape);
  const std::string hostile = "\x1b*t300R\x1b*r99999999s99999999T\x1b*r1A\x1b*b1M" +
                              rasterRow(std::string(64, '\xff')) + "\x1b*b99999999Y\x1b*b3M" + rasterRow("") +
                              "\x1b*b5M" + rasterRow(bytes("\x00\x00\x01\xff")) + "\x1b*b99999W\xff";
  writeSeed("pcl_interpreter", "raster_hostile", bytes("\x01") + hostile);
}

// The parser takes the stream itself; the interpreter takes a settings byte
// (paper and resolution) before it.
void writePclSeeds() {
  const std::string text = bytes("\x8f\xe0\xa8\xa2\xa5\xe2 \xa8 hello\r\n\xb3\xc4\xda\xbf\r\n\fpage two\r\n");
  const std::vector<std::pair<std::string, std::vector<std::string>>> jobs = {
      {"portrait_a", {"job.txt"}},
      {"landscape_b", {"-ol", "-fb", "job.txt"}},
      {"two_slots_numbered", {"-m2", "-p1", "-p2", "-l40", "-n3", "-fc", "job.txt"}},
      {"line_spacing_d", {"-fd", "-i1.5", "-b2", "job.txt"}},
  };
  char settings = 0;
  for (const auto& [name, arguments] : jobs) {
    const std::string stream = printerStream(arguments, text);
    writeSeed("pcl_parser", name, stream);
    writeSeed("pcl_interpreter", name, std::string(1, settings) + stream);
    settings = static_cast<char>(settings + 3);
  }
  const std::string broken = bytes("\x1b&l1O\x1b(s\x1b)s26W\x00\x01\x1b*c5D\x1b(s999W\x1b&a+5.5h-2V\x1b");
  writeSeed("pcl_parser", "broken_sequences", broken);
  writeSeed("pcl_interpreter", "broken_sequences", bytes("\x02") + broken);
  writeRasterSeeds();
}

// The raster writer takes a width in two bytes, then rows, 0xFE a repeat of
// the row before and 0xFD a white row.
void writeRasterWriterSeeds() {
  writeSeed("raster_writer", "small_rows", bytes("\x00\x0f\xff\x00\xfe\xfe\xfd\xfd\x81\x42\xfe\x00\x01"));
  const std::string printRow = std::string(100, '\0') + std::string(20, '\x3c') + std::string(180, '\0');
  writeSeed("raster_writer", "print_rows",
            bytes("\x09\x5f") + printRow + std::string(5, '\xfe') + std::string(3, '\xfd') +
                std::string(300, '\x55') + "\xfe");
}

}  // namespace
}  // namespace tarn::fuzzing

int main(int argumentCount, char** arguments) {
  if (argumentCount != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIRECTORY\n");
    return 2;
  }
  tarn::fuzzing::corpus = arguments[1];
  tarn::fuzzing::writeArgumentSeeds();
  tarn::fuzzing::writeTextSeeds();
  tarn::fuzzing::writeTextSourceSeeds();
  tarn::fuzzing::writeFontSeeds();
  tarn::fuzzing::writePclSeeds();
  tarn::fuzzing::writeRasterWriterSeeds();
  return 0;
}
