// SPDX-License-Identifier: GPL-3.0-or-later
// Sets lines of Russian and Latin text in the built fonts, the way the
// printer would, and reads them back with tesseract. The figures are printed
// for each font; a font whose letters are missing, misplaced or mangled
// falls far below the thresholds.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font_file_reader.h"
#include "russian_letters.h"
#include "scratch_directory.h"
#include "text_canvas.h"

namespace tarn::fontbuilder::testing {
namespace {

constexpr std::array<std::string_view, 7> russianText = {
    "Южный ветер принёс запах хвои и мокрой земли.", "Щука плеснула в тихой заводи, эхо ушло в лес.",
    "Фёдор чинит старый велосипед уже третий час.",  "Объявление висит на двери: съезд гостей в шесть.",
    "ЦЕХ ЖДЁТ ЭКЗАМЕН ПО ТЕХНИКЕ БЕЗОПАСНОСТИ",      "ШКОЛЬНЫЙ ХОР ЮНЫХ ПЕВЦОВ ДАЁТ КОНЦЕРТ В ЯНВАРЕ",
    "ЧУДНЫЙ ФАКЕЛ ГОРИТ НАД ЩИТОМ ПОДЪЕЗДА",
};

constexpr std::array<std::string_view, 4> latinText = {
    "Seven jolly foxes quiz the brave king at dawn.",
    "Pack my camp stove, 12 cups and 34 spoons.",
    "Total: 567.89 (net) + 10% = 624,68; see [page 3]!",
    "WHEN THE PRINTER STOPS, CHECK PAPER & TONER.",
};

struct FontChoice {
  char letter;
  std::string_view cyrillicFile;
  std::string_view latinFile;  // empty: the printer's own font is the Latin font
  double russianThreshold;     // the share of characters that must come back right
  double latinThreshold;
};

constexpr FontChoice fontChoices[] = {
    {'A', "LFNAR", "LFNAL", 0.95, 0.95},
    {'B', "LFNBR", "", 0.95, 0},
    {'C', "LFNCR", "LFNCL", 0.95, 0.95},
    {'D', "LFNDR", "", 0.90, 0},
};

std::u32string decodeUtf8(std::string_view text) {
  std::u32string decoded;
  for (std::size_t index = 0; index < text.size();) {
    const auto lead = static_cast<unsigned char>(text[index]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (int next = 1; next < length && index + static_cast<std::size_t>(next) < text.size(); ++next) {
      value = value << 6 | (static_cast<unsigned char>(text[index + static_cast<std::size_t>(next)]) & 0x3Fu);
    }
    decoded.push_back(value);
    index += static_cast<std::size_t>(length);
  }
  return decoded;
}

// Collapses every run of blanks to one, drops blank lines and the blanks at
// the ends of lines.
std::u32string normalised(const std::u32string& text) {
  std::u32string result;
  std::u32string line;
  const auto endLine = [&] {
    while (!line.empty() && line.back() == U' ') line.pop_back();
    if (!line.empty()) {
      if (!result.empty()) result.push_back(U'\n');
      result += line;
    }
    line.clear();
  };
  for (const char32_t character : text) {
    if (character == U'\n') {
      endLine();
    } else if (character == U' ' || character == U'\t' || character == U'\f' || character == U'\r') {
      if (!line.empty() && line.back() != U' ') line.push_back(U' ');
    } else {
      line.push_back(character);
    }
  }
  endLine();
  return result;
}

std::size_t editDistance(const std::u32string& from, const std::u32string& to) {
  std::vector<std::size_t> previous(to.size() + 1);
  std::vector<std::size_t> current(to.size() + 1);
  for (std::size_t column = 0; column <= to.size(); ++column) previous[column] = column;
  for (std::size_t row = 1; row <= from.size(); ++row) {
    current[0] = row;
    for (std::size_t column = 1; column <= to.size(); ++column) {
      const std::size_t substitution = previous[column - 1] + (from[row - 1] == to[column - 1] ? 0 : 1);
      current[column] = std::min({substitution, previous[column] + 1, current[column - 1] + 1});
    }
    std::swap(previous, current);
  }
  return previous[to.size()];
}

// The text that a page set from these lines is expected to read as, and the
// page itself. Russian letters come from the Cyrillic font; other characters
// from the Latin font when there is one, and are left out when there is not
// (the printer's own font would print them).
struct SetText {
  std::u32string expected;
  std::optional<TextCanvas> canvas;
};

template <std::size_t lineCount>
SetText setLines(const std::array<std::string_view, lineCount>& lines, const DownloadedFont* cyrillic,
                 const DownloadedFont* latin, const DownloadedFont& metrics) {
  SetText set;
  const int advance = metrics.headerWord(16) / 4;
  const int cellHeight = metrics.headerWord(10);
  const int baseline = metrics.headerWord(6);
  // Set the lines with a little air between them, as at 6 lines per inch.
  set.canvas.emplace(60, static_cast<int>(lineCount), advance, cellHeight * 5 / 4, baseline);
  for (std::size_t lineIndex = 0; lineIndex < lineCount; ++lineIndex) {
    int column = 0;
    for (const char32_t character : decodeUtf8(lines[lineIndex])) {
      const char russian = russianFontCode(character);
      const DownloadedCharacter* glyph = nullptr;
      if (russian != 0 && cyrillic != nullptr) {
        glyph = &cyrillic->characters.at(static_cast<unsigned char>(russian));
      } else if (character != U' ' && latin != nullptr && character < 0x80) {
        glyph = &latin->characters.at(static_cast<int>(character));
      } else if (character != U' ') {
        continue;
      }
      if (glyph != nullptr) set.canvas->place(*glyph, column, static_cast<int>(lineIndex));
      set.expected.push_back(character);
      ++column;
    }
    set.expected.push_back(U'\n');
  }
  set.expected = normalised(set.expected);
  return set;
}

// Runs tesseract on the page; nullopt when it cannot be run.
std::optional<std::u32string> recognise(const std::filesystem::path& page, std::string_view language) {
  // One thread: tesseract's own threads crawl on a machine that runs other
  // tests at the same time.
  const std::string command = "OMP_THREAD_LIMIT=1 " + shellQuoted(TARN_TESSERACT) + " " + shellQuoted(page) +
                              " stdout --dpi 300 --psm 6 -l " + std::string(language) + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string output;
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    output.append(buffer.data(), count);
  }
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return normalised(decodeUtf8(output));
}

std::string encodeUtf8(const std::u32string& text) {
  std::string encoded;
  for (const char32_t value : text) {
    if (value < 0x80) {
      encoded.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      encoded.push_back(static_cast<char>(0xC0 | (value >> 6)));
      encoded.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
      encoded.push_back(static_cast<char>(0xE0 | (value >> 12)));
      encoded.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      encoded.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  return encoded;
}

// Reads the page back and reports characters right out of the total.
void checkRecognition(const SetText& set, const std::string& label, std::string_view language,
                      double threshold) {
  const std::filesystem::path directory = makeScratchDirectory("ocr-" + label);
  const std::filesystem::path page = directory / (label + ".pgm");
  ASSERT_TRUE(set.canvas->writePgm(page));
  const std::optional<std::u32string> recognised = recognise(page, language);
  ASSERT_TRUE(recognised.has_value()) << "tesseract with language " << language << " did not run";
  const std::size_t total = set.expected.size();
  const std::size_t wrong = std::min(total, editDistance(set.expected, *recognised));
  const std::size_t right = total - wrong;
  std::cout << "OCR " << label << ": " << right << " of " << total << " characters right\n";
  ::testing::Test::RecordProperty("ocr_" + label, std::to_string(right) + "/" + std::to_string(total));
  EXPECT_GE(static_cast<double>(right), threshold * static_cast<double>(total)) << "read back as:\n"
                                                                                << encodeUtf8(*recognised);
  std::filesystem::remove_all(directory);
}

bool tesseractAvailable() {
  return std::string_view(TARN_TESSERACT).find("NOTFOUND") == std::string_view::npos;
}

DownloadedFont readBuiltFont(std::string_view fileName) {
  return readFontFile(std::string(TARN_FONT_DIRECTORY) + "/" + std::string(fileName) + ".TRN");
}

TEST(Ocr, RussianTextReadsBack) {
  if (!tesseractAvailable()) GTEST_SKIP() << "tesseract is not installed";
  for (const FontChoice& choice : fontChoices) {
    SCOPED_TRACE(std::string("font choice ") + choice.letter);
    const DownloadedFont cyrillic = readBuiltFont(choice.cyrillicFile);
    ASSERT_EQ(cyrillic.fault, "");
    std::optional<DownloadedFont> latin;
    if (!choice.latinFile.empty()) {
      latin = readBuiltFont(choice.latinFile);
      ASSERT_EQ(latin->fault, "");
    }
    const SetText set = setLines(russianText, &cyrillic, latin ? &*latin : nullptr, cyrillic);
    checkRecognition(set, std::string(choice.cyrillicFile), "rus", choice.russianThreshold);
  }
}

TEST(Ocr, LatinTextReadsBack) {
  if (!tesseractAvailable()) GTEST_SKIP() << "tesseract is not installed";
  for (const FontChoice& choice : fontChoices) {
    if (choice.latinFile.empty()) continue;
    SCOPED_TRACE(std::string("font choice ") + choice.letter);
    const DownloadedFont latin = readBuiltFont(choice.latinFile);
    ASSERT_EQ(latin.fault, "");
    const SetText set = setLines(latinText, nullptr, &latin, latin);
    checkRecognition(set, std::string(choice.latinFile), "eng", choice.latinThreshold);
  }
}

}  // namespace
}  // namespace tarn::fontbuilder::testing
