// SPDX-License-Identifier: GPL-3.0-or-later
#include "escape_parser.h"

#include <algorithm>

namespace tarn::view {

namespace {

constexpr std::uint8_t escape = 27;
constexpr double largestValue = 99999999.0;

bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool isParameterized(std::uint8_t byte) { return byte >= 33 && byte <= 47; }
bool isGroup(std::uint8_t byte) { return byte >= 96 && byte <= 126; }
bool isTwoCharacter(std::uint8_t byte) { return byte >= 48 && byte <= 126; }
bool isFinalParameter(std::uint8_t byte) { return byte >= 64 && byte <= 94; }
bool isCombiningParameter(std::uint8_t byte) { return byte >= 96 && byte <= 126; }

class Parser {
 public:
  Parser(std::span<const std::uint8_t> stream, StreamEvents& events) : stream_(stream), events_(events) {}

  void run() {
    while (next_ < stream_.size()) {
      const std::size_t position = next_;
      const std::uint8_t byte = stream_[next_++];
      if (byte == escape) {
        escapeSequence(position);
      } else {
        events_.onText(byte, position);
      }
    }
  }

 private:
  bool atEnd() const { return next_ >= stream_.size(); }
  std::uint8_t peek() const { return stream_[next_]; }

  // ESC has been taken; `start` is its offset.
  void escapeSequence(std::size_t start) {
    if (atEnd()) {
      events_.onMalformed("escape at the end of the stream", start);
      return;
    }
    const std::uint8_t first = peek();
    if (isTwoCharacter(first)) {
      ++next_;
      events_.onTwoCharacterCommand(static_cast<char>(first), start);
      return;
    }
    if (!isParameterized(first)) {
      // The escape is dropped and the byte after it is read as text again.
      events_.onMalformed("escape followed by a byte that starts no command", start);
      return;
    }
    ++next_;
    ParsedCommand command;
    command.parameterized = static_cast<char>(first);
    command.position = start;
    if (!atEnd() && isGroup(peek())) command.group = static_cast<char>(stream_[next_++]);
    for (;;) {
      command.value = readValue();
      command.data = {};
      if (atEnd()) {
        events_.onMalformed("command cut off by the end of the stream", start);
        return;
      }
      const std::uint8_t parameter = peek();
      const bool combining = isCombiningParameter(parameter);
      if (!combining && !isFinalParameter(parameter)) {
        // The byte that broke the command is read again as text.
        events_.onMalformed("command without a parameter letter", start);
        return;
      }
      ++next_;
      command.parameter = static_cast<char>(combining ? parameter - 32 : parameter);
      if (carriesData(command.parameterized, command.group, command.parameter)) {
        const std::size_t wanted =
            command.value.number > 0 ? static_cast<std::size_t>(command.value.number) : 0;
        const std::size_t available = stream_.size() - next_;
        command.data = stream_.subspan(next_, std::min(wanted, available));
        next_ += command.data.size();
        if (wanted > available) events_.onMalformed("binary data cut off by the end of the stream", start);
      }
      events_.onCommand(command);
      if (!combining) return;
    }
  }

  CommandValue readValue() {
    CommandValue value;
    if (!atEnd() && (peek() == '+' || peek() == '-')) value.sign = static_cast<char>(stream_[next_++]);
    double magnitude = 0.0;
    while (!atEnd() && isDigit(peek())) {
      magnitude = std::min(magnitude * 10.0 + (stream_[next_++] - '0'), largestValue);
      value.present = true;
    }
    if (!atEnd() && peek() == '.') {
      ++next_;
      double scale = 0.1;
      while (!atEnd() && isDigit(peek())) {
        magnitude += (stream_[next_++] - '0') * scale;
        scale /= 10.0;
        value.present = true;
      }
    }
    value.number = value.sign == '-' ? -magnitude : magnitude;
    return value;
  }

  std::span<const std::uint8_t> stream_;
  StreamEvents& events_;
  std::size_t next_ = 0;
};

}  // namespace

bool carriesData(char parameterized, char group, char parameter) {
  return parameter == 'W' || (parameterized == '&' && group == 'p' && parameter == 'X');
}

void parseStream(std::span<const std::uint8_t> stream, StreamEvents& events) { Parser(stream, events).run(); }

}  // namespace tarn::view
