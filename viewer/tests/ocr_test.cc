// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: tarn prints the sample text into a capture file, tarn-view
// draws the sheets, tesseract reads them back, and the words must be the
// sample's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "command_runner.h"

namespace tarn::view {
namespace {

using testing::fileExists;
using testing::runCommand;

std::string tarnBinary() {
  if (const char* given = std::getenv("TARN_VIEW_TARN"); given != nullptr && given[0] != '\0') return given;
  return TARN_BINARY;
}

// Lower-case letters and digits; every run of anything else is one blank.
class WordText {
 public:
  void add(char32_t character) {
    if (character >= U'A' && character <= U'Z') character += 32;
    if (character >= U'А' && character <= U'Я') character += 32;
    if (character == U'Ё') character = U'ё';
    const bool kept = (character >= U'a' && character <= U'z') || (character >= U'0' && character <= U'9') ||
                      (character >= U'а' && character <= U'я') || character == U'ё';
    if (kept) {
      if (gap_ && !text_.empty()) text_ += U' ';
      text_ += character;
      gap_ = false;
    } else {
      gap_ = true;
    }
  }
  const std::u32string& text() const { return text_; }

 private:
  std::u32string text_;
  bool gap_ = false;
};

// The sample is in code page 866; only its letters and digits matter here.
std::u32string wordsOfCodePage866(const std::string& bytes) {
  WordText words;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    char32_t character = U' ';
    if (code < 128) {
      character = code;
    } else if (code <= 0xAF) {
      character = U'А' + (code - 0x80);
    } else if (code >= 0xE0 && code <= 0xEF) {
      character = U'р' + (code - 0xE0);
    } else if (code == 0xF0 || code == 0xF1) {
      character = U'ё';
    }
    words.add(character);
  }
  return words.text();
}

std::u32string wordsOfUtf8(const std::string& bytes) {
  WordText words;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 1;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int next = 1; next < length && at + next < bytes.size(); ++next) {
      character = character << 6 | (static_cast<unsigned char>(bytes[at + next]) & 0x3F);
    }
    words.add(character);
    at += static_cast<std::size_t>(length);
  }
  return words.text();
}

std::size_t editDistance(const std::u32string& from, const std::u32string& to) {
  std::vector<std::size_t> previous(to.size() + 1), current(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      current[j] = std::min(
          {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1)});
    }
    std::swap(previous, current);
  }
  return previous[to.size()];
}

// Share of the sample's letters, digits and word breaks that come back.
double similarity(const std::u32string& read, const std::u32string& expected) {
  const double distance = static_cast<double>(editDistance(read, expected));
  return std::max(0.0, 1.0 - distance / static_cast<double>(expected.size()));
}

// OCR mistakes on clean 300 dpi print stay a few per cent (a Cyrillic letter
// read as its Latin twin, ё read as е, a broken word); a wrong glyph
// mapping, a missing font, a misplaced or cut line or an unturned landscape
// font costs far more than the 10 per cent allowed here.
constexpr double requiredSimilarity = 0.90;

TEST(EndToEnd, SampleTextComesBackThroughOcr) {
  const std::string tarn = tarnBinary();
  const std::filesystem::path fontDirectory = std::filesystem::path(tarn).parent_path();
  if (!fileExists(tarn)) GTEST_SKIP() << "tarn is not built: " << tarn;
  for (const char* font : {"LFNAR", "LFNAL", "LFNBR", "LFNCR", "LFNCL", "LFNDR"}) {
    if (!fileExists((fontDirectory / (std::string(font) + ".TRN")).string())) {
      GTEST_SKIP() << "the soft fonts are not built beside " << tarn;
    }
  }
  if (runCommand({"tesseract", "--version"}).status != 0) GTEST_SKIP() << "tesseract is not installed";
  const std::string sample = testing::readFile(TARN_SAMPLE_TEXT);
  ASSERT_FALSE(sample.empty()) << TARN_SAMPLE_TEXT;
  const std::u32string expected = wordsOfCodePage866(sample);

  const std::string directory = testing::makeTemporaryDirectory();
  ASSERT_FALSE(directory.empty());
  for (const char fontLetter : {'A', 'B', 'C', 'D'}) {
    for (const char orientation : {'p', 'l'}) {
      const std::string name = std::string("-f") + fontLetter + " -o" + orientation;
      SCOPED_TRACE(name);
      const std::string capture = directory + "/job-" + fontLetter + orientation + ".pcl";
      const auto printed = runCommand(
          {tarn, std::string("-f") + fontLetter, std::string("-o") + orientation, TARN_SAMPLE_TEXT},
          "TARN_PRINTER=" + testing::quoted(capture));
      ASSERT_EQ(printed.status, 0) << printed.output;
      const std::string pattern = directory + "/sheet-" + fontLetter + orientation + "-%d.png";
      const auto viewed = runCommand({TARN_VIEW_BINARY, "--upright", "-o", pattern, capture});
      ASSERT_EQ(viewed.status, 0) << viewed.output;
      // tarn-view must not have had to drop or cut anything of the sample.
      EXPECT_EQ(viewed.output.find("without a glyph"), std::string::npos) << viewed.output;
      EXPECT_EQ(viewed.output.find("past the right margin"), std::string::npos) << viewed.output;
      EXPECT_EQ(viewed.output.find("outside the printable area"), std::string::npos) << viewed.output;
      std::string read;
      int sheets = 0;
      for (int sheet = 1;; ++sheet) {
        const std::string image =
            directory + "/sheet-" + fontLetter + orientation + "-" + std::to_string(sheet) + ".png";
        if (!fileExists(image)) break;
        ++sheets;
        // One thread: tesseract's own threads crawl on a machine that runs
        // other tests at the same time.
        const auto ocr =
            runCommand({"tesseract", image, "-", "-l", "rus+eng", "--psm", "4"}, "OMP_THREAD_LIMIT=1");
        ASSERT_EQ(ocr.status, 0) << ocr.output;
        read += ocr.output + "\n";
      }
      ASSERT_GT(sheets, 0);
      const double figure = similarity(wordsOfUtf8(read), expected);
      std::cout << "[ OCR      ] " << name << ": " << sheets << (sheets == 1 ? " sheet" : " sheets")
                << ", similarity " << figure << '\n';
      ::testing::Test::RecordProperty("similarity" + std::string(1, fontLetter) + orientation,
                                      std::to_string(figure));
      EXPECT_GE(figure, requiredSimilarity);
    }
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarn::view
