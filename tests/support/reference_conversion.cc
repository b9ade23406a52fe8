// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/reference_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "input/utf8_decoder.h"
#include "platform/platform.h"

namespace tarn::testing {

namespace {

constexpr std::size_t conversionPiece = 64;
constexpr std::size_t formRoom = 16;

struct Converters {
  platform::CharsetConverter exact;
  platform::CharsetConverter nearest;
  Converters() {
    if (platform::openCharsetConverter(exact, platform::Transliteration::none) != 0 ||
        platform::openCharsetConverter(nearest, platform::Transliteration::nearest) != 0) {
      throw std::runtime_error("no iconv conversion from UTF-8 to CP866");
    }
  }
  ~Converters() {
    platform::closeCharsetConverter(exact);
    platform::closeCharsetConverter(nearest);
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
};

// The nearest equivalent of one valid character, or "" when it has none
// (the transliteration's own "?", a failure, or more than seven bytes).
std::string nearestForm(const Converters& converters, const std::uint8_t* character, int length,
                        bool& found) {
  std::array<std::uint8_t, formRoom> form{};
  const std::uint8_t* input = character;
  auto inputLeft = static_cast<std::size_t>(length);
  std::uint8_t* output = form.data();
  std::size_t outputLeft = form.size();
  const platform::ConversionEnd end =
      platform::convertCharset(converters.nearest, input, inputLeft, output, outputLeft);
  const auto produced = static_cast<std::size_t>(output - form.data());
  found = end == platform::ConversionEnd::inputUsedUp && produced > 0 && produced <= 7 &&
          !(produced == 1 && form[0] == '?');
  return found ? std::string(reinterpret_cast<const char*>(form.data()), produced) : std::string();
}

}  // namespace

ReferenceConversion convertByIconv(std::string_view utf8) {
  static const Converters converters;
  ReferenceConversion result;
  const auto* text = reinterpret_cast<const std::uint8_t*>(utf8.data());
  std::size_t position = 0;
  std::array<std::uint8_t, conversionPiece * 4> output{};
  while (position < utf8.size()) {
    const std::uint8_t* input = text + position;
    std::size_t inputLeft = std::min(utf8.size() - position, conversionPiece);
    std::uint8_t* out = output.data();
    std::size_t outputLeft = output.size();
    const platform::ConversionEnd end =
        platform::convertCharset(converters.exact, input, inputLeft, out, outputLeft);
    result.bytes.append(reinterpret_cast<const char*>(output.data()),
                        static_cast<std::size_t>(out - output.data()));
    position = static_cast<std::size_t>(input - text);
    if (end == platform::ConversionEnd::inputUsedUp || end == platform::ConversionEnd::outputFull) {
      continue;
    }
    if (end == platform::ConversionEnd::incomplete && position + inputLeft < utf8.size()) {
      continue;  // the piece, not the text, ends inside the character
    }
    // Refused, or a character cut by the end of the text.
    const int length = utf8CharacterLength(text + position, utf8.size() - position);
    if (length <= 0) {
      result.bytes += '?';
      ++result.replaced;
      ++position;
      continue;
    }
    bool found = false;
    const std::string form = nearestForm(converters, text + position, length, found);
    position += static_cast<std::size_t>(length);
    if (!found) {
      result.bytes += '?';
      ++result.replaced;
    } else {
      result.bytes += form;
    }
  }
  return result;
}

}  // namespace tarn::testing
