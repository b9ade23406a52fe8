// SPDX-License-Identifier: GPL-3.0-or-later
#include "pjl_status.h"

#include <cctype>

namespace tarn::printer {

namespace {

// A line longer than this is no status line; it is read no further.
constexpr std::size_t lineLimit = 256;
constexpr char formFeed = '\f';

// The result is a view into the caller's text. Carriage returns go only from the end, where CR LF
// line ends leave them.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Only `text` is raised to upper case, so `words` must be given in capitals, with single blanks.
// Blanks may follow the last word, but nothing else.
bool sameWords(std::string_view text, std::string_view words) {
  // "@PJL INFO STATUS" with any run of blanks between the words, any case.
  std::size_t at = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == ' ') {
      if (at >= text.size() || text[at] != ' ') {
        return false;
      }
      while (at < text.size() && text[at] == ' ') {
        ++at;
      }
      continue;
    }
    if (at >= text.size() || std::toupper(static_cast<unsigned char>(text[at])) != words[i]) {
      return false;
    }
    ++at;
  }
  return trimmed(text.substr(at)).empty();
}

// Takes one NAME=value line into the block; other names and lines without an equals sign change
// nothing.
void takeVariable(PrinterStatus& status, std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return;
  }
  std::string name;
  for (char c : trimmed(line.substr(0, equals))) {
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  std::string_view value = trimmed(line.substr(equals + 1));
  if (name == "CODE") {
    int code = 0;
    for (char c : value) {
      // A bad digit leaves the earlier code as it was. Testing the size before multiplying keeps
      // the number at or below 999999.
      if (c < '0' || c > '9' || code > 99999) {
        return;
      }
      code = code * 10 + (c - '0');
    }
    status.code = code;
  } else if (name == "DISPLAY") {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    status.display.clear();
    for (char c : value) {
      status.display += (c >= ' ' && c <= '~') ? c : '?';
    }
  } else if (name == "ONLINE") {
    std::string upper;
    for (char c : value) {
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Anything but FALSE, even an empty value, counts as online.
    status.online = upper != "FALSE";
  }
}

// A heading line starts a fresh block and drops one that no form feed has ended. `line` looks into
// `reader.line`, so the clearing must come last.
void endLine(StatusReader& reader) {
  const std::string_view line = trimmed(reader.line);
  if (sameWords(line, "@PJL INFO STATUS") || sameWords(line, "@PJL USTATUS DEVICE")) {
    reader.inBlock = true;
    reader.block = PrinterStatus{};
  } else if (reader.inBlock) {
    takeVariable(reader.block, line);
  }
  reader.line.clear();
}

}  // namespace

// Unfinished lines and blocks stay in `reader` between calls, so input may be split anywhere; the
// same reader must be passed for the whole connection.
std::vector<PrinterStatus> takeStatusBytes(StatusReader& reader, std::string_view bytes) {
  std::vector<PrinterStatus> blocks;
  for (char c : bytes) {
    if (c == '\n') {
      endLine(reader);
    } else if (c == formFeed) {
      // The last line may come without a newline, so it is taken in before the block is handed
      // out.
      endLine(reader);
      if (reader.inBlock) {
        blocks.push_back(reader.block);
        reader.inBlock = false;
      }
    } else if (reader.line.size() < lineLimit) {
      // Bytes past the limit are dropped, yet the next newline or form feed still ends the line.
      reader.line += c;
    }
  }
  return blocks;
}

// The reasons are bits and add up: code 41203 with ONLINE=FALSE has family 41 and gives offline,
// media empty and media needed together. An unlisted code adds nothing.
unsigned reasonsOf(const PrinterStatus& status) {
  unsigned reasons = status.online ? 0U : reasonOffline;
  const int family = status.code / 1000;  // the first two digits of five
  if (status.code == 10006) {
    reasons |= reasonTonerLow;
  } else if (status.code == 40021) {
    reasons |= reasonDoorOpen;
  } else if (family == 41) {
    // Paper out and no other tray to take from: the printer waits for paper.
    reasons |= reasonMediaEmpty | reasonMediaNeeded;
  } else if (family == 42 || family == 44) {
    reasons |= reasonMediaJam;
  }
  return reasons;
}

}  // namespace tarn::printer
