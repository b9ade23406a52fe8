// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_messages.h"

#include <array>

namespace tarn::cups {

namespace {

// The scheduler takes messages of up to 2048 bytes; tarn's own lines are far shorter.
constexpr std::size_t messageTextLimit = 1000;

// A text shorter than the start compares unequal, since substr clamps its length to what is there.
bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

// The banner's box is drawn with U+250C, U+2502 and U+2514.
bool isBannerLine(std::string_view line) {
  constexpr std::array<std::string_view, 3> boxStarts = {"\u250C", "\u2502", "\u2514"};
  for (std::string_view start : boxStarts) {
    if (startsWith(line, start)) {
      return true;
    }
  }
  return false;
}

// tarn reads the document as its standard input, by this name.
constexpr std::string_view documentPath = "/dev/stdin";

// Each search begins after the name just replaced, so a title that itself contains /dev/stdin is
// not replaced again and the loop ends.
std::string withDocumentName(std::string_view line, std::string_view documentName) {
  std::string named;
  while (!documentName.empty()) {
    const std::size_t at = line.find(documentPath);
    if (at == std::string_view::npos) {
      break;
    }
    named.append(line.substr(0, at));
    named.append(documentName);
    line.remove_prefix(at + documentPath.size());
  }
  named.append(line);
  return named;
}

// tarn's words for its printer when that is its standard output.
constexpr std::string_view standardOutputPrinter = "Cannot write to printer - (standard output)";

// What follows the matched words is kept: with the place "/tmp", "Cannot write to printer -
// (standard output): x" becomes "Cannot keep the printer stream in /tmp: x".
std::string withHoldingPlace(std::string line, std::string_view place) {
  if (place.empty() || !line.starts_with(standardOutputPrinter)) {
    return line;
  }
  return "Cannot keep the printer stream in " + std::string(place) + line.substr(standardOutputPrinter.size());
}

void takeLine(ConsoleTranslator& translator, std::string_view rawLine) {
  // Trimming comes first, so that the whole-line and line-start comparisons below match indented
  // lines. The string must outlive the view taken of it.
  const std::string namedLine = withHoldingPlace(withDocumentName(trimmed(rawLine), translator.documentName),
                                                 translator.holdingPlace);
  const std::string_view line = namedLine;
  if (line.empty()) {
    return;
  }
  std::string_view prefix = "DEBUG:";
  // Tested ahead of the fallback below, so that a banner line or "^C" does not use up the one
  // ERROR:.
  if (isBannerLine(line) || line == "^C") {
    prefix = "DEBUG:";
  } else if (startsWith(line, "Printing page #")) {
    ++translator.sheets;
    prefix = "INFO:";
  } else if (line == "The end.") {
    translator.endSeen = true;
    prefix = "INFO:";
  } else if (startsWith(line, "Loading font ") || startsWith(line, "Reading file ") ||
             line.find("had no equivalent in code page 866") != std::string_view::npos) {
    prefix = "INFO:";
  } else if (!translator.errorSeen) {
    // Later unrecognised lines skip this branch and keep the DEBUG: set at the start.
    translator.errorSeen = true;
    prefix = "ERROR:";
  }
  translator.messages += messageLine(prefix, line);
}

}  // namespace

std::string messageLine(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += ' ';
  for (char c : text.substr(0, messageTextLimit)) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes,
    // turning UTF-8 text into "?".
    const auto byte = static_cast<unsigned char>(c);
    line += (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  line += '\n';
  return line;
}

void takeConsoleText(ConsoleTranslator& translator, std::string_view text) {
  while (!text.empty()) {
    const std::size_t lineEnd = text.find('\n');
    const std::string_view piece = text.substr(0, lineEnd);
    // Cannot wrap below zero, as the appends here stop at the limit. With 990 bytes pending, a
    // piece of 30 adds 10 and the rest of that line is dropped.
    const std::size_t room = messageTextLimit - translator.pendingLine.size();
    translator.pendingLine.append(piece.substr(0, room));
    // An unfinished line stays pending, and the next call adds to it.
    if (lineEnd == std::string_view::npos) {
      return;
    }
    takeLine(translator, translator.pendingLine);
    translator.pendingLine.clear();
    text.remove_prefix(lineEnd + 1);
  }
}

// Call it after the last piece, or an unended line is lost; a repeated call adds nothing.
void finishConsoleText(ConsoleTranslator& translator) {
  if (!translator.pendingLine.empty()) {
    takeLine(translator, translator.pendingLine);
    translator.pendingLine.clear();
  }
}

}  // namespace tarn::cups
