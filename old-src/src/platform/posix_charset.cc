// SPDX-License-Identifier: GPL-3.0-or-later
// Character-set conversion of the POSIX platform layer: the C library's iconv.
// It computes and touches nothing outside, so the unit tests link it too.

#include <iconv.h>

#include <cerrno>
#include <clocale>

#include "platform/platform.h"

namespace tarn::platform {

namespace {

iconv_t handleOf(CharsetConverter converter) { return static_cast<iconv_t>(converter.handle); }

}  // namespace

int openCharsetConverter(CharsetConverter& converter, Transliteration transliteration) {
  // The nearest equivalents come from the locale's transliteration table. The
  // neutral UTF-8 locale makes them the same on every machine, whatever the
  // user's own locale, and knows more of them than the plain C locale ("a"
  // for a-umlaut, where the C locale has only "?").
  if (transliteration == Transliteration::nearest) {
    static const bool localeSet = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)localeSet;
  }
  const char* target = transliteration == Transliteration::nearest ? "CP866//TRANSLIT" : "CP866";
  const iconv_t handle = ::iconv_open(target, "UTF-8");
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    return errno;
  }
  converter.handle = handle;
  return 0;
}

ConversionEnd convertCharset(CharsetConverter converter, const std::uint8_t*& input, std::size_t& inputLeft,
                             std::uint8_t*& output, std::size_t& outputLeft) {
  // iconv takes non-const pointers for historical reasons; it never writes the input.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(input));
  char* out = reinterpret_cast<char*>(output);
  const std::size_t result = ::iconv(handleOf(converter), &in, &inputLeft, &out, &outputLeft);
  const int error = errno;
  input = reinterpret_cast<const std::uint8_t*>(in);
  output = reinterpret_cast<std::uint8_t*>(out);
  if (result != static_cast<std::size_t>(-1)) {
    return ConversionEnd::inputUsedUp;
  }
  switch (error) {
    case E2BIG:
      return ConversionEnd::outputFull;
    case EINVAL:
      return ConversionEnd::incomplete;
    default:
      return ConversionEnd::unconvertible;
  }
}

void closeCharsetConverter(CharsetConverter& converter) {
  if (converter.handle != nullptr) {
    (void)::iconv_close(handleOf(converter));
    converter.handle = nullptr;
  }
}

}  // namespace tarn::platform
