// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_messages.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tarn::cups {

namespace {

// The scheduler takes messages of up to 2048 bytes; tarn's own lines are far shorter.
constexpr std::size_t messageTextLimit = 1000;

// How much of tarn's console the log keeps.
constexpr std::size_t consoleKeptLimit = 64 * 1024;

// tarn reads the document as its standard input, by this name.
constexpr std::string_view documentPath = "/dev/stdin";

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

std::string withHoldingPlace(std::string line, std::string_view place) {
  if (place.empty() || !line.starts_with(standardOutputPrinter)) {
    return line;
  }
  return "Cannot keep the printer stream in " + std::string(place) +
         line.substr(standardOutputPrinter.size());
}

// The word before the first blank, and the rest after it.
std::string_view firstWord(std::string_view& line) {
  const std::size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  line = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
  return word;
}

std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc{} || end != text.data() + text.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

void takeProgressLine(ProgressTranslator& translator, std::string_view line) {
  const std::string_view kind = firstWord(line);
  if (kind == "page") {
    const std::string_view page = firstWord(line);
    // Page numbers go on past what an int holds; only the sheets are counted.
    const bool pageIsNumber = !page.empty() && page.find_first_not_of("0123456789") == std::string_view::npos;
    if (const auto sheet = number(line); sheet && pageIsNumber) {
      translator.sheets = std::max(translator.sheets, *sheet);
      translator.messages.push_back({MessageKind::info, "Printing page " + std::string(page)});
    }
  } else if (kind == "info") {
    translator.messages.push_back({MessageKind::info, withDocumentName(line, translator.documentName)});
  } else if (kind == "error") {
    translator.messages.push_back(
        {translator.errorSeen ? MessageKind::debug : MessageKind::error,
         withHoldingPlace(withDocumentName(line, translator.documentName), translator.holdingPlace)});
    translator.errorSeen = true;
  } else if (kind == "end") {
    if (const auto sheets = number(line)) {
      translator.sheets = *sheets;
      translator.endSeen = true;
    }
  }
}

void takeConsoleLine(ProgressTranslator& translator, std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  // The log keeps the start of a long console; a job's progress lines
  // are on the channel anyway.
  if (!line.empty() && translator.consoleBytes < consoleKeptLimit) {
    translator.consoleBytes += line.size();
    translator.consoleLines.push_back(
        {MessageKind::debug, "tarn: " + withDocumentName(line, translator.documentName)});
  }
}

// Splits the text into lines, each cut to the message limit.
template <typename TakeLine>
void takeLines(std::string& pending, std::string_view text, TakeLine takeLine) {
  while (!text.empty()) {
    const std::size_t lineEnd = text.find('\n');
    const std::string_view piece = text.substr(0, lineEnd);
    const std::size_t room = messageTextLimit - pending.size();
    pending.append(piece.substr(0, room));
    if (lineEnd == std::string_view::npos) {
      return;
    }
    takeLine(pending);
    pending.clear();
    text.remove_prefix(lineEnd + 1);
  }
}

}  // namespace

std::string_view prefixOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::info:
      return "INFO:";
    case MessageKind::error:
      return "ERROR:";
    case MessageKind::debug:
      break;
  }
  return "DEBUG:";
}

std::string messageLines(const std::vector<Message>& messages) {
  std::string lines;
  for (const Message& message : messages) {
    lines += messageLine(prefixOf(message.kind), message.text);
  }
  return lines;
}

std::string messageLine(std::string_view prefix, std::string_view text) {
  std::string line(prefix);
  line += ' ';
  for (char c : text.substr(0, messageTextLimit)) {
    const auto byte = static_cast<unsigned char>(c);
    line += (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  line += '\n';
  return line;
}

void takeProgressText(ProgressTranslator& translator, std::string_view text) {
  takeLines(translator.pendingProgress, text,
            [&](std::string_view line) { takeProgressLine(translator, line); });
}

void takeConsoleText(ProgressTranslator& translator, std::string_view text) {
  takeLines(translator.pendingConsole, text,
            [&](std::string_view line) { takeConsoleLine(translator, line); });
}

void finishTexts(ProgressTranslator& translator) {
  // A progress line without its line end was cut off: it is not taken.
  translator.pendingProgress.clear();
  if (!translator.pendingConsole.empty()) {
    takeConsoleLine(translator, translator.pendingConsole);
    translator.pendingConsole.clear();
  }
  translator.messages.insert(translator.messages.end(), translator.consoleLines.begin(),
                             translator.consoleLines.end());
  translator.consoleLines.clear();
}

}  // namespace tarn::cups
