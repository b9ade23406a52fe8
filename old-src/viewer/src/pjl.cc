// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl.h"

#include <algorithm>
#include <vector>

namespace tarn::view {

namespace {

// Finds the universal exit in a byte stream and reads PJL lines one at a time, with the caller's
// offset carrying the position from call to call. A line is cut at its line feed, split into
// upper-case words and matched by word position, so letter case and blanks around "=" make no
// difference. PJL lines other than paper settings and language changes are still consumed, and
// come back as kind other.
constexpr std::string_view pjlPrefix = "@PJL";

char upper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

bool isBlank(char character) { return character == ' ' || character == '\t'; }

// Splits a PJL command into its words, with "=" a word of its own; the
// letters are made upper case, as PJL does not tell cases apart.
std::vector<std::string> words(std::string_view text) {
  // " set Paper=a4" gives SET, PAPER, = and A4, just as "SET PAPER = A4" does.
  std::vector<std::string> result;
  std::size_t at = 0;
  while (at < text.size()) {
    if (isBlank(text[at])) {
      ++at;
    } else if (text[at] == '=') {
      result.emplace_back("=");
      ++at;
    } else {
      std::string word;
      while (at < text.size() && !isBlank(text[at]) && text[at] != '=') word += upper(text[at++]);
      result.push_back(std::move(word));
    }
  }
  return result;
}

// The value of "NAME = VALUE" after the command word, or nothing.
std::optional<std::string> valueOf(const std::vector<std::string>& command, std::string_view name) {
  // "SET PAPER=" makes only three words, so the size is tested before command[3] is read; words
  // after the fourth are ignored.
  if (command.size() >= 4 && command[1] == name && command[2] == "=") return command[3];
  return std::nullopt;
}

}  // namespace

std::size_t findUniversalExit(std::span<const std::uint8_t> stream, std::size_t from) {
  // Clamping `from` keeps the start iterator within the stream; a failed search yields end(),
  // hence the stream's size.
  const auto found =
      std::search(stream.begin() + static_cast<std::ptrdiff_t>(std::min(from, stream.size())), stream.end(),
                  universalExit.begin(), universalExit.end(),
                  [](std::uint8_t byte, char wanted) { return byte == static_cast<std::uint8_t>(wanted); });
  return static_cast<std::size_t>(found - stream.begin());
}

bool readPjlLine(std::span<const std::uint8_t> stream, std::size_t& next, PjlLine& line) {
  if (stream.size() - std::min(next, stream.size()) < pjlPrefix.size()) return false;
  for (std::size_t index = 0; index < pjlPrefix.size(); ++index) {
    if (upper(static_cast<char>(stream[next + index])) != pjlPrefix[index]) return false;
  }
  const std::size_t start = next + pjlPrefix.size();
  std::size_t end = start;
  while (end < stream.size() && stream[end] != '\n') ++end;
  next = end < stream.size() ? end + 1 : end;
  std::string_view text(reinterpret_cast<const char*>(stream.data()) + start, end - start);
  // A carriage return is no blank to words(), so left here it would stick to the last word and
  // "A4" would not match.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line = PjlLine();
  const std::vector<std::string> command = words(text);
  if (command.empty()) return true;
  if (command[0] == "SET" || command[0] == "DEFAULT") {
    if (const auto paper = valueOf(command, "PAPER")) {
      line.kind = PjlLine::Kind::paper;
      line.value = *paper;
      // Any other paper name leaves `paper` unset, while `kind` and `value` still report the
      // request.
      if (*paper == "LETTER") line.paper = Paper::letter;
      if (*paper == "A4") line.paper = Paper::a4;
    }
  } else if (command[0] == "ENTER") {
    if (const auto language = valueOf(command, "LANGUAGE")) {
      line.kind = PjlLine::Kind::enterLanguage;
      line.value = *language;
    }
  }
  return true;
}

}  // namespace tarn::view
