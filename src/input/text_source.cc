// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/text_source.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/control_bytes.h"
#include "common/job_settings.h"
#include "common/letter_case.h"
#include "runtime/console.h"
#include "runtime/termination.h"

namespace tarn {

TextSource textSource;

namespace {

constexpr std::array<std::uint8_t, 3> byteOrderMark = {0xEF, 0xBB, 0xBF};

[[noreturn]] void rejectSetting(std::string_view before, std::string_view value, std::string_view after) {
  setTextColour(colour::lightRed);
  writeConsole(before);
  writeConsole(value);
  writeConsoleLine(after);
  terminateJob();
}

template <typename Value>
struct SettingWord {
  std::string_view name;
  Value value;
};

// The value of a setting in the environment that is one of two words
// (letter case ignored), or unset when it is unset or empty. Any other value
// ends the job with "Unknown value " + the value + " in " + the variable.
template <typename Value>
Value wordSetting(const char* variable, Value unset, SettingWord<Value> first, SettingWord<Value> second) {
  const std::string_view text = platform::environmentValue(variable);
  if (text.empty()) {
    return unset;
  }
  for (const SettingWord<Value>& word : {first, second}) {
    if (sameLetters(text, word.name)) {
      return word.value;
    }
  }
  setTextColour(colour::lightRed);
  writeConsole("Unknown value ");
  writeConsole(text);
  writeConsole(" in ");
  writeConsoleLine(variable);
  terminateJob();
}

// Reads until the held bytes fill their block or the file ends, after moving
// the bytes not yet converted to the front.
int fillFileBytes(platform::FileHandle file) {
  TextSource& source = textSource;
  const std::size_t left = source.fileLength - source.filePosition;
  std::memmove(source.fileBytes.data(), source.fileBytes.data() + source.filePosition, left);
  source.filePosition = 0;
  source.fileLength = left;
  while (!source.fileEnded && source.fileLength < source.fileBytes.size()) {
    std::size_t count = 0;
    if (const int error = platform::readFile(file, source.fileBytes.data() + source.fileLength,
                                             source.fileBytes.size() - source.fileLength, count);
        error != 0) {
      return error;
    }
    source.fileEnded = count == 0;
    source.fileLength += count;
  }
  return 0;
}

// Decides the character set of the file from its first block.
int decideFile(platform::FileHandle file) {
  TextSource& source = textSource;
  source.fileDecided = true;
  // A line feed alone ends a line where the line ends are "any", so that a
  // text file written on this system prints line by line. A DOS file's CR LF
  // line ends are not touched either way.
  source.unixLineEnds = source.lineEnds == LineEnds::any;
  source.wrapLines = source.wrapping == Wrapping::on;
  if (source.characterSet == CharacterSet::cp866) {
    return 0;
  }
  if (const int error = fillFileBytes(file); error != 0) {
    return error;
  }
  const Utf8Check start = checkUtf8(source.fileBytes.data(), source.fileLength,
                                    source.fileEnded ? TextEnd::endOfFile : TextEnd::cut);
  // A file whose start is all ASCII may come from either system: its bytes
  // are taken as they are (code page 866 letters further on stay letters).
  source.converting = source.characterSet == CharacterSet::utf8 || start == Utf8Check::beyondAscii;
  const bool fileOfThisSystem = source.converting || start == Utf8Check::ascii;
  source.unixLineEnds =
      source.unixLineEnds || (source.lineEnds == LineEnds::asFileIsRead && fileOfThisSystem);
  source.wrapLines = source.wrapLines || (source.wrapping == Wrapping::asFileIsRead && fileOfThisSystem);
  if (!source.converting) {
    return 0;
  }
  if (source.fileLength >= byteOrderMark.size() &&
      std::equal(byteOrderMark.begin(), byteOrderMark.end(), source.fileBytes.begin())) {
    source.filePosition = byteOrderMark.size();
  }
  return 0;
}

// Removes the ESC bytes from the block and returns how many bytes are left.
std::size_t dropEscapes(std::uint8_t* block, std::size_t count) {
  std::uint8_t* end = block + count;
  std::uint8_t* kept = static_cast<std::uint8_t*>(std::memchr(block, escape, count));
  if (kept == nullptr) {
    return count;
  }
  for (const std::uint8_t* from = kept; from < end; ++from) {
    if (*from != escape) {
      *kept++ = *from;
    }
  }
  return static_cast<std::size_t>(kept - block);
}

// The next bytes of a UTF-8 file, converted straight into the block, the
// ESC bytes dropped by the conversion on the way, so that the text goes over
// once. The block is filled as far as the longest form still fits (it is
// far larger than that).
int readDecoded(platform::FileHandle file, std::uint8_t* block, std::size_t size, std::size_t& count) {
  TextSource& source = textSource;
  Utf8Rules rules;
  rules.dropEscapes = source.escapeBytes == EscapeBytes::drop;
  count = 0;
  while (size - count >= longestCodePageForm) {
    if (source.filePosition == source.fileLength) {
      if (source.fileEnded) {
        break;
      }
      if (const int error = fillFileBytes(file); error != 0) {
        return error;
      }
      continue;
    }
    const std::size_t available = source.fileLength - source.filePosition;
    const Utf8Decoded decoded =
        decodeUtf8(source.fileBytes.data() + source.filePosition, available, block + count, size - count,
                   source.fileEnded ? TextEnd::endOfFile : TextEnd::cut, rules);
    source.filePosition += decoded.used;
    count += decoded.produced;
    source.replacedCharacters += decoded.replaced;
    if (decoded.used < available && size - count >= longestCodePageForm) {
      // The held bytes end inside a character: the rest of it is read first.
      if (const int error = fillFileBytes(file); error != 0) {
        return error;
      }
    }
  }
  // A UTF-8 character that the printer's own font of choices B and D would
  // print as another character is given its nearest form there and counted:
  // a code page 866 file's bytes are the user's own choice and reach the
  // printer as they are, but text converted from UTF-8 never prints one
  // character as a different one.
  const char fontLetter = jobSettings.fontLetter;
  if (fontLetter == 'B' || fontLetter == 'D') {
    for (std::size_t at = 0; at < count; ++at) {
      if (const std::uint8_t form = printableForm(block[at], fontLetter); form != block[at]) {
        block[at] = form;
        ++source.nearFormCharacters;
      }
    }
  }
  return 0;
}

}  // namespace

void readTextSettings() {
  TextSource& source = textSource;
  const std::string_view characterSet = platform::environmentValue("TARN_CHARSET");
  if (characterSet.empty()) {
    // Unset, the character set follows the locale: on a UTF-8 system files
    // are read as the automatic choice decides (a code page 866 file still
    // prints as it is), anywhere else as code page 866.
    source.characterSet = platform::localeUsesUtf8() ? CharacterSet::chosenPerFile : CharacterSet::cp866;
  } else if (sameLetters(characterSet, "CP866") || sameLetters(characterSet, "IBM866") ||
             characterSet == "866") {
    source.characterSet = CharacterSet::cp866;
  } else if (sameLetters(characterSet, "UTF-8") || sameLetters(characterSet, "UTF8")) {
    source.characterSet = CharacterSet::utf8;
  } else if (sameLetters(characterSet, "auto")) {
    source.characterSet = CharacterSet::chosenPerFile;
  } else {
    rejectSetting("Unknown character set ", characterSet, " in TARN_CHARSET");
  }
  // Letter case is ignored here as in the character-set names: "DROP" means drop.
  source.escapeBytes = wordSetting("TARN_ESCAPES", EscapeBytes::pass, {"pass", EscapeBytes::pass},
                                   {"drop", EscapeBytes::drop});
  // Text read as UTF-8 comes from this system: its lines end in LF alone
  // and its paragraphs are often single long lines. A code page 866 file
  // keeps the DOS stream byte for byte. The automatic choice decides per
  // file, with its choice of character set.
  const auto byCharacterSet = [&source](auto dos, auto thisSystem, auto perFile) {
    switch (source.characterSet) {
      case CharacterSet::cp866:
        return dos;
      case CharacterSet::utf8:
        return thisSystem;
      case CharacterSet::chosenPerFile:
        break;
    }
    return perFile;
  };
  source.lineEnds =
      wordSetting("TARN_LINE_ENDS", byCharacterSet(LineEnds::dos, LineEnds::any, LineEnds::asFileIsRead),
                  {"dos", LineEnds::dos}, {"any", LineEnds::any});
  source.wrapping =
      wordSetting("TARN_WRAP", byCharacterSet(Wrapping::off, Wrapping::on, Wrapping::asFileIsRead),
                  {"on", Wrapping::on}, {"off", Wrapping::off});
  source.paper = wordSetting("TARN_PAPER", Paper::letter, {"letter", Paper::letter}, {"a4", Paper::a4});
}

void startTextFile() {
  TextSource& source = textSource;
  source.fileDecided = false;
  source.converting = false;
  source.unixLineEnds = false;
  source.wrapLines = false;
  source.fileEnded = false;
  source.filePosition = 0;
  source.fileLength = 0;
}

int readText(platform::FileHandle file, std::uint8_t* block, std::size_t size, std::size_t& count) {
  TextSource& source = textSource;
  count = 0;
  if (!source.fileDecided) {
    if (const int error = decideFile(file); error != 0) {
      return error;
    }
  }
  if (source.converting) {
    return readDecoded(file, block, size, count);
  }
  do {
    if (source.filePosition < source.fileLength) {
      // Bytes read ahead to decide the character set come first.
      count = std::min(size, source.fileLength - source.filePosition);
      std::memcpy(block, source.fileBytes.data() + source.filePosition, count);
      source.filePosition += count;
    } else if (source.fileEnded) {
      return 0;
    } else if (const int error = platform::readFile(file, block, size, count); error != 0) {
      return error;
    } else if (count == 0) {
      source.fileEnded = true;
      return 0;
    }
    if (source.escapeBytes == EscapeBytes::drop) {
      count = dropEscapes(block, count);
    }
  } while (count == 0);
  return 0;
}

std::uint8_t printableForm(std::uint8_t byte, char fontLetter) {
  // PC-8 has other characters than code page 866 at 0xF2..0xF7, 0xFC and
  // 0xFD (>= <= and the integral halves, the division and approximation
  // signs, the superscript n and 2); from 0xF8 on, ° ∙ · √ ■ and the
  // no-break space stand at the same codes in both. The currency sign ¤ has
  // no nearer form than "?".
  constexpr std::string_view nearForms = "EeIiUu????N?";  // Є є Ї ї Ў ў ° ∙ · √ № ¤
  if ((fontLetter != 'B' && fontLetter != 'D') || byte < 0xF2 || byte > 0xFD ||
      (byte >= 0xF8 && byte <= 0xFB)) {
    return byte;
  }
  return static_cast<std::uint8_t>(nearForms[byte - 0xF2]);
}

Utf8Check checkUtf8(const std::uint8_t* text, std::size_t length, TextEnd end) {
  bool beyondAscii = false;
  std::size_t position = 0;
  while (position < length) {
    const int characterLength = utf8CharacterLength(text + position, length - position);
    if (characterLength == 0) {
      return Utf8Check::invalid;
    }
    if (characterLength < 0) {
      // The cut character lies beyond ASCII itself.
      return end == TextEnd::cut ? Utf8Check::beyondAscii : Utf8Check::invalid;
    }
    beyondAscii = beyondAscii || characterLength > 1;
    position += static_cast<std::size_t>(characterLength);
  }
  return beyondAscii ? Utf8Check::beyondAscii : Utf8Check::ascii;
}

}  // namespace tarn
