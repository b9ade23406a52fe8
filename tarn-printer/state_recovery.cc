// SPDX-License-Identifier: GPL-3.0-or-later
// The state file's job lines: Job NAME="VALUE" ..., each value quoted, with
// a backslash before a backslash or a quote, as PAPPL 1.3 writes them.

#include "state_recovery.h"

#include <cstdlib>
#include <vector>

namespace tarn::printer {

namespace {

constexpr int processingState = 5;     // IPP_JSTATE_PROCESSING
constexpr int pendingState = 3;        // IPP_JSTATE_PENDING
constexpr int abortedState = 8;        // IPP_JSTATE_ABORTED
constexpr long abortedBySystem = 0x1;  // PAPPL_JREASON_ABORTED_BY_SYSTEM
// The mark of a job put back after an interruption: errors-detected.
constexpr long putBackMark = 0x40;  // PAPPL_JREASON_ERRORS_DETECTED

// One option of a state file line: NAME="VALUE", with \ before \ and ".
struct Option {
  std::string name;
  std::string value;
};

// Walks the text once with a single index: skip spaces, take the name up to the next equals sign,
// then the value. Text left over with no equals sign ends the parsing and is not returned. Options
// keep their order and duplicates, so writeOptions can put them back in the same order.
std::vector<Option> parseOptions(std::string_view text) {
  std::vector<Option> options;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') {
      ++at;
    }
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) {
      break;
    }
    Option option{std::string(text.substr(at, equals - at)), {}};
    at = equals + 1;
    // A value without an opening quote is accepted too and ends at the next space; writeOptions
    // will quote it.
    const bool quoted = at < text.size() && text[at] == '"';
    if (quoted) {
      ++at;
    }
    while (at < text.size() && (quoted ? text[at] != '"' : text[at] != ' ')) {
      // Stepping over the backslash here keeps an escaped quote from ending the value: a\"b is
      // read as a"b. A backslash that is the last character of the text is kept as itself.
      if (text[at] == '\\' && at + 1 < text.size()) {
        ++at;
      }
      option.value += text[at++];
    }
    if (quoted && at < text.size()) {
      ++at;
    }
    options.push_back(std::move(option));
  }
  return options;
}

std::string writeOptions(const std::vector<Option>& options) {
  std::string line = "Job";
  for (const Option& option : options) {
    line += " " + option.name + "=\"";
    for (char c : option.value) {
      if (c == '\\' || c == '"') {
        line += '\\';
      }
      line += c;
    }
    line += '"';
  }
  return line;
}

// The first match wins. The pointer goes into the vector, so adding an option may invalidate it.
std::string* findValue(std::vector<Option>& options, std::string_view name) {
  for (Option& option : options) {
    if (option.name == name) {
      return &option.value;
    }
  }
  return nullptr;
}

}  // namespace

std::string recoverInterruptedJobs(std::string_view state) {
  std::string result;
  while (!state.empty()) {
    const std::size_t end = state.find('\n');
    // On a last line without a line feed, end is npos and substr takes all that is left.
    std::string_view line = state.substr(0, end);
    state = end == std::string_view::npos ? std::string_view() : state.substr(end + 1);
    const bool newline = end != std::string_view::npos;
    if (line.starts_with("Job ")) {
      std::vector<Option> options = parseOptions(line.substr(4));
      std::string* jobState = findValue(options, "state");
      if (jobState != nullptr && std::atoi(jobState->c_str()) == processingState) {
        std::string* reasons = findValue(options, "state_reasons");
        const long before = reasons != nullptr ? std::atol(reasons->c_str()) : 0;
        // The mark travels in the file itself. Reasons 0 become 64 with state 3; if that job is
        // found processing again, 64 becomes 65 with state 8. Other reason bits are kept.
        const bool putBackBefore = (before & putBackMark) != 0;
        const long after = putBackBefore ? (before | abortedBySystem) : (before | putBackMark);
        *jobState = std::to_string(putBackBefore ? abortedState : pendingState);
        if (reasons != nullptr) {
          *reasons = std::to_string(after);
        } else {
          // This may move the options, so jobState must not be used after it.
          options.push_back({"state_reasons", std::to_string(after)});
        }
        result += writeOptions(options);
        result += newline ? "\n" : "";
        continue;
      }
    }
    // Lines that need no change are copied byte for byte, not parsed and rewritten.
    result += line;
    result += newline ? "\n" : "";
  }
  return result;
}

}  // namespace tarn::printer
