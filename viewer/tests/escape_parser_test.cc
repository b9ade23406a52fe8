// SPDX-License-Identifier: GPL-3.0-or-later
#include "escape_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tarn::view {
namespace {

// Writes every event as a short word so a whole stream compares as one string.
class EventLog final : public StreamEvents {
 public:
  void onText(std::uint8_t byte, std::size_t) override {
    if (byte >= 32 && byte < 127) {
      add(std::string("'") + static_cast<char>(byte) + "'");
    } else {
      add("#" + std::to_string(byte));
    }
  }
  void onTwoCharacterCommand(char command, std::size_t position) override {
    add(std::string("two ") + command + "@" + std::to_string(position));
  }
  void onCommand(const ParsedCommand& command) override {
    std::string word;
    word += command.parameterized;
    if (command.group != 0) word += command.group;
    word += command.parameter;
    if (command.value.present) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", command.value.number);
      word += "=";
      if (command.value.sign == '+') word += '+';
      word += number;
    }
    if (!command.data.empty()) word += "[" + std::string(command.data.begin(), command.data.end()) + "]";
    add(word);
  }
  void onMalformed(std::string_view, std::size_t position) override {
    add("bad@" + std::to_string(position));
  }

  std::string text;

 private:
  void add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
};

std::string parse(const std::string& stream) {
  EventLog log;
  parseStream(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), log);
  return log.text;
}

struct GrammarCase {
  const char* name;
  std::string stream;
  std::string events;
};

TEST(EscapeParser, FollowsThePclGrammar) {
  const GrammarCase cases[] = {
      {"plain text and control bytes", "Ab\r\n\x0e", "'A' 'b' #13 #10 #14"},
      {"two-character command",
       "\x1b"
       "E"
       "x",
       "two E@0 'x'"},
      {"two-character commands 9 and =",
       "\x1b"
       "9\x1b=",
       "two 9@0 two =@2"},
      {"parameterised command", "\x1b&l0O", "&lO=0"},
      {"combined command", "\x1b&a5l0R", "&aL=5 &aR=0"},
      {"combined command of four", "\x1b(s0p16.67h8.5v3T", "(sP=0 (sH=16.67 (sV=8.5 (sT=3"},
      {"relative move up and down", "\x1b*p+50Y\x1b*p-7X", "*pY=+50 *pX=-7"},
      {"decimal value", "\x1b&l7.25C", "&lC=7.25"},
      {"no group character", "\x1b(10U\x1b)5X", "(U=10 )X=5"},
      {"no value", "\x1b&lO", "&lO"},
      {"binary data is not parsed",
       "\x1b)s4W\x1b"
       "E\r\nZ",
       ")sW=4[\x1b"
       "E\r\n] 'Z'"},
      {"binary data inside a combined command",
       "\x1b(s2w\x01\x02"
       "3B",
       "(sW=2[\x01\x02] (sB=3"},
      {"transparent print data",
       "\x1b&p2X\x1b\x0e"
       "A",
       "&pX=2[\x1b\x0e] 'A'"},
      {"unknown command is parsed whole", "\x1b&z7Qa", "&zQ=7 'a'"},
      {"escape before a control byte",
       "\x1b\x01"
       "A",
       "bad@0 #1 'A'"},
      {"escape at the end", "A\x1b", "'A' bad@1"},
      {"command cut off", "\x1b&l0", "bad@0"},
      {"command broken by a control byte", "\x1b&l1\rB", "bad@0 #13 'B'"},
      {"binary data cut off", "\x1b(s5Wab", "bad@0 (sW=5[ab]"},
      {"negative byte count carries no data", "\x1b(s-3WA", "(sW=-3 'A'"},
  };
  for (const GrammarCase& grammarCase : cases) {
    SCOPED_TRACE(grammarCase.name);
    EXPECT_EQ(parse(grammarCase.stream), grammarCase.events);
  }
}

TEST(EscapeParser, ValueKeepsItsSign) {
  struct Sink final : StreamEvents {
    void onText(std::uint8_t, std::size_t) override {}
    void onTwoCharacterCommand(char, std::size_t) override {}
    void onCommand(const ParsedCommand& command) override { values.push_back(command.value); }
    void onMalformed(std::string_view, std::size_t) override {}
    std::vector<CommandValue> values;
  } sink;
  const std::string stream = "\x1b*p+12Y\x1b*p-3.5Y\x1b*p40Y";
  parseStream(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), sink);
  ASSERT_EQ(sink.values.size(), 3u);
  EXPECT_TRUE(sink.values[0].relative());
  EXPECT_EQ(sink.values[0].integer(), 12);
  EXPECT_TRUE(sink.values[1].relative());
  EXPECT_DOUBLE_EQ(sink.values[1].number, -3.5);
  EXPECT_EQ(sink.values[1].integer(), -3);
  EXPECT_FALSE(sink.values[2].relative());
  EXPECT_EQ(sink.values[2].integer(), 40);
}

}  // namespace
}  // namespace tarn::view
