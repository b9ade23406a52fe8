// SPDX-License-Identifier: GPL-3.0-or-later
// tarn's own conversion from UTF-8 to code page 866 against the C library's
// iconv, which tarn used before: the same bytes and the same count of "?"
// for every character and for every kind of broken text, however the text
// is cut into pieces.
#include "input/utf8_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cp866forms/utf8_of.h"
#include "input/text_source.h"
#include "job_test.h"
#include "support/reference_conversion.h"

namespace tarn::testing {
namespace {

using cp866forms::utf8Of;

struct Decoding {
  std::string bytes;
  std::int64_t replaced = 0;
};

// The whole text through the conversion by the method, as the text source
// feeds it: the input held up to `held` bytes at a time (a character may be
// cut at the end of what is held), the output in blocks of `room` bytes.
Decoding decodeInPieces(Utf8Method method, const std::string& text, std::size_t held, std::size_t room) {
  Decoding result;
  std::string pending;
  std::size_t next = 0;
  std::vector<std::uint8_t> output(room);
  for (;;) {
    const std::size_t more = std::min(held - pending.size(), text.size() - next);
    pending.append(text, next, more);
    next += more;
    const TextEnd end = next == text.size() ? TextEnd::endOfFile : TextEnd::cut;
    const Utf8Decoded decoded = decodeUtf8With(method, reinterpret_cast<const std::uint8_t*>(pending.data()),
                                               pending.size(), output.data(), output.size(), end);
    result.bytes.append(reinterpret_cast<const char*>(output.data()), decoded.produced);
    result.replaced += decoded.replaced;
    pending.erase(0, decoded.used);
    if (pending.empty() && end == TextEnd::endOfFile) {
      return result;
    }
    if (decoded.used == 0 && decoded.produced == 0 && (end == TextEnd::endOfFile || pending.size() == held)) {
      ADD_FAILURE() << "no progress";
      return result;
    }
  }
}

// Every method the processor has, by name.
std::vector<std::pair<Utf8Method, const char*>> methods() {
  std::vector<std::pair<Utf8Method, const char*>> available;
  for (const auto& method :
       {std::pair{Utf8Method::words, "by words"}, std::pair{Utf8Method::sixteenBytes, "16 bytes"},
        std::pair{Utf8Method::thirtyTwoBytes, "32 bytes"}}) {
    if (processorHas(method.first)) {
      available.push_back(method);
    }
  }
  return available;
}

void expectSameAsIconv(const std::string& text, std::size_t held = 1 << 20, std::size_t room = 16384) {
  const ReferenceConversion expected = convertByIconv(text);
  for (const auto& [method, name] : methods()) {
    SCOPED_TRACE(name);
    const Decoding decoded = decodeInPieces(method, text, held, room);
    EXPECT_EQ(hexDump(decoded.bytes), hexDump(expected.bytes));
    EXPECT_EQ(decoded.replaced, expected.replaced);
  }
}

TEST(Utf8Decoder, EveryCharacterConvertsAsIconvConvertsIt) {
  // Every code point, in runs of 512 (the conversion keeps no state from
  // one character to the next, so a run converts as its characters do).
  for (char32_t first = 0; first <= 0x10FFFF; first += 512) {
    std::string run;
    for (char32_t codePoint = first; codePoint < first + 512 && codePoint <= 0x10FFFF; ++codePoint) {
      if (codePoint < 0xD800 || codePoint > 0xDFFF) {
        run += utf8Of(codePoint);
      }
    }
    SCOPED_TRACE(static_cast<unsigned>(first));
    expectSameAsIconv(run);
    if (HasFailure()) {
      break;  // one run tells what is wrong
    }
  }
}

TEST(Utf8Decoder, EveryFormOfTheTableIsTheCLibrarysForm) {
  for (char32_t codePoint = 0x80; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      continue;
    }
    const CodePageForm* form = codePageFormOf(codePoint);
    const ReferenceConversion expected = convertByIconv(utf8Of(codePoint));
    const std::string got =
        form == nullptr ? "?" : std::string(reinterpret_cast<const char*>(form->bytes.data()), form->length);
    if (got != expected.bytes || (form == nullptr) != (expected.replaced == 1)) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(codePoint) << ": " << hexDump(got)
                    << " against " << hexDump(expected.bytes);
      break;
    }
  }
}

struct HardCase {
  const char* name;
  std::string text;
};

const std::vector<HardCase>& hardCases() {
  static const std::vector<HardCase> cases = {
      {"Cyrillic and Latin", "\xD0\x9C\xD0\xB8\xD1\x80 world \xD0\x81\xD1\x91 12345678 \xD1\x8F"},
      {"box drawing and numero sign", "\xE2\x84\x96 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x91"},
      {"nearest forms of several bytes", "\xC2\xAB\xC2\xBD\xC2\xA9\xE2\x80\xA6\xE2\x84\xA2\xC3\x86"},
      {"characters printed as nothing", "a\xF3\xA0\x80\x81z\xF3\xA0\x81\xBF"},
      {"no equivalent", "a\xF0\x9F\x98\x80z\xE4\xB8\xAD\xF4\x8F\xBF\xBF"},
      {"byte-order marks inside the text", "\xEF\xBB\xBFok\xEF\xBB\xBF"},
      {"noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90"},
      {"invalid bytes", "a\xFF\xFE\xF8\xF5\xC0\xC1z"},
      {"stray continuation bytes", "\x80\xBF\xD0\xB6\x80\x9F"},
      {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xE0\x9F\xBF\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\xBF\xED\xB0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80\xF7\xBF\xBF\xBF\xFB\xBF\xBF\xBF\xBF"},
      {"sequences cut by ASCII", "\xD0z\xE2\x80z\xF0\x9F\x98z\xE2z"},
      {"sequences cut by another lead", "\xE2\x80\xD0\xB6\xF0\x9F\xE2\x80\x94"},
      {"control bytes", std::string("\x00\x01\x1b&l1O\x7f\x1a\r\n\f", 12)},
      {"a character cut by the end of the text", "ab\xF0\x9F\x98"},
  };
  return cases;
}

TEST(Utf8Decoder, HardCasesConvertAsIconvConvertsThem) {
  for (const HardCase& c : hardCases()) {
    SCOPED_TRACE(c.name);
    expectSameAsIconv(c.text);
  }
}

TEST(Utf8Decoder, EveryCutOfTheHeldBytesAndOfTheOutputGivesTheSameBytes) {
  std::string all;
  for (const HardCase& c : hardCases()) {
    all += c.text;
  }
  for (std::size_t held = 4; held <= 9; ++held) {  // at least one whole character
    for (std::size_t room :
         {std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{15}, std::size_t{64}}) {
      SCOPED_TRACE(std::to_string(held) + " held, room " + std::to_string(room));
      expectSameAsIconv(all, held, room);
    }
  }
}

TEST(Utf8Decoder, EveryMethodGivesTheSameBytesForRunsOfEveryLength) {
  // Runs of ASCII, Cyrillic letters and other characters, of lengths that
  // end a run at every place of a piece of sixteen or thirty-two bytes.
  const std::vector<std::string> characters = {
      "a", "\xD0\x96", "\xD1\x8F", "\xD0\x81", "\xD1\x91", "\xE2\x94\x82", "\xD2\x90", "\xC2\xAB",
      "\xF0\x9F\x98\x80", "\x1b", "\xD0", "\x80", "\r\n",
      // Box drawing: with a form of one byte in either row, with none, and
      // cut short by another lead.
      "\xE2\x95\x94", "\xE2\x95\xAC", "\xE2\x94\x84", "\xE2\x95\xBF", "\xE2\x94\xD0\x96", "\xE2\x94\xC2\xAB",
      // A box-drawing row byte after a letter, then a stray continuation
      // byte, alone and in a block with a table's line; a row byte before
      // a byte that is no continuation.
      "\xD0\x94\x82", "\xE2\x95\x90\xD0\x94\x82", "\xE2\x94\xC0"};
  std::string text;
  for (std::size_t length = 1; length <= 70; ++length) {
    for (const std::string& character : characters) {
      for (std::size_t i = 0; i < length; ++i) {
        text += (i % 5 == 4) ? std::string(" ") : character;
      }
    }
  }
  expectSameAsIconv(text);
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "ESC dropped" : "ESC kept");
    Utf8Rules rules;
    rules.dropEscapes = drop;
    std::vector<std::uint8_t> expected(text.size() * 7);
    const Utf8Decoded byWords =
        decodeUtf8With(Utf8Method::words, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                       expected.data(), expected.size(), TextEnd::endOfFile, rules);
    ASSERT_EQ(byWords.used, text.size());
    expected.resize(byWords.produced);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), 0x1B),
              drop ? 0 : std::count(text.begin(), text.end(), '\x1b'));
    for (const auto& [method, name] : methods()) {
      SCOPED_TRACE(name);
      std::vector<std::uint8_t> output(text.size() * 7);
      const Utf8Decoded decoded =
          decodeUtf8With(method, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                         output.data(), output.size(), TextEnd::endOfFile, rules);
      output.resize(decoded.produced);
      EXPECT_EQ(decoded.used, text.size());
      EXPECT_EQ(decoded.replaced, byWords.replaced);
      EXPECT_TRUE(output == expected);
    }
  }
}

class Utf8SourceTest : public JobTest {};

TEST_F(Utf8SourceTest, HardCasesCutAtEveryReadAndBlockBoundaryReadAsIconvConvertsThem) {
  // Through the text source, as tarn reads a file.
  for (const HardCase& c : hardCases()) {
    std::string text(c.text);
    std::erase_if(text, [](char byte) { return byte == '\r' || byte == '\n' || byte == '\x1a'; });
    // Read in small pieces from the start, or whole with the case across the
    // block of held bytes at each offset.
    struct Layout {
      std::size_t prefix;
      std::size_t piece;
    };
    std::vector<Layout> layouts;
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
      layouts.push_back({0, piece});
    }
    for (std::size_t shift = 0; shift <= 5; ++shift) {
      layouts.push_back({sourceBlockSize - shift, std::size_t{1} << 20});
    }
    for (const Layout& layout : layouts) {
      const std::string file = std::string(layout.prefix, 'x') + text;
      // The source drops a byte-order mark at the start of a file.
      const ReferenceConversion expected =
          convertByIconv(std::string_view(file).substr(file.starts_with("\xEF\xBB\xBF") ? 3 : 0));
      {
        const std::size_t piece = layout.piece;
        SCOPED_TRACE(std::string(c.name) + ", after " + std::to_string(layout.prefix) + " bytes, reads of " +
                     std::to_string(piece));
        fake::reset();
        world().readPiece = piece;
        world().environment["TARN_CHARSET"] = "UTF-8";
        world().environment["TARN_LINE_ENDS"] = "dos";
        readTextSettings();
        world().files["f.txt"] = file;
        platform::FileHandle handle;
        ASSERT_EQ(platform::openFile("f.txt", handle), 0);
        startTextFile();
        std::string stream;
        std::array<std::uint8_t, 4093> block{};
        for (;;) {
          std::size_t count = 0;
          ASSERT_EQ(readText(handle, block.data(), block.size(), count), 0);
          if (count == 0) {
            break;
          }
          stream.append(reinterpret_cast<const char*>(block.data()), count);
        }
        (void)platform::closeFile(handle);
        const std::size_t from = layout.prefix > 8 ? layout.prefix - 8 : 0;
        EXPECT_EQ(hexDump(stream.substr(std::min(from, stream.size()))),
                  hexDump(expected.bytes.substr(from)));
        EXPECT_EQ(textSource.replacedCharacters, expected.replaced);
      }
    }
  }
}

}  // namespace
}  // namespace tarn::testing
