// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: tarn wraps a UTF-8 file of long paragraphs into the room of
// each slot, and tarn-view, drawing the sheets as the printer would, finds
// no character past a margin, in every font, both orientations, Letter and
// A4, and two pages side by side. Needs the real soft fonts beside tarn
// (their cells decide where the text lands); skips itself without them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>

#include "e2e/run_tarn.h"

namespace tarn::testing {
namespace {

const std::vector<std::string> russianWords = {
    "съешь",  "же",      "ещё",       "этих",           "мягких", "французских", "булок", "да",
    "выпей",  "чаю",     "широкая",   "электрификация", "южных",  "губерний",    "даст",  "мощный",
    "толчок", "подъёму", "сельского", "хозяйства",      "в",      "чащах",       "юга"};
const std::vector<std::string> latinWords = {"the", "quick", "brown", "fox", "jumps", "over", "lazy",
                                             "dog", "pack",  "my",    "box", "with",  "five", "dozen"};

// Paragraphs of one line each, as editors on this system save them, with a
// word longer than any room in one of them. The same text on every run.
std::string paragraphText() {
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % below;
  };
  std::string text;
  for (int paragraph = 0; paragraph < 10; ++paragraph) {
    const std::uint32_t words = 60 + next(120);
    for (std::uint32_t word = 0; word < words; ++word) {
      if (word > 0) text += ' ';
      text += next(3) == 0 ? latinWords[next(static_cast<std::uint32_t>(latinWords.size()))]
                           : russianWords[next(static_cast<std::uint32_t>(russianWords.size()))];
      if (paragraph == 4 && word == 7) {
        for (int piece = 0; piece < 25; ++piece) text += "безпробелов";
      }
    }
    text += ".\n\n";
  }
  return text;
}

std::filesystem::path fontDirectory() { return std::filesystem::path(TARN_BINARY).parent_path(); }

bool haveRealFonts() {
  for (const char* font : {"LFNAR", "LFNAL", "LFNBR", "LFNCR", "LFNCL", "LFNDR"}) {
    if (!std::filesystem::exists(fontDirectory() / (std::string(font) + ".TRN"))) return false;
  }
  return true;
}

// The width of the logical page and the advance of each font, in dots, as
// the PCL facts give them.
int logicalWidth(bool landscape, const std::string& paper) {
  if (paper == "letter") return landscape ? 3300 - 120 : 2550 - 150;
  return landscape ? 3507 - 118 : 2480 - 142;
}
int advanceOf(char font) { return font == 'C' ? 25 : font == 'D' ? 18 : 30; }

class WrapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveRealFonts()) GTEST_SKIP() << "the soft fonts are not built beside " << TARN_BINARY;
    notes = directory.file("notes.txt");
    writeWholeFile(notes, paragraphText());
  }

  // tarn on the notes with these arguments and settings; the capture.
  std::string print(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& settings, const std::string& name,
                    ProgramRun* run = nullptr) {
    RunOptions options;
    options.environment = settings;
    options.environment["TARN_PRINTER"] = directory.file(name + ".pcl");
    options.environment["NO_COLOR"] = "1";
    std::vector<std::string> all = arguments;
    all.push_back(notes);
    const ProgramRun printed = runProgram(TARN_BINARY, all, options);
    EXPECT_EQ(printed.status, 0) << printed.standardError;
    if (run != nullptr) *run = printed;
    return directory.file(name + ".pcl");
  }

  // tarn-view's report on a capture, and how many sheets it drew.
  std::string view(const std::string& capture, const std::string& paper, const std::string& name,
                   int& sheets) {
    const ProgramRun viewed = runProgram(
        TARN_VIEW_BINARY, {"--paper", paper, "-r", "150", "-o", directory.file(name + "-%d.png"), capture});
    EXPECT_EQ(viewed.status, 0) << viewed.standardError;
    sheets = 0;
    while (pathExists(directory.file(name + "-" + std::to_string(sheets + 1) + ".png"))) ++sheets;
    return viewed.standardError;
  }

  TemporaryDirectory directory;
  std::string notes;
};

// The x of the first character that tarn-view found cut off, -1 if none.
int firstCutOffX(const std::string& report) {
  static const std::regex cutOff("outside the printable area, cut off \\(the first at x ([0-9]+)");
  std::smatch found;
  return std::regex_search(report, found, cutOff) ? std::stoi(found[1]) : -1;
}

TEST_F(WrapViewTest, NothingIsPastAMarginInAnyFontOrientationOrPaper) {
  for (const char font : {'A', 'B', 'C', 'D'}) {
    for (const bool landscape : {false, true}) {
      for (const std::string paper : {"letter", "a4"}) {
        const std::string name = std::string("f") + font + (landscape ? "l" : "p") + "-" + paper;
        SCOPED_TRACE(name);
        const std::string capture = print({std::string("-f") + font, landscape ? "-ol" : "-op"},
                                          {{"TARN_CHARSET", "utf-8"}, {"TARN_PAPER", paper}}, name);
        int sheets = 0;
        const std::string report = view(capture, paper, name, sheets);
        EXPECT_GE(sheets, 2);
        EXPECT_EQ(report.find("past the right margin"), std::string::npos) << report;
        // Where the cells fill the logical page exactly (fonts A and B on
        // Letter), a wide letter in the last column inks a few dots beyond
        // its cell, which the page edge trims; nothing else may be cut.
        const int columns = logicalWidth(landscape, paper) / advanceOf(font);
        const int cutOffX = firstCutOffX(report);
        if (cutOffX >= 0) {
          EXPECT_EQ(columns * advanceOf(font), logicalWidth(landscape, paper)) << report;
          EXPECT_EQ(cutOffX, (columns - 1) * advanceOf(font)) << report;
        }
      }
    }
  }
}

TEST_F(WrapViewTest, WithoutWrappingTheSameTextRunsPastTheMargin) {
  const std::string capture = print({"-fa"}, {{"TARN_CHARSET", "utf-8"}, {"TARN_WRAP", "off"}}, "unwrapped");
  int sheets = 0;
  const std::string report = view(capture, "letter", "unwrapped", sheets);
  EXPECT_NE(report.find("past the right margin"), std::string::npos) << report;
}

// The left page of two side by side: its lines must end where the right
// page begins. The capture gets a right margin at that column (after the
// orientation command, which resets the margins), and tarn-view then
// counts every character that would have gone over the right page.
std::string withRightMargin(const std::string& capture, int columns) {
  std::string bytes = readWholeFile(capture);
  const std::size_t firstPage = bytes.find("\x1b&a0L\x1b&a0R");
  EXPECT_NE(firstPage, std::string::npos);
  bytes.insert(firstPage, "\x1b&a" + std::to_string(columns - 1) + "M");
  const std::string limited = capture + ".limited";
  writeWholeFile(limited, bytes);
  return limited;
}

TEST_F(WrapViewTest, TwoPagesSideBySideStayOnTheirOwnHalf) {
  struct TwoUpCase {
    const char* name;
    char font;
    std::string paper;
    int rightPageColumn;
    const char* linesPerPage;
  };
  const TwoUpCase cases[] = {
      {"A on Letter", 'A', "letter", 53, "-b45"},
      {"C on Letter", 'C', "letter", 63, "-b45"},
      {"D on A4", 'D', "a4", 94, "-b43"},
  };
  for (const TwoUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string offset = "-l" + std::to_string(c.rightPageColumn);
    const std::map<std::string, std::string> settings = {{"TARN_CHARSET", "utf-8"}, {"TARN_PAPER", c.paper}};
    const std::string font = std::string("-f") + c.font;
    int sheets = 0;
    const std::string both =
        print({font, "-ol", "-m2", "-p1", "-l0", "-p2", offset, c.linesPerPage}, settings, "both");
    std::string report = view(both, c.paper, "both", sheets);
    EXPECT_GE(sheets, 2);
    EXPECT_EQ(report.find("past the right margin"), std::string::npos) << report;
    // The left page alone: -l before any -p puts every slot at the right
    // page's column, then slot 1 is selected and put at column 0, so that
    // slot 2 keeps its place on the sheet without being printed.
    const std::string leftOnly =
        print({font, "-ol", "-m2", offset, "-p1", "-l0", c.linesPerPage}, settings, "left");
    report = view(withRightMargin(leftOnly, c.rightPageColumn), c.paper, "left", sheets);
    EXPECT_GE(sheets, 1);
    EXPECT_EQ(report.find("past the right margin"), std::string::npos) << report;
  }
}

// The bytes of the text part of a capture: everything after the set-up.
std::string textPart(const std::string& capture) {
  const std::string bytes = readWholeFile(capture);
  const std::size_t firstPage = bytes.find("\x1b&a0L\x1b&a0R");
  return firstPage == std::string::npos ? std::string() : bytes.substr(firstPage);
}

TEST_F(WrapViewTest, ContinuationLinesArePaginatedAndNumbered) {
  const std::map<std::string, std::string> settings = {{"TARN_CHARSET", "utf-8"}};
  // Unpaginated, every line of the stream, continuations included, ends in CR LF.
  const std::size_t lines = occurrences(textPart(print({"-fa"}, settings, "plain")), "\r\n");
  constexpr std::size_t linesPerPage = 30;
  const std::size_t pages = (lines + linesPerPage - 1) / linesPerPage;
  ASSERT_GE(pages, 3U);
  ProgramRun printed;
  const std::string capture = print({"-fa", "-b30", "-n1"}, settings, "numbered", &printed);
  std::string expectedConsole;
  for (std::size_t page = 1; page <= pages; ++page) {
    expectedConsole += " Printing page # " + std::to_string(page) + "\n";
  }
  EXPECT_NE(printed.standardError.find(expectedConsole + " The end.\n"), std::string::npos)
      << printed.standardError;
  const std::string text = textPart(capture);
  EXPECT_NE(text.find("- " + std::to_string(pages) + " -\r\n"), std::string::npos);
  EXPECT_EQ(text.find("- " + std::to_string(pages + 1) + " -"), std::string::npos);
  int sheets = 0;
  const std::string report = view(capture, "letter", "numbered", sheets);
  EXPECT_EQ(static_cast<std::size_t>(sheets), pages);
  EXPECT_EQ(report.find("past the right margin"), std::string::npos) << report;
}

// The letters of a text, lower case, Latin and Cyrillic, with ё as е; all
// else (blanks, line ends, punctuation) left out, so that a word cut at a
// line end reads as it was written.
std::u32string lettersOf(const std::string& utf8) {
  std::u32string letters;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    char32_t character = lead;
    std::size_t length = 1;
    if (lead >= 0xC0 && lead < 0xE0 && at + 1 < utf8.size()) {
      character = (lead & 0x1FU) << 6 | (static_cast<unsigned char>(utf8[at + 1]) & 0x3FU);
      length = 2;
    } else if (lead >= 0xE0) {
      length = lead < 0xF0 ? 3 : 4;
      character = U'?';
    }
    at += length;
    if (character >= U'A' && character <= U'Z') character += U'a' - U'A';
    if (character >= U'А' && character <= U'Я') character += U'а' - U'А';
    if (character == U'ё' || character == U'Ё') character = U'е';
    if ((character >= U'a' && character <= U'z') || (character >= U'а' && character <= U'я')) {
      letters += character;
    }
  }
  return letters;
}

// How many letters must change, go or come to turn one text into the other.
std::size_t lettersApart(const std::u32string& read, const std::u32string& written) {
  std::vector<std::size_t> row(written.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= read.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= written.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (read[i - 1] == written[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[written.size()];
}

TEST_F(WrapViewTest, EveryWordComesBackThroughOcr) {
  if (runProgram("/usr/bin/tesseract", {"--version"}).status != 0)
    GTEST_SKIP() << "tesseract is not installed";
  const std::u32string written = lettersOf(paragraphText());
  struct OcrCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string paper;
  };
  const OcrCase cases[] = {
      {"A portrait Letter", {"-fa", "-op"}, "letter"},
      {"D landscape A4", {"-fd", "-ol"}, "a4"},
  };
  for (const OcrCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string capture =
        print(c.arguments, {{"TARN_CHARSET", "utf-8"}, {"TARN_PAPER", c.paper}}, "ocr");
    const ProgramRun viewed = runProgram(
        TARN_VIEW_BINARY, {"--paper", c.paper, "--upright", "-o", directory.file("ocr-%d.png"), capture});
    ASSERT_EQ(viewed.status, 0) << viewed.standardError;
    std::string read;
    // One thread for the OCR: the sheets are read one after the other, and
    // the machine may be running other tests at the same time.
    RunOptions oneThread;
    oneThread.environment["OMP_THREAD_LIMIT"] = "1";
    for (int sheet = 1; pathExists(directory.file("ocr-" + std::to_string(sheet) + ".png")); ++sheet) {
      const ProgramRun ocr = runProgram(
          "/usr/bin/tesseract",
          {directory.file("ocr-" + std::to_string(sheet) + ".png"), "-", "-l", "rus+eng", "--psm", "4"},
          oneThread);
      ASSERT_EQ(ocr.status, 0) << ocr.standardError;
      read += ocr.standardOutput;
      std::filesystem::remove(directory.file("ocr-" + std::to_string(sheet) + ".png"));
    }
    // A line cut short or lost costs its letters; the OCR's own slips on
    // clean print stay a few per cent.
    const double apart =
        static_cast<double>(lettersApart(lettersOf(read), written)) / static_cast<double>(written.size());
    std::cout << "[ OCR      ] " << c.name << ": letters apart " << apart << '\n';
    EXPECT_LE(apart, 0.05) << read;
  }
}

}  // namespace
}  // namespace tarn::testing
